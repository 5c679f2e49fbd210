#include "ShownMasterRow.h"

#include "data/Dataset.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "platform/grid/KwrGrid.h"

namespace kwr::masterdata {

ShownMasterRow::ShownMasterRow(Dataset* master, QObject* parent) : QObject(parent), master_(master) {}

void ShownMasterRow::setGrid(KwrGrid* grid)
{
    grid_ = grid;
    if (!grid || !grid->model())
        return;
    connect(grid->model(), &GridModel::conditionsChanged, this, &ShownMasterRow::filterChanged);
    grid->model()->conditionsGuard = [this](const QList<FilterCondition>& next) {
        if (!hides(next))
            return true;
        try {
            storeDetails();
        } catch (const Error& e) {
            showError(e.message());
            return false;
        }
        return true;
    };
}

bool ShownMasterRow::hides(const QList<FilterCondition>& next) const
{
    // a row being added or edited stays shown whatever the filter
    if (!isShown() || master_->state() != Dataset::State::Browse)
        return false;
    const ClientGridModel* m = grid_ ? grid_->clientModel() : nullptr;
    return m && !m->passes(master_->recNo(), next);
}

void ShownMasterRow::addDetail(Dataset* detail)
{
    if (details_.isEmpty() && master_) {
        auto before = master_->beforeScroll;
        master_->beforeScroll = [this, before](Dataset& m) {
            if (before)
                before(m);
            storeDetails();
        };
    }
    details_ << detail;
    connect(detail, &Dataset::stateChanged, this, [this, detail](Dataset::State s) {
        if (s != Dataset::State::Browse || !late_.contains(detail))
            return;
        const auto [param, field] = late_.take(detail);
        follow(detail, param, field);
    });
}

void ShownMasterRow::storeDetails()
{
    for (Dataset* d : details_) {
        if (!d || !d->isEditing())
            continue;
        if (d->isUntouchedNewRow())
            d->cancel();
        else
            d->post();
    }
}

void ShownMasterRow::follow(Dataset* detail, const QString& param, const QString& field)
{
    if (detail->isEditing()) {
        late_.insert(detail, {param, field});
        return;
    }
    late_.remove(detail);
    detail->setParam(param, value(field));
    detail->requery();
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

void ShownMasterRow::guardNewRows(Dataset* detail, const QString& message, const QString& unsaved) const
{
    auto defaults = detail->onNewRecord;
    detail->onNewRecord = [this, defaults, message, unsaved](Dataset& d) {
        // a master row not stored yet holds no detail rows: they would
        // outlive it when it is cancelled
        const bool notStored = master_ && master_->state() == Dataset::State::Insert;
        if (!isShown() || notStored) {
            d.cancel();
            throw Error(notStored ? unsaved : message);
        }
        if (defaults)
            defaults(d);
    };
}

}  // namespace kwr::masterdata
