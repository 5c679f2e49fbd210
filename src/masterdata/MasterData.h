#pragma once

#include "MasterDefinition.h"
#include "data/Dataset.h"

#include <QObject>
#include <QSqlRecord>

namespace kwr::masterdata {

// The connection of a member's list (the data module's).
Connection* connectionFor(Db db);

// Whether the user running the program may change a row's work point
// (da_nu_schimbare_pl of the user's row; NULL is no right).
bool hasWorkPointRight();
inline const QString kNoWorkPointRight =
    QStringLiteral("Sunteti utilizator fara drept schimbare punct de lucru!");

// Refuses a post while one of the columns is empty, naming the column by
// its caption (its name when it has none).
void requireFilled(const Dataset& ds, const QStringList& fields, const QList<ColumnSpec>& columns = {});

// Stores the row being edited or added in ds, if any; a new row nothing
// was typed into is dropped instead, as on a move. Throws the refusal.
void postTypedRow(Dataset& ds);
// postTypedRow(), a refusal shown with the server's text and the row kept
// in edit. False when refused.
bool storePendingRow(Dataset& ds);

// What a master-data window does with its data, without the window: reads
// its list for a showing, sets a new row's values, copies a pick into the
// row, and decides whether the window may close.
class MasterData : public QObject {
    Q_OBJECT
public:
    MasterData(const Definition& definition, Connection* connection, QObject* parent = nullptr);

    const Definition& definition() const { return def_; }
    Dataset* dataset() const { return ds_; }

    // Reads the list for one showing (opened, or refreshed keeping the
    // current row): the definition's parameter values with these over them.
    void read(const QVariantMap& params = {});

    // The row a picker hands its caller: the current stored row.
    std::optional<QSqlRecord> chosen() const;

    // Whether the window may close now (Ok, Cancel or its close box). While
    // a row is being edited: refused after the guard's message, or, without
    // a guard, the row is posted first and a refusal is shown.
    bool mayClose();
    // The guard's text.
    QString guardText() const;

    // The lookup whose button sits in this column, or none.
    const Lookup* lookupFor(const QString& column) const;
    // The values for one pick of a lookup's picker, from the current row.
    PickRequest requestFor(const Lookup& lookup) const;
    // Copies the chosen row's fields into the current row: the row goes into
    // edit (a new row stays new); nothing is written until it is posted.
    void applyPick(const Lookup& lookup, const QSqlRecord& chosen);

    // The text filter: the column's values that start with text (a LIKE
    // pattern: "%" and "_" are wildcards), as the filter bar shows it.
    static FilterCondition textFilter(const QString& column, const QString& text);

private:
    void setDefaults(Dataset& ds, const QList<NewRowDefault>& values);
    // A new row is in use; its other tick boxes start empty.
    static void startInUse(Dataset& ds);
    // A change of a work point the user may not make is refused.
    void checkWorkPointRight(Dataset& ds) const;
    void checkSuperior(const QVariant& superior, const QVariant& own) const;

    Definition def_;
    Dataset* ds_;
};

}  // namespace kwr::masterdata
