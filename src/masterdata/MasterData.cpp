#include "MasterData.h"

#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "core/proc/TfrmProcedures.h"
#include "data/Messages.h"
#include "platform/Seams.h"

#include <QSqlField>

namespace kwr::masterdata {

Connection* connectionFor(Db db)
{
    if (!dmKWR)
        throw Error(QStringLiteral("Modulul de date nu este creat."));
    switch (db) {
    case Db::Company: return dmKWR->pgConn;
    case Db::CompanyOdbc: return dmKWR->conKWR;
    case Db::General: return dmKWR->pgConKwrGen;
    }
    return dmKWR->pgConn;
}

bool hasWorkPointRight()
{
    if (!dmKWR || !dmKWR->dsEmitent || !dmKWR->dsEmitent->isOpen() || dmKWR->dsEmitent->isEmpty())
        return false;
    return dmKWR->dsEmitent->value(QStringLiteral("da_nu_schimbare_pl")).toBool();
}

void requireFilled(const Dataset& ds, const QStringList& fields, const QList<ColumnSpec>& columns)
{
    for (const QString& field : fields) {
        if (!ds.isNull(field))
            continue;
        QString caption = field;
        for (const ColumnSpec& c : columns)
            if (c.field.compare(field, Qt::CaseInsensitive) == 0)
                caption = c.captionText().trimmed();  // "    UE" is aligned in its header, not named so
        throw Error(QStringLiteral("Coloana \"%1\" trebuie completata.").arg(caption));
    }
}

void postTypedRow(Dataset& ds)
{
    if (ds.isUntouchedNewRow())
        ds.cancel();
    else if (ds.isEditing())
        ds.post();
}

bool storePendingRow(Dataset& ds)
{
    try {
        postTypedRow(ds);
    } catch (const Error& e) {
        showError(e.message());
        return false;
    }
    return true;
}

MasterData::MasterData(const Definition& definition, Connection* connection, QObject* parent)
    : QObject(parent), def_(definition), ds_(new Dataset(connection, definition.sql, this))
{
    ds_->setObjectName(def_.dataset);
    if (def_.table.isEmpty())
        ds_->setReadOnly(true);
    else
        ds_->setUpdateTable(def_.table);
    if (!def_.key.isEmpty())
        ds_->setKeyFields(def_.key);
    ds_->onNewRecord = [this](Dataset& ds) {
        startInUse(ds);
        setDefaults(ds, def_.defaults);
    };
    ds_->beforePost = [this](Dataset& ds) {
        if (!def_.insertDelete && ds.state() == Dataset::State::Insert)
            throw Error(QStringLiteral("In %1 nu se pot adauga randuri.").arg(def_.table));
        requireFilled(ds, def_.required, def_.columns);
        const auto& [superior, own] = def_.superior;
        if (!superior.isEmpty())
            checkSuperior(ds.value(superior), ds.value(own));
        checkWorkPointRight(ds);
        setDefaults(ds, def_.stamps);
    };
    if (!def_.insertDelete)
        ds_->checkDelete = [this](Dataset&) {
            throw Error(QStringLiteral("Randurile din %1 nu pot fi sterse.").arg(def_.table));
        };
}

void MasterData::read(const QVariantMap& params)
{
    if (!def_.openOnShow && !ds_->isOpen())
        return;
    for (auto it = def_.params.cbegin(); it != def_.params.cend(); ++it)
        ds_->setParam(it.key(), params.value(it.key(), it.value()));
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        ds_->setParam(it.key(), it.value());
    // what is hidden from a user follows that user, whoever the list is opened for
    if (!def_.userParam.isEmpty())
        ds_->setParam(def_.userParam, vEmitent);
    try {
        ds_->requery();
    } catch (const DbError& e) {
        Connection* c = ds_->connection();
        if (def_.db == Db::General && c && !c->isConnected())
            throw Error(QStringLiteral("Baza de date generala (%1) nu este accesibila; lista nu poate fi "
                                       "citita.\n%2").arg(c->database(), e.message()));
        throw;
    }
}

std::optional<QSqlRecord> MasterData::chosen() const
{
    if (!ds_->isOpen() || ds_->isEditing() || ds_->recNo() < 0)
        return std::nullopt;
    return ds_->record();
}

QString MasterData::guardText() const
{
    if (!def_.guardText.isEmpty())
        return def_.guardText;
    if (def_.guard == CloseGuard::Procedures)
        return QStringLiteral("Tastati Commit sau RollBack..");
    return QStringLiteral("Apasati Commit sau RollBack..");
}

bool MasterData::mayClose()
{
    if (!ds_->isEditing())
        return true;
    switch (def_.guard) {
    case CloseGuard::None:
        // no row may reach a caller, or be lost, before it is stored
        return storePendingRow(*ds_);
    case CloseGuard::Standard:
        showMessage(guardText());
        return false;
    case CloseGuard::Procedures:
        return frmProcedures()->VerificareDs(ds_);
    case CloseGuard::Modified:
        if (ds_->isModified()) {
            showMessage(guardText());
            return false;
        }
        ds_->cancel();  // an edit that changed nothing
        return true;
    }
    return true;
}

const Lookup* MasterData::lookupFor(const QString& column) const
{
    for (const Lookup& l : def_.lookups)
        for (const QString& c : l.columns)
            if (c.compare(column, Qt::CaseInsensitive) == 0)
                return &l;
    return nullptr;
}

PickRequest MasterData::requestFor(const Lookup& lookup) const
{
    if (!lookup.request || !ds_->isOpen())
        return {};
    return lookup.request(ds_->record());
}

void MasterData::applyPick(const Lookup& lookup, const QSqlRecord& chosen)
{
    if (lookup.workPointRight && !hasWorkPointRight()) {
        showMessage(kNoWorkPointRight);
        return;
    }
    const auto& [superior, own] = def_.superior;
    for (const auto& [ours, theirs] : lookup.copy)
        if (!superior.isEmpty() && ours.compare(superior, Qt::CaseInsensitive) == 0 && ds_->isOpen())
            checkSuperior(chosen.value(theirs), ds_->value(own));
    if (!ds_->isEditing()) {
        // a pick into an empty list starts its first row
        if (ds_->isOpen() && ds_->isEmpty())
            ds_->append();
        else
            ds_->edit();
    }
    for (const auto& [ours, theirs] : lookup.copy)
        ds_->setValue(ours, chosen.value(theirs));
}

FilterCondition MasterData::textFilter(const QString& column, const QString& text)
{
    FilterCondition c;
    c.field = column;
    c.op = FilterOp::Like;
    c.value = text + QLatin1Char('%');
    c.displayText = c.value.toString();
    return c;
}

void MasterData::setDefaults(Dataset& ds, const QList<NewRowDefault>& values)
{
    for (const NewRowDefault& d : values) {
        switch (d.value) {
        case NewValue::WorkPoint:
            // a user without a work point gives none, never ''
            ds.setValue(d.field, vEuPunctLucru.toString().isEmpty() ? QVariant() : vEuPunctLucru);
            break;
        case NewValue::Author:
            ds.setValue(d.field, vEmitent);
            break;
        case NewValue::Today:
            ds.setValue(d.field, kwr::clock().now().date());
            break;
        case NewValue::False:
            ds.setValue(d.field, false);
            break;
        case NewValue::Now:
            ds.setValue(d.field, kwr::clock().now());
            break;
        }
    }
}

void MasterData::startInUse(Dataset& ds)
{
    // an empty one would be hidden by the inactive-row filter
    const int i = ds.fieldIndex(QStringLiteral("discontinued"));
    if (i >= 0 && ds.fieldDefs().field(i).metaType().id() == QMetaType::Bool)
        ds.setValue(QStringLiteral("discontinued"), false);
}

void MasterData::checkWorkPointRight(Dataset& ds) const
{
    if (hasWorkPointRight())
        return;
    for (const Lookup& l : def_.lookups) {
        if (!l.workPointRight)
            continue;
        for (const auto& [ours, theirs] : l.copy) {
            const QVariant now = ds.value(ours);
            // a new row may keep the work point it was given; a stored one its own
            const QVariant allowed = ds.state() == Dataset::State::Insert ? vEuPunctLucru : ds.oldValue(ours);
            const bool same = now.isNull() || now.toString().isEmpty()
                ? allowed.isNull() || allowed.toString().isEmpty()
                : !allowed.isNull() && now.toString() == allowed.toString();
            if (!same)
                throw Error(kNoWorkPointRight);
        }
    }
}

void MasterData::checkSuperior(const QVariant& superior, const QVariant& own) const
{
    if (superior.isNull() || own.isNull())
        return;
    if (superior.toString() == own.toString())
        throw Error(QStringLiteral("%1 nu poate fi propriul sau superior.").arg(own.toString()));
}

}  // namespace kwr::masterdata
