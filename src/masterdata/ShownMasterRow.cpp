#include "ShownMasterRow.h"

#include "MasterData.h"
#include "data/Dataset.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "platform/grid/KwrGrid.h"

#include <algorithm>

namespace kwr::masterdata {

ShownMasterRow::ShownMasterRow(Dataset* master, QObject* parent) : QObject(parent), master_(master)
{
    if (!master)
        return;
    connect(master, &Dataset::rowInserted, this, [this] { newRowStored_ = masterNew_; });
    connect(master, &Dataset::stateChanged, this, [this](Dataset::State s) {
        const bool wasNew = masterNew_;
        masterNew_ = s == Dataset::State::Insert;
        // a new master row begun lists no details, a cancelled one gives
        // them back to the row current again; a stored one is followed by
        // the master's own scroll
        if (masterNew_) {
            newRowStored_ = false;
            followAgain();
        } else if (wasNew && s == Dataset::State::Browse && !newRowStored_) {
            followAgain();
        }
    });
}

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

void ShownMasterRow::addDetail(Dataset* detail, const QString& caption)
{
    if (details_.isEmpty() && master_) {
        auto before = master_->beforeScroll;
        master_->beforeScroll = [this, before](Dataset& m) {
            if (before)
                before(m);
            storeDetails();
        };
        // a begun detail row refuses the delete before it is asked about
        auto checkDelete = master_->checkDelete;
        master_->checkDelete = [this, checkDelete](Dataset& m) {
            refuseBegunDetails();
            if (checkDelete)
                checkDelete(m);
        };
        auto beforeDelete = master_->beforeDelete;
        master_->beforeDelete = [this, beforeDelete](Dataset& m) {
            settleBeforeDelete();
            if (beforeDelete)
                beforeDelete(m);
        };
    }
    details_.append({detail, caption});
    connect(detail, &Dataset::stateChanged, this, [this, detail](Dataset::State s) {
        if (s != Dataset::State::Browse || !late_.contains(detail))
            return;
        const auto [param, field] = late_.take(detail);
        follow(detail, param, field);
    });
}

void ShownMasterRow::takeOpenEditors()
{
    // the details' grids sit in the master grid's window
    if (!grid_)
        return;
    for (KwrGrid* g : grid_->window()->findChildren<KwrGrid*>()) {
        if (g == grid_ || !g->dataset())
            continue;
        for (const Detail& d : std::as_const(details_)) {
            if (d.rows != g->dataset())
                continue;
            // a value refused in a cell is said once, by what the refusal stops
            QStringList refusals;
            if (!g->view()->commitOpenEditor(true, &refusals))
                throw Error(refusals.join(QLatin1Char('\n')));
        }
    }
}

void ShownMasterRow::storeDetails()
{
    takeOpenEditors();
    for (const Detail& detail : std::as_const(details_))
        if (detail.rows)
            postTypedRow(*detail.rows);
}

void ShownMasterRow::refuseBegunDetails()
{
    takeOpenEditors();
    for (const Detail& detail : std::as_const(details_)) {
        const Dataset* d = detail.rows;
        if (!d || !d->isEditing() || d->isUntouchedNewRow() || !d->isModified())
            continue;
        // stored, it would outlive its master row
        if (detail.caption.isEmpty())
            throw Error(QStringLiteral("Salvati sau anulati intai randul inceput."));
        throw Error(QStringLiteral("Salvati sau anulati intai randul inceput in \"%1\".").arg(detail.caption));
    }
}

void ShownMasterRow::settleBeforeDelete()
{
    refuseBegunDetails();
    for (const Detail& detail : std::as_const(details_))
        if (detail.rows && detail.rows->isEditing())
            detail.rows->cancel();
}

void ShownMasterRow::follow(Dataset* detail, const QString& param, const QString& field)
{
    const auto same = [detail](const Followed& f) { return f.rows == detail; };
    if (std::none_of(followed_.cbegin(), followed_.cend(), same))
        followed_.append({detail, param, field});
    if (detail->isEditing()) {
        late_.insert(detail, {param, field});
        return;
    }
    late_.remove(detail);
    // a master row not stored yet has no detail rows
    const bool unstored = master_ && master_->state() == Dataset::State::Insert;
    detail->setParam(param, unstored ? QVariant(master_->value(field).metaType()) : value(field));
    detail->requery();
}

void ShownMasterRow::followAgain()
{
    for (const Followed& f : std::as_const(followed_))
        if (f.rows && f.rows->isOpen())
            follow(f.rows, f.param, f.field);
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
