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

    // detail holds rows of the master row shown. Before that row changes
    // (another row chosen, a filter that would hide it) detail's pending
    // row is stored, or dropped when nothing was typed into it; a refusal
    // is shown with the server's text, the detail row stays in edit and the
    // master row, and the filter, stay as they were.
    void addDetail(Dataset* detail);
    // Stores or drops the pending rows of the details; throws the refusal.
    void storeDetails();
    // Re-reads detail with its param set to the shown row's field. A
    // detail still being edited is not read over: it follows once its row
    // is stored or cancelled.
    void follow(Dataset* detail, const QString& param, const QString& field);

signals:
    // The grid's filter changed which rows it shows (a move of the current
    // row is the master dataset's own scroll).
    void filterChanged();

private:
    // Whether the filter conditions next would hide the master row shown.
    bool hides(const QList<FilterCondition>& next) const;

    QPointer<Dataset> master_;
    QPointer<KwrGrid> grid_;
    QList<QPointer<Dataset>> details_;
    // the details that follow once their pending row is settled: param, field
    QHash<Dataset*, std::pair<QString, QString>> late_;
};

}  // namespace kwr::masterdata
