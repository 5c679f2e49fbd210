#pragma once

#include "GridTypes.h"
#include "data/Dataset.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

namespace kwr {

// How a column's cells are edited.
struct CellEditor {
    enum class Kind { Text, Ellipsis, Check, List, Date, Password };
    Kind kind = Kind::Text;
    // List: fixed values, or a lookup dataset showing one field and storing another.
    QStringList values;
    QPointer<Dataset> lookup;
    QString lookupDisplayField;
    QString lookupStoreField;

    static CellEditor of(Kind k)
    {
        CellEditor e;
        e.kind = k;
        return e;
    }
    static CellEditor ellipsis() { return of(Kind::Ellipsis); }
    static CellEditor check() { return of(Kind::Check); }
    static CellEditor date() { return of(Kind::Date); }
    static CellEditor password() { return of(Kind::Password); }
    static CellEditor list(const QStringList& values)
    {
        CellEditor e = of(Kind::List);
        e.values = values;
        return e;
    }
    static CellEditor lookupList(Dataset* ds, const QString& display, const QString& store)
    {
        CellEditor e = of(Kind::List);
        e.lookup = ds;
        e.lookupDisplayField = display;
        e.lookupStoreField = store;
        return e;
    }
};

// A column's footer summary.
struct ColumnSummary {
    SummaryKind kind = SummaryKind::Sum;
    QString format;  // FormatFloat style; empty: the plain value
};

// Everything a grid knows of one column, by field name:
//
//   {.field = "zona", .caption = "Zona", .width = 15, .editor = CellEditor::ellipsis()}
//
// A field without a definition of its own has the default one, ColumnSpec{field}.
struct ColumnSpec {
    QString field;
    QString caption;      // empty: the field's name
    int width = 0;        // in characters of the grid's font; 0: the grid's own
    CellEditor editor;
    QString format;       // display format of numbers (FormatFloat style)
    bool visible = true;
    bool readOnly = false;
    // Unset: decided by the field's name and type (a password column is
    // masked). Masked: shown as dots, edited unseen, not filterable, never
    // written to files made for people.
    std::optional<bool> masked;
    std::optional<ColumnSummary> summary;

    QString captionText() const { return caption.isEmpty() ? field : caption; }
    // type: the field's type in the result; unknown, the name decides alone.
    bool isMasked(QMetaType type = {}) const;
    // The editor the cells get (a masked text column: the password editor).
    CellEditor cellEditor(QMetaType type = {}) const;
};

// The definitions of one grid's columns, by field name in any case. One set
// serves the grid widget and the models under it.
class ColumnSet {
public:
    // The definition of field: its own, else the default.
    ColumnSpec column(const QString& field) const;
    // The definition to change, made from the default when missing.
    ColumnSpec& operator[](const QString& field);
    void set(const ColumnSpec& colDef);
    bool has(const QString& field) const { return byField_.contains(field.toLower()); }
    // The definitions set, in the order they were first set.
    QList<ColumnSpec> defined() const;

private:
    QHash<QString, ColumnSpec> byField_;
    QStringList order_;
};

}  // namespace kwr
