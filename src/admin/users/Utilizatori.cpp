#include "Utilizatori.h"

#include "admin/rights/AccessRights.h"
#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "data/Error.h"
#include "masterdata/MasterData.h"

#include <QDate>
#include <QHash>

namespace kwr::admin {

namespace {

using masterdata::Lookup;

Lookup cell(const char* column, const char* picker, QList<std::pair<QString, QString>> copy)
{
    return {.columns = {QLatin1String(column)}, .picker = QLatin1String(picker), .copy = std::move(copy)};
}

// The user row's picker cells: the column, the window and (user field,
// picker field) pairs.
const QList<Lookup>& userPickers()
{
    static const QList<Lookup> cells{
        cell("banca_eu_default", "TfrmEu_Banca",
             {{"banca_eu_default", "banca"}, {"cont_banca_eu_default", "cont_banca"}, {"moneda", "moneda"}}),
        cell("casa", "TfrmCasa", {{"casa", "casa"}, {"moneda", "moneda"}}),
        cell("lang", "TfrmLang", {{"lang", "lang"}}),
        cell("eu_punct_lucru", "TfrmEu_punct_lucru", {{"eu_punct_lucru", "eu_punct_lucru"}}),
        cell("com_int", "TfrmCom_int", {{"com_int", "com_int"}, {"loc", "loc"}}),
        cell("loc", "TfrmLoc", {{"loc", "loc"}}),
        cell("nr_obiect", "TfrmObiect_urm_chelt", {{"nr_obiect", "nr_obiect"}}),
        cell("rol_win", "Tfrmrol_win", {{"rol_win", "rol_win"}}),
    };
    return cells;
}

// The forbidden account's bank and account both pick an own bank account.
const Lookup& forbiddenAccountPicker()
{
    static const Lookup account{.columns = {"banca", "cont_banca"},
                                .picker = "TfrmEu_Banca",
                                .copy = {{"banca", "banca"}, {"cont_banca", "cont_banca"}}};
    return account;
}

// An empty and a null password compare equal.
QString passwordText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

const QString kNoUserShown = QStringLiteral("Nu este ales niciun utilizator: randul nou nu poate fi adaugat.");
const QString kNewRowRefused = QStringLiteral("randul nou nu poate fi adaugat.");

// A user's own rights, shown in its window: table and user column. The
// password history and failed log-ins are not rights: they stay.
const std::pair<const char*, const char*> kRights[] = {
    {"drept_op", "operator"}, {"emitent_eu_banca_interzis", "emitent"}, {"emitent_menukwr", "emitent"}};

void dropRights(Connection& c, const QString& user)
{
    for (const auto& [table, column] : kRights)
        c.exec(QStringLiteral("delete from %1 where %2 = :pUser").arg(table, column), {{"pUser", user}});
}

void moveRights(Connection& c, const QString& from, const QString& to)
{
    // rows under the new code belonged to no stored user: the key was free
    dropRights(c, to);
    for (const auto& [table, column] : kRights)
        c.exec(QStringLiteral("update %1 set %2 = :pTo where %2 = :pFrom").arg(table, column),
               {{"pTo", to}, {"pFrom", from}});
}

}  // namespace

Utilizatori::Utilizatori(QObject* parent) : QObject(parent)
{
    Connection* pg = dmKWR->pgConn;
    auto make = [this](Connection* c, const QString& name, const QString& sql) {
        auto* d = new Dataset(c, sql, this);
        d->setObjectName(name);
        return d;
    };
    dsemitent = make(pg, "dsemitent", "select * from emitent order by emitent");
    dsemitent->setPostInTransaction(true);
    dsDrept_Op = make(pg, "dsDrept_Op", "select * from drept_op where operator = :emitent order by aplicatie");
    dsemitent_eu_banca_interzis = make(pg, "dsemitent_eu_banca_interzis",
                                       "select * from emitent_eu_banca_interzis where emitent = :emitent order by banca,cont_banca");
    dsVantorSchimbareParola = make(pg, "dsVantorSchimbareParola",
                                   "select * from vantor_schimbare_parola where emitent = :emitent order by emitent, data_parola");
    dsVantorSchimbareParola->setReadOnly(true);
    pgConSpecial = pg->clone("pgConSpecial");
    dsVantorEsuat = make(pgConSpecial.get(), "dsVantorEsuat",
                         "select * from vantor_esuat where emitent = :emitent order by emitent, data_login_esuat");
    dsMagazie = make(pg, "dsMagazie", "select * from magazie order by magazie");
    dsFunctie = make(pg, "dsFunctie", "select * from functie order by functie");
    dsAplicatie = make(pg, "dsAplicatie", "select * from aplicatie order by aplicatie");
    for (Dataset* d : {dsMagazie, dsFunctie, dsAplicatie})
        d->setReadOnly(true);

    dsemitent->onNewRecord = [this](Dataset& d) { dsemitentNewRecord(d); };
    dsemitent->beforeEdit = [this](Dataset& d) { dsemitentBeforeEdit(d); };
    dsemitent->beforeDelete = [this](Dataset& d) { dsemitentBeforeDelete(d); };
    dsemitent->afterPost = [this](Dataset& d) { dsemitentAfterPost(d); };
    dsemitent->afterDelete = [this](Dataset& d) { dsemitentAfterDelete(d); };
    dsemitent->afterScroll = [this](Dataset&) { openDetails(); };
    dsemitent->beforePost = [this](Dataset& d) {
        // the user chooses them: no default stands in
        for (const char* required : {"da_nu_modif_data_livrare", "da_nu_stoc_scad_anul"})
            if (d.isNull(required))
                throw Error(QStringLiteral("Coloana \"%1\" trebuie completata.").arg(caption(required)));
        // a detail row in edit is stored under the old code, then moved with the rest
        if (codeChanging())
            shownUser->storeDetails();
    };
    shownUser = new masterdata::ShownMasterRow(dsemitent, this);
    connect(shownUser, &masterdata::ShownMasterRow::filterChanged, this, [this] {
        // a filter that leaves the same user shown leaves the details alone
        if (dsemitent->isOpen() && dsDrept_Op->param("emitent") != shownUser->value("emitent"))
            openDetails();
    });
    // a detail row belongs to the user selected and shown above, by its stored code
    const auto owner = [this](Dataset& d) {
        try {
            return storedUser(kNoUserShown, kNewRowRefused);
        } catch (...) {
            d.cancel();
            throw;
        }
    };
    dsDrept_Op->onNewRecord = [owner](Dataset& d) { d.setValue("operator", owner(d)); };
    // write access or not is chosen, never assumed
    dsDrept_Op->beforePost = [](Dataset& d) { masterdata::requireFilled(d, {"da_nu_scriere"}); };
    dsemitent_eu_banca_interzis->onNewRecord = [owner](Dataset& d) { d.setValue("emitent", owner(d)); };
    dsVantorEsuat->onNewRecord = [owner](Dataset& d) { d.setValue("emitent", owner(d)); };
    const std::pair<Dataset*, const char*> details[] = {
        {dsDrept_Op, "Aplicatii"}, {dsemitent_eu_banca_interzis, "ConturiBancareInterzise"},
        {dsVantorEsuat, "Login-uri esuate"}};
    for (const auto& [d, caption] : details) {
        shownUser->guardNewRows(d, kNoUserShown,
                                QStringLiteral("Salvati intai utilizatorul: randul nou nu poate fi adaugat."));
        shownUser->addDetail(d, QLatin1String(caption));
    }
}

Utilizatori::~Utilizatori() = default;

void Utilizatori::open()
{
    dsemitent->requery();
    for (Dataset* d : {dsMagazie, dsFunctie, dsAplicatie})
        d->requery();
    openDetails();
}

void Utilizatori::close()
{
    for (Dataset* d : {dsDrept_Op, dsemitent_eu_banca_interzis, dsemitent, dsMagazie, dsFunctie, dsAplicatie,
                       dsVantorSchimbareParola, dsVantorEsuat})
        d->close();
    pgConSpecial->close();
}

void Utilizatori::openDetails()
{
    auto follow = [this](Dataset* d) { shownUser->follow(d, "emitent", "emitent"); };
    follow(dsDrept_Op);
    follow(dsemitent_eu_banca_interzis);
    if (dsVantorSchimbareParola->isOpen())
        follow(dsVantorSchimbareParola);
    if (dsVantorEsuat->isOpen())
        follow(dsVantorEsuat);
}

bool Utilizatori::vantorOn()
{
    Dataset* cfg = dmKWR->dsConfig_kwr;
    cfg->requery();
    return !cfg->isEmpty() && cfg->value("da_nu_vantor").toBool();
}

bool Utilizatori::openSecurity()
{
    const bool on = vantorOn();
    if (on)
        for (Dataset* d : {dsVantorSchimbareParola, dsVantorEsuat})
            shownUser->follow(d, "emitent", "emitent");
    dmKWR->dsConfig_kwr->close();
    return on;
}

bool Utilizatori::hasPendingEdits() const
{
    for (const Dataset* d : {dsemitent, dsDrept_Op, dsemitent_eu_banca_interzis, dsVantorEsuat})
        if (d->isEditing())
            return true;
    return false;
}

const masterdata::Lookup* Utilizatori::pickerFor(const Dataset* target, const QString& column) const
{
    if (target == dsemitent_eu_banca_interzis)
        return forbiddenAccountPicker().columns.contains(column, Qt::CaseInsensitive) ? &forbiddenAccountPicker()
                                                                                      : nullptr;
    if (target != dsemitent)
        return nullptr;
    for (const Lookup& l : userPickers())
        if (l.columns.contains(column, Qt::CaseInsensitive))
            return &l;
    return nullptr;
}

void Utilizatori::checkPickTarget(const Dataset* target)
{
    if (target == dsemitent) {
        if (!dsemitent->isOpen())
            dsemitent->open();
        return;
    }
    // the forbidden account belongs to the user shown above, stored already
    if (!shownUser->isShown() || dsemitent->state() == Dataset::State::Insert || codeChanging())
        throw Error(QStringLiteral("Alegeti (si salvati) intai utilizatorul caruia i se interzice contul bancar."));
}

void Utilizatori::applyPick(Dataset* target, const masterdata::Lookup& cell, const QSqlRecord& chosen)
{
    // the record taken at Ok is what is copied: nothing is read again between
    if (!target->isEditing())
        target->edit();
    for (const auto& [ours, theirs] : cell.copy)
        target->setValue(ours, chosen.value(theirs));
}

bool Utilizatori::codeChanging() const
{
    return dsemitent->state() == Dataset::State::Edit
        && dsemitent->text("emitent") != dsemitent->oldValue("emitent").toString();
}

QString Utilizatori::storedUser(const QString& noUser, const QString& refused) const
{
    shownUser->require(noUser);
    // the typed code may be another user's, or none at all once cancelled
    if (dsemitent->state() == Dataset::State::Insert)
        throw Error(QStringLiteral("Salvati intai utilizatorul: %1").arg(refused));
    if (codeChanging())
        throw Error(QStringLiteral("Salvati sau anulati intai schimbarea codului utilizatorului: %1").arg(refused));
    return dsemitent->oldValue("emitent").toString();
}

void Utilizatori::grantAllApplications()
{
    const QString user = storedUser(kNoUserShown, QStringLiteral("drepturile nu pot fi acordate."));
    dmKWR->pgConn->exec("insert into drept_op (select :pOperator,aplicatie,true from aplicatie where aplicatie not "
                        "in (select aplicatie from drept_op where operator = :pOperator1))",
                        {{"pOperator", user}, {"pOperator1", user}});
    dsDrept_Op->refresh();
}

QString Utilizatori::copyTarget() const
{
    return storedUser(QStringLiteral("Alegeti utilizatorul caruia i se copiaza drepturile."),
                      QStringLiteral("drepturile nu pot fi copiate."));
}

void Utilizatori::copyRightsFrom(const QString& source)
{
    admin::copyRightsWithWriteAccess(*dmKWR->pgConn, copyTarget(), source);
    dsDrept_Op->refresh();
}

void Utilizatori::dsemitentNewRecord(Dataset& d)
{
    // these defaults and no others: every other column starts empty
    const std::pair<const char*, bool> flags[] = {
        {"este_emitent", false}, {"este_operator", false}, {"este_comisionar", false}, {"este_sofer", false},
        {"da_nu_schimbare_pl", false}, {"da_nu_adaugare_partener", true}, {"da_nu_adaugare_articol", true},
        {"da_nu_acces_la_politica_pret", true}, {"da_nu_modif_data_listare", false},
        {"da_nu_acces_limita_creditare", true}, {"prez_of_stoc_fact_cl", false}, {"prez_of_stoc_av_exp", false},
        {"prez_of_stoc_bte", false}, {"prez_of_stoc_bc", false}, {"pret_fact_cl_cu_tva", false},
        {"da_nu_fact_pe_calc", false}, {"da_nu_modif_nr_fact_pe_calc", true}, {"da_nu_fact_autocopy", false},
        {"da_nu_aviz_autocopy", false}};
    for (const auto& [field, value] : flags)
        d.setValue(field, value);
    d.setValue("nr_zile_prezentare_doc", 1);
    d.setValue("data_ins", QDate::currentDate());
    d.setValue("da_nu_fact_ci_rosu", false);
    d.setValue("discontinued", false);
    vEmitentOld.clear();
    vPasswordOld = QVariant();
    vDiscontinuedOld = false;
}

QString Utilizatori::caption(const QString& field)
{
    static const QHash<QString, QString> captions{{"da_nu_modif_data_livrare", "ModifDataLivrare"},
                                                  {"vede_pret_stoc", "VedePretStoc"}};
    return captions.value(field, field);
}

void Utilizatori::dsemitentBeforeEdit(Dataset& d)
{
    vEmitentOld = d.text("emitent");
    vPasswordOld = d.value("operator_parola");
    vDiscontinuedOld = d.value("discontinued").toBool();
}

void Utilizatori::dsemitentBeforeDelete(Dataset& d)
{
    vEmitentOld = d.text("emitent");
}

void Utilizatori::dsemitentAfterPost(Dataset& d)
{
    const QString saved = d.text("emitent");
    const bool renamed = saved != vEmitentOld && !vEmitentOld.isEmpty();
    // a new user starts with no rights, whatever an earlier user of its code left
    if (saved != vEmitentOld && vEmitentOld.isEmpty())
        dropRights(*d.connection(), saved);
    if (renamed)
        moveRights(*d.connection(), vEmitentOld, saved);
    if (saved != vEmitentOld && vEmitentOld.isEmpty())
        dmKWR->logAdminAction("adaugare utilizator", saved);
    if (renamed)
        dmKWR->logAdminAction("schimbare nume utilizator", vEmitentOld);
    if (passwordText(d.value("operator_parola")) != passwordText(vPasswordOld) && !vEmitentOld.isEmpty())
        dmKWR->logAdminAction("schimbare parola utilizator", saved);
    if (d.value("discontinued").toBool() != vDiscontinuedOld && !vEmitentOld.isEmpty())
        dmKWR->logAdminAction("schimbare stare utilizator", saved);
    // the details still hold the old code's rows: read the stored code's
    if (renamed)
        openDetails();
}

void Utilizatori::dsemitentAfterDelete(Dataset& d)
{
    if (vEmitentOld.isEmpty())
        return;
    dropRights(*d.connection(), vEmitentOld);
    dmKWR->logAdminAction("stergere utilizator", vEmitentOld);
}

}  // namespace kwr::admin
