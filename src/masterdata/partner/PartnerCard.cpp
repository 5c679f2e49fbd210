#include "PartnerCard.h"

#include "core/window/KwrWindow.h"
#include "masterdata/MasterDataWindows.h"
#include "platform/Application.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "platform/Seams.h"

#include <optional>
#include <utility>

namespace kwr::masterdata {

const QString PartnerCard::kGuardText = QStringLiteral("Apasati Commit sau RollBack..");
const QString PartnerCard::kReadOnlyText = QStringLiteral(
    "Fisa partenerului este deschisa doar pentru consultare: nu aveti dreptul de a modifica partenerii.");
const QString PartnerCard::kNoTurnoverText = QStringLiteral("Atentie, eu_cifra_afaceri necompletata!");

PartnerCard::PartnerCard(Connection* connection, QObject* parent)
    : QObject(parent),
      dsPartener(new Dataset(connection, QStringLiteral("select * from partener where partener= :ppartener"), this)),
      PgStoredProcPartenerAplicTvaLaIncasMfKwr(
          connection, QStringLiteral("SELECT * FROM o_partener_aplic_tva_la_incas_mf_kwr(:pcodcci)")),
      conn_(connection),
      checks_(std::make_unique<PartnerList>(connection))
{
    dsPartener->setObjectName(QStringLiteral("dsPartener"));
    dsPartener->setUpdateTable(QStringLiteral("partener"));
    dsPartener->setKeyFields({QStringLiteral("partener")});
    dsPartener->onNewRecord = [](Dataset& ds) {
        ds.setValue(QStringLiteral("discontinued"), false);
        ds.setValue(QStringLiteral("data_ins"), clock().now().date());
    };
    dsPartener->beforePost = [this](Dataset& ds) {
        if (ds.text(QStringLiteral("cod_cci")).trimmed().isEmpty())
            ds.setValue(QStringLiteral("cod_cci"), QVariant(QMetaType::fromType<QString>()));
        saved_ = true;
    };
    dsPartener->afterPost = [this](Dataset& ds) {
        // a new or renamed partner is the one the card reads again
        ds.setParam(QStringLiteral("ppartener"), ds.value(QStringLiteral("partener")));
        if (std::exchange(saved_, false))
            guarded([this] { afterSave(); });
    };
    dsPartener->afterScroll = [this](Dataset&) { guarded([this] { checkFiscalCode(); }); };
}

PartnerCard::~PartnerCard() = default;

void PartnerCard::open(const QVariant& partener, bool editable)
{
    if (dsPartener->isEditing())
        throw Error(kGuardText);
    dsPartener->close();
    dsPartener->setReadOnly(!editable, kReadOnlyText);
    dsPartener->setParam(QStringLiteral("ppartener"),
                         partener.isNull() ? QVariant(QMetaType::fromType<QString>()) : partener);
    dsPartener->open();
}

void PartnerCard::ensureEditable() const
{
    if (!dsPartener->isOpen())
        throw Error(QStringLiteral("Nu este deschis niciun partener."));
    if (dsPartener->isReadOnly())
        throw Error(kReadOnlyText);
}

PartnerCard::FiscalRule PartnerCard::fiscalRule(const QString& code, const QVariant& tara, bool legalPerson)
{
    if (code.startsWith(QLatin1String("RO")))
        return FiscalRule::Company;
    if (!tara.isNull() && tara.toString() != QLatin1String("RO"))
        return FiscalRule::None;
    return legalPerson ? FiscalRule::Company : FiscalRule::Person;
}

PartnerCard::FiscalCheck PartnerCard::checkFiscalCode()
{
    FiscalCheck result = FiscalCheck::NotChecked;
    if (dsPartener->isOpen() && (dsPartener->recNo() >= 0 || dsPartener->state() == Dataset::State::Insert)) {
        const QString code = dsPartener->text(QStringLiteral("cod_cci"));
        switch (fiscalRule(code, dsPartener->value(QStringLiteral("tara")),
                           dsPartener->value(QStringLiteral("da_nu_persoana_juridica")).toBool())) {
        case FiscalRule::Company:
            result = checks_->isValidCui(code) ? FiscalCheck::Valid : FiscalCheck::Invalid;
            break;
        case FiscalRule::Person:
            result = checks_->isValidCnp(code) ? FiscalCheck::Valid : FiscalCheck::Invalid;
            break;
        case FiscalRule::None: break;
        }
    }
    last_ = result;
    emit fiscalCodeChecked(result == FiscalCheck::Invalid);
    return result;
}

void PartnerCard::afterSave()
{
    std::optional<WaitCursor> wait(std::in_place);
    if (dsPartener->isNull(QStringLiteral("cod_cci")))
        return;
    if (checkFiscalCode() == FiscalCheck::Invalid)
        return;
    if (!dsPartener->value(QStringLiteral("da_nu_furnizor")).toBool())
        return;
    const std::optional<bool> ownVatOnCollection = vatOnCollection(*conn_);
    if (!ownVatOnCollection) {
        wait.reset();
        showMessage(kNoTurnoverText);
        return;
    }
    if (*ownVatOnCollection)
        return;
    PgStoredProcPartenerAplicTvaLaIncasMfKwr.setParam(QStringLiteral("pcodcci"),
                                                      dsPartener->value(QStringLiteral("cod_cci")));
    try {
        PgStoredProcPartenerAplicTvaLaIncasMfKwr.execute();
    } catch (const std::exception& e) {
        wait.reset();
        showError(exceptionText(e));
    }
}

const QList<PartnerCard::Picker>& PartnerCard::pickers()
{
    static const QList<Picker> all{
        {"Localitate", "Tfrmlocalitate_judet_tara",
         {{"adr_localitate", "localitate"},
          {"adr_cod_iso_tara", "cod_iso_tara"},
          {"adr_cod_iso_judet", "cod_judet"},
          {"adr_judet", "judet"}}},
        {"CodIsoTara", "TfrmIsoTara", {{"adr_cod_iso_tara", "cod_tara"}}},
        {"Tara", "TfrmTara", {{"tara", "tara"}}},
        {"Localit", "TfrmLocalitate", {{"localit", "localit"}}},
        {"AgentVanzari", "TfrmEmitenti", {{"comisionar_default", "emitent"}}, true},
        {"TipDealer", "TfrmTip_Dealer", {{"tip_dealer", "tip_dealer"}}},
        {"PoliticaPret", "TfrmPolitica_Pret", {{"politica_pret", "politica_pret"}}},
        {"ComisVolum", "TfrmComis_volum_vinz_client", {{"comis_volum_vinz_client", "comis_volum_vinz_client"}}},
        {"MonedaDefault", "TfrmMoneda", {{"moneda_default", "moneda"}}},
        {"GruparePartener", "TfrmGr_Partener", {{"gr_partener", "gr_partener"}}},
        {"TipTransferMarfa", "TfrmTip_transfer_marfa", {{"tip_transfer_marfa", "tip_transfer_marfa"}}},
        {"ModLivrareMarfaDefault", "TfrmModLivrareMarfa", {{"mod_livrare_marfa_default", "mod_livrare_marfa"}}},
    };
    return all;
}

const PartnerCard::Picker* PartnerCard::picker(const QString& caption)
{
    for (const Picker& p : pickers())
        if (p.caption == caption)
            return &p;
    return nullptr;
}

PickRequest PartnerCard::requestFor(const Picker& picker)
{
    PickRequest request;
    if (picker.agentsOnly)
        request.restrictions << FilterCondition{.field = QStringLiteral("este_comisionar"),
                                                .op = FilterOp::Equal,
                                                .value = true,
                                                .displayText = QStringLiteral("este_comisionar = True")};
    return request;
}

void PartnerCard::applyPick(const Picker& picker, const QSqlRecord& chosen)
{
    ensureEditable();
    dsPartener->edit();
    for (const auto& [ours, theirs] : picker.copy)
        dsPartener->setValue(ours, chosen.value(theirs));
}

}  // namespace kwr::masterdata
