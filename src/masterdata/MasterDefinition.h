#pragma once

#include "core/window/Pickable.h"
#include "data/grid/ColumnSpec.h"

#include <QKeyEvent>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <utility>

namespace kwr::masterdata {

class MasterWindow;

// The connection a member's list lives on.
enum class Db {
    Company,      // pgConn
    CompanyOdbc,  // conKWR
    General,      // pgConKwrGen: the general database kwr_gen
};

// The filter group above the grid.
enum class FilterBox {
    None,
    Combo,  // a combo of column names and a text box
    Fixed,  // a text box on one column, named by the group's caption
};

// What closing (or "Ok") does while a row is being edited or added.
enum class CloseGuard {
    None,        // the row is posted first; a refusal keeps the window open
    Standard,    // refused with the guard text while a row is edited or new
    Procedures,  // refused through TfrmProcedures.VerificareDs ("Tastati Commit sau RollBack..")
    Modified,    // refused only while the row holds unposted changes
};

// A value a new row starts with.
enum class NewValue {
    WorkPoint,  // the user's work point (NULL when none)
    Author,     // the current user
    Today,
    False,
    Now,        // the client's date and time
};

struct NewRowDefault {
    QString field;
    NewValue value;
};

// A key column whose button opens another member as a picker and copies
// fields of the chosen row into the row being edited.
struct Lookup {
    QStringList columns;                          // either column's button opens the picker
    QString picker;                               // the picker's class name
    QList<std::pair<QString, QString>> copy;      // this row's column, the picker's field
    // Per-pick values from the row being edited (a partner's currency...).
    std::function<PickRequest(const QSqlRecord& row)> request;
    // The columns hold a work point that only a user with the right to
    // change work points may set: a pick is refused after the picker, the
    // cells take no typing, and no other path posts a change.
    bool workPointRight = false;
};

// Rules of a member that are not data: controls beside the grid and their
// handlers, keys, what follows a showing.
class Hooks {
public:
    virtual ~Hooks() = default;
    // The window is built: add controls to w.buttonBar() or w.topBar().
    virtual void created(MasterWindow&) {}
    // The list was read for a showing.
    virtual void shown(MasterWindow&) {}
    // A key the window sees before its controls; true when handled.
    virtual bool keyPressed(MasterWindow&, QKeyEvent*) { return false; }
    // Whether the window may close as far as the member's own controls go
    // (asked before the list's own guard).
    virtual bool mayClose(MasterWindow&) { return true; }
};

// One member of the master-data pattern: a table edited in a grid, the same
// window serving other windows as a modal picker.
struct Definition {
    QString className;   // "TfrmJudet": registry key and the window's object name
    QString caption;     // the window title
    QString dataset;     // "dsJudet": the dataset's object name
    Db db = Db::Company;
    QString sql;         // ":name" parameters take their values from params and each request
    bool openOnShow = true;  // false: the list stays empty until the member's own search reads it
    QString table;       // the table rows are written to; empty: read-only
    QStringList key;     // empty: the table's primary key
    QVariantMap params;  // the statement's parameters when a request does not set them
    QString userParam;   // a parameter that takes the user running the program at each reading
    QList<ColumnSpec> columns;  // in grid order; other fields are hidden
    bool inactiveFilter = false;  // "discontinued = False" in the filter bar
    FilterBox filter = FilterBox::None;
    QStringList filterColumns;    // Combo: its column names; Fixed: the column
    QString filterCaption = QStringLiteral(" Filtru ");
    bool filterRow = false;
    bool focusFilter = false;     // the filter box gets the focus at each showing
    CloseGuard guard = CloseGuard::Standard;
    QString guardText;            // empty: "Apasati Commit sau RollBack.."
    bool translated = true;
    bool okButton = true;
    QString okName = QStringLiteral("cxButton1");
    QString okText = QStringLiteral("Ok");
    bool exportButtons = false;
    QList<NewRowDefault> defaults;
    QList<NewRowDefault> stamps;  // set before every post
    // Columns a row may not be stored without: refused before the post,
    // naming the column by its caption.
    QStringList required;
    bool insertDelete = true;     // false: rows are edited, never added or deleted
    bool enterNextCell = false;   // Enter moves to the grid's next cell
    QList<Lookup> lookups;
    // {superior column, own key column}: no row may name itself as its superior.
    std::pair<QString, QString> superior;
    QList<SortKey> sort;          // the grid's own sort over the statement's order
    QString style = QStringLiteral("StandardKWR");
    std::function<std::unique_ptr<Hooks>()> hooks;
};

}  // namespace kwr::masterdata
