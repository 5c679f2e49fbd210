#pragma once

#include "data/AdvisoryLock.h"
#include "data/Dataset.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <functional>
#include <optional>

namespace kwr::masterdata {

class TfrmMultiSelect;

// The lists a report filter lets the user tick rows of.
enum class PickerKind { Partner, PartnerGroup, Location, Article, ArticleGroup, Agent };

// What one multi-select list is: its scratch table and the window over it.
struct PickerSetup {
    PickerKind kind;
    QString className;  // "TfrmPartener_select"
    QString caption;
    QString table;      // the scratch table
    QString key;        // its key column
    // A plain table that the reports read on the other connection, shared by
    // every console: held under an advisory lock keyed by its name while it
    // exists. Otherwise a TEMP table of the list's own connection.
    bool shared = false;
    QString source;     // the rows offered: "select ..." after "create table x as"
    QString list;       // the list query shown
    QStringList searchItems;    // the search box's column chooser (empty: no box)
    QStringList searchColumns;  // the column of each item
    bool multipleButton = false;  // "Selectie multipla"
    bool acceptDefault = true;    // "Accepta" is the default button
    bool translated = false;
    QSize size;
    QString style = QStringLiteral("StandardKWR");
};

const PickerSetup& pickerSetup(PickerKind kind);

// The statements of one showing; empty ones are the picker's own.
struct PickerShowing {
    QString source;
    QString list;
    // whether the source's keys are unique and never NULL (read from a
    // primary key): the filled list then gets its key as primary key
    bool uniqueKeys = false;
};

// One multi-select list without its window: fills its scratch table for a
// showing, takes the ticks, and gives the ticked keys after "Accepta".
class MultiSelectList : public QObject {
    Q_OBJECT
public:
    MultiSelectList(PickerKind kind, Connection* connection, QObject* parent = nullptr);
    ~MultiSelectList() override;

    const PickerSetup& setup() const { return setup_; }
    Connection* connection() const { return conn_.data(); }
    Dataset* list() const { return list_; }

    // Drops and creates the scratch table with the showing's statements and
    // opens the list. A shared table is locked first: another console
    // filling it now gets a clear "in use" error and nothing is touched.
    void prepare(const PickerShowing& showing = {});
    // Whether the scratch table was made here and not yet dropped.
    bool prepared() const { return prepared_; }

    // Ticks (or clears) the row of this key; false when the list has none.
    bool setTicked(const QString& key, bool on = true);
    // "Selectie multipla": ticks every row whose key starts with text (a
    // LIKE pattern, case-insensitive) and shows only the ticked rows.
    void selectMultiple(const QString& text);

    // "Accepta": posts a pending tick and reads the ticked rows afresh.
    void accept();
    // The ticked keys in key order (after accept()).
    const QStringList& keys() const { return keys_; }
    // The ticked group names (the partner-group list).
    const QStringList& names() const { return names_; }

    // The ticked keys as one SQL list of quoted literals (vPartener of the
    // partner list, vGrPartener of the group list); empty when none.
    QString vPartener;
    QString vGrPartener;
    QString vGrupaPartener;  // the ticked group names, the same way

    // Drops the scratch table (only this console's: a shared one only while
    // its lock is held here) and releases the lock. Never throws.
    void drop();

    // The window over the list (created on first use).
    TfrmMultiSelect* window();

private:
    QString qualifiedTable() const;
    QString aggregate(const QString& column) const;

    PickerSetup setup_;
    QPointer<Connection> conn_;  // the data module's: it may go first
    Dataset* list_;
    std::optional<AdvisoryLock> lock_;
    bool prepared_ = false;
    QStringList keys_, names_;
    QPointer<TfrmMultiSelect> window_;
};

// Shows a prepared list modally: true on "Accepta" (the list accepted),
// false when cancelled. Tests put their own in place to tick and cancel.
using PickerShow = std::function<bool(MultiSelectList&)>;
void setPickerShow(PickerShow show);  // empty: the windows
bool showPicker(MultiSelectList& list);

}  // namespace kwr::masterdata
