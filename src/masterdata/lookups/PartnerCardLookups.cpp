#include "PartnerCardLookups.h"

#include "AnafLookup.h"
#include "core/help/HelpLinks.h"
#include "core/window/KwrWindow.h"
#include "masterdata/MasterDataWindows.h"
#include "data/Messages.h"
#include "data/Settings.h"

#include <QDialog>

namespace kwr::masterdata {

namespace {

const QString kCard = QStringLiteral("frmPartenerForma");

QString setting(const char* key)
{
    return Settings::instance().value(QString::fromLatin1(key)).trimmed();
}

}  // namespace

PartnerCardLookups::PartnerCardLookups(Dataset& dsPartener, std::function<void(const QString&)> openPartner,
                                       QWidget* parent)
    : QObject(parent), card_(dsPartener), openPartner_(std::move(openPartner)), parent_(parent)
{
    PgStoredProc_o_cui_atribut_fiscal =
        new Dataset(card_.connection(), QStringLiteral("SELECT * FROM o_cui_atribut_fiscal(:pcuiatributfiscal)"), this);
    PgStoredProc_o_cui_atribut_fiscal->setObjectName(QStringLiteral("PgStoredProc_o_cui_atribut_fiscal"));
    PgStoredProc_o_cui_atribut_fiscal->setReadOnly(true);
    dsVerifExistsPartener = new Dataset(card_.connection(),
                                        QStringLiteral("select exists(select * from partener where cod_cci = :pCui or "
                                                       "cod_cci = 'RO'||:pCui) as exista_partener"),
                                        this);
    dsVerifExistsPartener->setObjectName(QStringLiteral("dsVerifExistsPartener"));
    dsVerifExistsPartener->setReadOnly(true);
    showModal = [](QDialog& d) { return d.exec(); };
}

QString PartnerCardLookups::bareCode(const QString& typed)
{
    Dataset& p = *PgStoredProc_o_cui_atribut_fiscal;
    p.setConnection(card_.connection());
    p.setParam(QStringLiteral("pcuiatributfiscal"), typed.toUpper());
    p.requery();
    const QString cui = p.text(QStringLiteral("pcui"));
    p.close();
    return cui;
}

QString PartnerCardLookups::typedCode()
{
    if (card_.isNull(QStringLiteral("cod_cci"))) {
        showMessage(QStringLiteral("Completati CUI-ul!"));
        return {};
    }
    const QString cui = bareCode(card_.text(QStringLiteral("cod_cci")));
    return cui.isNull() ? QStringLiteral("") : cui;
}

QString PartnerCardLookups::foldRomanian(const QString& text)
{
    static const QString from = QStringLiteral(u"ĂăÂâÎîȘșȚț");
    static const QString to = QStringLiteral("AaAaIiSsTt");
    QString out = text;
    for (int i = 0; i < from.size(); ++i)
        out.replace(from[i], to[i]);
    return out;
}

void PartnerCardLookups::ANAFClick()
{
    if (card_.state() == Dataset::State::Edit) {
        showMessage(QStringLiteral("Apasati Commit sau RollBack.."));
        return;
    }
    WaitCursor wait;
    guarded([&] {
        const QString cui = typedCode();
        if (cui.isNull())
            return;
        const bool inserting = card_.state() == Dataset::State::Insert;
        if (inserting) {
            Dataset& v = *dsVerifExistsPartener;
            v.setConnection(card_.connection());
            v.setParam(QStringLiteral("pCui"), cui);
            v.requery();
            const bool exists = v.value(QStringLiteral("exista_partener")).toBool();
            v.close();
            if (exists)
                throw Error(QStringLiteral("Exista deja un partener/parteneri cu acest CUI = ") + cui);
        }
        QString errMsg, answer;
        proc_VerifANAF(errMsg, answer, cui);
        if (!errMsg.isEmpty())
            throw Error(errMsg);
        const AnafHandOver got = handOverAnafReply(answer, cui);
        if (got.rows == 1) {
            // a new card shows the partner the server wrote, inserted or updated
            if (inserting || got.nrIns == 1) {
                if (card_.isEditing())
                    card_.cancel();
                openPartner_(got.denumireFaraDiacritice);
            } else {
                card_.refresh();
            }
            showMessage(QStringLiteral("Datele au fost preluate de la ANAF."));
        } else if (got.rows == 0) {
            showMessage(QStringLiteral("Cui negasit.") + QChar(13) + QStringLiteral("Raspuns ANAF = ") + answer);
        }
    });
}

TfrmCuiOpenApi* PartnerCardLookups::frmCuiOpenApi()
{
    if (!openApi_)
        openApi_ = new TfrmCuiOpenApi(parent_);
    return openApi_;
}

TfrmCuiMinisterulFinantelorPublice* PartnerCardLookups::frmCuiMinisterulFinantelorPublice()
{
    if (!ministry_)
        ministry_ = new TfrmCuiMinisterulFinantelorPublice(parent_);
    return ministry_;
}

void PartnerCardLookups::OpenApiClick()
{
    guarded([&] {
        const QString cui = typedCode();
        if (cui.isNull())
            return;
        TfrmCuiOpenApi& w = *frmCuiOpenApi();
        raspuns = CuiOpenApiResult{};
        bool found = false;
        {
            WaitCursor wait;
            found = w.CuiOpenAPI(cui, raspuns);
        }
        if (!found)
            return;
        raspuns.raspunsAdresa = foldRomanian(raspuns.raspunsAdresa);
        raspuns.raspunsLocalitate = foldRomanian(raspuns.raspunsLocalitate);
        raspuns.raspunsNume = foldRomanian(raspuns.raspunsNume);
        raspuns.raspunsJudet = foldRomanian(raspuns.raspunsJudet);
        w.frm = kCard;
        w.card = &raspuns;
        if (showModal(w) != QDialog::Accepted)
            return;
        copyOpenApi(w);
    });
}

bool PartnerCardLookups::copyIdentity(const CompanyChoiceWindow& w)
{
    card_.edit();
    const bool vat = w.cxCheckBox9DaNuPlatitoareTVA->isChecked();
    card_.setValue(QStringLiteral("cod_cci"), (vat ? QStringLiteral("RO") : QString()) + w.cxTextEdit1Cui->text());
    if (w.cxCheckBox2Adresa->isChecked())
        card_.setValue(QStringLiteral("adresa"), w.cxTextEdit2Adresa->text());
    if (w.cxCheckBox4Nume->isChecked())
        card_.setValue(QStringLiteral("partener"), w.cxTextEdit4Nume->text());
    if (w.cxCheckBox5Telefon->isChecked())
        card_.setValue(QStringLiteral("telefon"), w.cxTextEdit5Telefon->text());
    if (w.cxCheckBox6NrInmatriculare->isChecked()) {
        card_.setValue(QStringLiteral("reg_comert_jud"), w.cxTextEdit6_1J->text());
        card_.setValue(QStringLiteral("reg_comert_nr"), w.cxTextEdit6_2Nr->text());
    }
    return vat;
}

void PartnerCardLookups::copyRegistrationDate(const CompanyChoiceWindow& w)
{
    // the date itself, NULL when the box is clear
    const QDate day = w.registrationDate();
    card_.setValue(QStringLiteral("reg_comert_data"), day.isValid() ? QVariant(day) : QVariant(QMetaType(QMetaType::QDate)));
}

void PartnerCardLookups::copyOpenApi(const TfrmCuiOpenApi& w)
{
    const bool vat = copyIdentity(w);
    card_.setValue(QStringLiteral("da_nu_persoana_juridica"), true);
    card_.setValue(QStringLiteral("da_nu_client"), true);
    card_.setValue(QStringLiteral("da_nu_furnizor"), true);
    if (w.cxCheckBox3Localitate->isChecked())
        card_.setValue(QStringLiteral("localit"), w.cxTextEdit3Localitate->text());
    if (w.cxCheckBox6NrInmatriculare->isChecked() && !w.cxTextEdit6_1J->text().isEmpty())
        copyRegistrationDate(w);
    if (w.cxCheckBox7NrAutorizatie->isChecked())
        card_.setValue(QStringLiteral("nr_autorizatie_alcool"), w.cxTextEdit7NrAutorizatie->text());
    if (w.cxCheckBox8Judet->isChecked())
        card_.setValue(QStringLiteral("judet_ro"), w.cxTextEdit8Judet->text());
    if (w.cxCheckBox9PlatitoareTVA->isChecked())
        card_.setValue(QStringLiteral("da_nu_platitor_tva"), vat);
    if (w.cxCheckBox10CodPostal->isChecked())
        card_.setValue(QStringLiteral("cod_postal_adresa"), w.cxTextEdit10CodPostal->text());
}

void PartnerCardLookups::MFinanteVechiClick()
{
    WaitCursor wait;
    guarded([&] {
        const QString cui = typedCode();
        if (cui.isNull())
            return;
        lookupProcedures()->CuiMfin(cui, mfin);
        if (!mfin.errMsg.isEmpty()) {
            showMessage(mfin.errMsg);
            return;
        }
        TfrmCuiMinisterulFinantelorPublice& w = *frmCuiMinisterulFinantelorPublice();
        w.frm = kCard;
        w.card = &mfin;
        w.cardCui = cui;
        if (showModal(w) != QDialog::Accepted)
            return;
        copyMinistry(w);
    });
}

void PartnerCardLookups::copyMinistry(TfrmCuiMinisterulFinantelorPublice& w)
{
    w.cxCheckBox9PlatitoareTVA->setChecked(true);
    const bool vat = copyIdentity(w);
    if (w.cxCheckBox6NrInmatriculare->isChecked())
        copyRegistrationDate(w);
    card_.setValue(QStringLiteral("da_nu_persoana_juridica"), true);
    card_.setValue(QStringLiteral("da_nu_client"), true);
    card_.setValue(QStringLiteral("da_nu_furnizor"), true);
    card_.setValue(QStringLiteral("da_nu_platitor_tva"), vat);
    if (w.cxCheckBox10CodPostal->isChecked())
        card_.setValue(QStringLiteral("cod_postal_adresa"), w.cxTextEdit10CodPostal->text());
}

void PartnerCardLookups::KWRClick(const std::function<bool()>& fiscalCodeValid,
                                  const std::function<void()>& showTurnover)
{
    if (card_.isNull(QStringLiteral("cod_cci")))
        return;
    WaitCursor wait;
    guarded([&] {
        if (fiscalCodeValid && !fiscalCodeValid())
            return;
        Connection& c = *card_.connection();
        if (!vatOnCollection(c)) {  // no turnover history
            showMessage(QStringLiteral("Atentie, eu_cifra_afaceri necompletata!"));
            return;
        }
        c.exec(QStringLiteral("SELECT * FROM o_partener_aplic_tva_la_incas_mf_kwr(:pcodcci)"),
               {{QStringLiteral("pcodcci"), card_.text(QStringLiteral("cod_cci"))}});
        if (showTurnover)
            showTurnover();
    });
}

QString PartnerCardLookups::linkUrl(CardLink link)
{
    const QString anaf = setting("links/anaf_host");
    switch (link) {
    case CardLink::MFinante: {
        QString site = setting("mfin/base");
        if (!site.isEmpty() && !site.contains(QLatin1String("://")))
            site.prepend(QLatin1String("http://"));  // the ministry's pages are plain HTTP
        return siteUrl(site, QStringLiteral("/agenticod.html"));
    }
    case CardLink::Onrc:
        return siteUrl(setting("links/onrc_host"), QStringLiteral("/ONRCPortalWeb/ONRCPortal.portal"));
    case CardLink::AnafTvaIncasare:
        return siteUrl(anaf, QStringLiteral("/IncasareTva/index.jsp"));
    case CardLink::AnafInactivi:
        return siteUrl(anaf, QStringLiteral("/inactivi"));
    case CardLink::AnafSplitTva:
        return siteUrl(anaf, QStringLiteral("/RegPlataDefalcataTVA/"));
    case CardLink::AnafIbanTva:
        return siteUrl(anaf, QStringLiteral("/ContIBANTVA/"));
    }
    return {};
}

QString PartnerCardLookups::linkHint(CardLink link)
{
    QString hint;
    switch (link) {
    case CardLink::MFinante:
    case CardLink::Onrc:
    case CardLink::AnafInactivi: {
        const QString account = setting("links/onrc_visitor_account");
        hint = QStringLiteral("Verificare CUI web");
        if (!account.isEmpty())
            hint += QStringLiteral("\nCont vizitator portal ONRC: ") + account;
        break;
    }
    case CardLink::AnafTvaIncasare:
        hint = QStringLiteral("Verificare plata TVA la incasare pe portalul ANAF");
        break;
    case CardLink::AnafSplitTva:
    case CardLink::AnafIbanTva:
        break;
    }
    return hint;
}

void PartnerCardLookups::openCardLink(CardLink link)
{
    const QString url = linkUrl(link);
    if (url.isEmpty()) {
        showError(QStringLiteral("Adresa acestui site nu este setata."));
        return;
    }
    openLink(url);
}

}  // namespace kwr::masterdata
