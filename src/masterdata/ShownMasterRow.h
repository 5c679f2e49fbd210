#pragma once

#include "data/grid/GridTypes.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>

namespace kwr {
class Dataset;
class KwrGrid;
}  // namespace kwr

namespace kwr::masterdata {

// The master row a window's detail rows belong to: the master dataset's
// current row while the grid over it shows that row. A filter that hides it
// leaves no master row: the details are then empty and take no new rows.
class ShownMasterRow : public QObject {
    Q_OBJECT
public:
    explicit ShownMasterRow(Dataset* master, QObject* parent = nullptr);
    // The grid over the master whose filter decides what is shown; without
    // one the current row always is.
    void setGrid(KwrGrid* grid);

    bool isShown() const;
    // The master row's field; null while no row is shown.
    QVariant value(const QString& field) const;
    // Throws Error(message) while no row is shown.
    void require(const QString& message) const;
    // Makes detail refuse a new row with message while no master row is
    // shown, and with unsaved while the master row is new and not stored;
    // its own new-row defaults run after the check.
    void guardNewRows(Dataset* detail, const QString& message, const QString& unsaved) const;

    // detail, shown under caption (words the window shows over its grid, or
    // none), holds rows of the master row shown.
    // Before that row changes (another row chosen, a filter that would hide
    // it, a new master row begun) what sits in an open cell editor of the
    // detail's grid is taken into its row, and detail's pending row is
    // stored, or dropped when nothing was typed into it; a refusal is shown
    // once, the detail row stays in edit and the master row, and the
    // filter, stay as they were. Before the master row is deleted an
    // untouched pending row is dropped and one with typed values refuses
    // the delete.
    void addDetail(Dataset* detail, const QString& caption);
    // Stores or drops the pending rows of the details; throws the refusal.
    void storeDetails();
    // Re-reads detail with its param set to the shown row's field: none
    // while the master row is new and not stored. A detail still being
    // edited is not read over: it follows once its row is stored or
    // cancelled. Once followed, a detail follows a new master row begun or
    // cancelled by itself.
    void follow(Dataset* detail, const QString& param, const QString& field);

signals:
    // The grid's filter changed which rows it shows (a move of the current
    // row is the master dataset's own scroll).
    void filterChanged();

private:
    // Whether the filter conditions next would hide the master row shown.
    bool hides(const QList<FilterCondition>& next) const;
    // Takes what sits in the open cell editors of the details' grids into
    // their rows; throws the refusal of a value.
    void takeOpenEditors();
    // Refuses a delete of the master row while a detail row is begun.
    void refuseBegunDetails();
    // Before the master row is deleted: refuses as above, drops untouched rows.
    void settleBeforeDelete();
    // The followed details read again (a new master row begun or cancelled).
    void followAgain();

    QPointer<Dataset> master_;
    QPointer<KwrGrid> grid_;
    struct Detail {
        QPointer<Dataset> rows;
        QString caption;
    };
    QList<Detail> details_;
    // the details that follow once their pending row is settled: param, field
    QHash<Dataset*, std::pair<QString, QString>> late_;
    struct Followed {
        QPointer<Dataset> rows;
        QString param, field;
    };
    QList<Followed> followed_;
    bool masterNew_ = false;     // the master row is being added
    bool newRowStored_ = false;  // and was stored
};

}  // namespace kwr::masterdata
