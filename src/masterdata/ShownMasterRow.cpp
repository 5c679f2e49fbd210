#include "ShownMasterRow.h"

#include "data/Dataset.h"
#include "data/Error.h"
#include "platform/grid/KwrGrid.h"

namespace kwr::masterdata {

ShownMasterRow::ShownMasterRow(Dataset* master, QObject* parent) : QObject(parent), master_(master) {}

void ShownMasterRow::setGrid(KwrGrid* grid)
{
    grid_ = grid;
    if (grid && grid->model())
        connect(grid->model(), &GridModel::conditionsChanged, this, &ShownMasterRow::filterChanged);
}

bool ShownMasterRow::isShown() const
{
    if (!master_ || !master_->isOpen())
        return false;
    // a row being added is shown until it is posted or cancelled
    if (master_->state() == Dataset::State::Insert)
        return true;
    const int row = master_->recNo();
    if (row < 0)
        return false;
    const ClientGridModel* m = grid_ ? grid_->clientModel() : nullptr;
    return !m || m->indexOfSourceRow(row).isValid();
}

QVariant ShownMasterRow::value(const QString& field) const
{
    return isShown() ? master_->value(field) : QVariant();
}

void ShownMasterRow::require(const QString& message) const
{
    if (!isShown())
        throw Error(message);
}

void ShownMasterRow::guardNewRows(Dataset* detail, const QString& message) const
{
    auto defaults = detail->onNewRecord;
    detail->onNewRecord = [this, defaults, message](Dataset& d) {
        if (!isShown()) {
            d.cancel();
            throw Error(message);
        }
        if (defaults)
            defaults(d);
    };
}

}  // namespace kwr::masterdata
