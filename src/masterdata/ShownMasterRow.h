#pragma once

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
    // shown; its own new-row defaults run after the check.
    void guardNewRows(Dataset* detail, const QString& message) const;

signals:
    // The grid's filter changed which rows it shows (a move of the current
    // row is the master dataset's own scroll).
    void filterChanged();

private:
    QPointer<Dataset> master_;
    QPointer<KwrGrid> grid_;
};

}  // namespace kwr::masterdata
