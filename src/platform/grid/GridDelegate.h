#pragma once

#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>

namespace kwr {

class Dataset;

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

// The grid's cell editors, per model column.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setEditor(int column, const CellEditor& e) { editors_[column] = e; }
    CellEditor editorFor(int column) const { return editors_.value(column); }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

signals:
    // The ellipsis button of a cell was pressed (the window opens its picker).
    void ellipsisClicked(const QModelIndex& index) const;

private:
    QHash<int, CellEditor> editors_;
};

}  // namespace kwr
