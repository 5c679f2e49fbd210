// The own company's structure: work points and their types, own bank
// accounts, cash desks, warehouses and their types, locations, languages,
// the operator picker and the turnover.

#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "core/report/GridReport.h"
#include "masterdata/MasterDataWindows.h"
#include "masterdata/MasterWindow.h"
#include "masterdata/Members.h"
#include "masterdata/ShownMasterRow.h"
#include "data/Messages.h"
#include "platform/Seams.h"
#include "platform/grid/KwrGrid.h"

#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>
#include <QPushButton>

namespace kwr::masterdata {

namespace {

Lookup accountPair(const QString& conts, const QString& conta)
{
    return {.columns = {conts, conta}, .picker = "TfrmConta", .copy = {{conts, "conts"}, {conta, "conta"}}};
}

void nameExportButtons(MasterWindow& w, const char* exportName, const char* exportText, const char* openName,
                       const char* openText, const char* lastFile)
{
    w.exportButtons->btnExport->setObjectName(QLatin1String(exportName));
    w.exportButtons->btnExport->setText(QLatin1String(exportText));
    w.exportButtons->btnOpen->setObjectName(QLatin1String(openName));
    w.exportButtons->btnOpen->setText(QLatin1String(openText));
    w.exportButtons->lblLastFile->setObjectName(QStringLiteral("lblExportString"));
    w.exportButtons->lblLastFile->setText(QLatin1String(lastFile));
}

Lookup workPoint(bool right)
{
    return {.columns = {"eu_punct_lucru"},
            .picker = "TfrmEu_punct_lucru",
            .copy = {{"eu_punct_lucru", "eu_punct_lucru"}},
            .workPointRight = right};
}

Lookup operatorPick(const QString& column)
{
    return {.columns = {column}, .picker = "TfrmEmitenti", .copy = {{column, "emitent"}}};
}

// Work points: the periods of the current work point in a second grid.
class EuPunctLucruHooks : public Hooks {
public:
    void created(MasterWindow& w) override
    {
        periods_ = new Dataset(w.dataset()->connection(),
                               QStringLiteral("select * from eu_punct_lucru_perioade_covid "
                                              "where eu_punct_lucru = :eu_punct_lucru order by eu_punct_lucru;"),
                               &w);
        periods_->setObjectName(QStringLiteral("dsEu_punct_lucru_perioade_covid"));
        periods_->setUpdateTable(QStringLiteral("eu_punct_lucru_perioade_covid"));
        master_ = w.dataset();
        shown_ = new ShownMasterRow(master_, &w);
        shown_->setGrid(w.cxGrid1);
        periods_->onNewRecord = [this](Dataset& ds) {
            ds.setValue("eu_punct_lucru", shown_->value("eu_punct_lucru"));
            ds.setValue("emitent", vEmitent);
        };
        shown_->guardNewRows(periods_, QStringLiteral("Nu este ales niciun punct de lucru: randul nou nu poate fi adaugat."),
                             QStringLiteral("Salvati intai punctul de lucru: randul nou nu poate fi adaugat."));
        // the window shows no words over the periods' grid
        shown_->addDetail(periods_, QString());
        w.dataset()->afterScroll = [this](Dataset&) { follow(); };
        QObject::connect(shown_, &ShownMasterRow::filterChanged, &w, [this] {
            if (periods_->param(QStringLiteral("eu_punct_lucru")) != shown_->value("eu_punct_lucru"))
                follow();
        });
        cxGrid2 = new KwrGrid(&w);
        cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
        cxGrid2->setDataset(periods_);
        cxGrid2->setColumns({{.field = "data_incep_covid", .editor = CellEditor::date()},
                             {.field = "data_sf_covid", .editor = CellEditor::date()},
                             {.field = "emitent", .width = 100}});
        cxGrid2->setUndefinedColumnsHidden(true);
        w.extraArea()->addWidget(cxGrid2);
        nameExportButtons(w, "cxButton3", "E&xportGrid", "cxButton2", "&Deschide", "--");
    }

    void shown(MasterWindow&) override { follow(); }

    bool mayClose(MasterWindow&) override
    {
        if (!cxGrid2->view()->commitOpenEditor())
            return false;
        // a period being typed is stored, not dropped, by closing; a refusal keeps the window open
        return storePendingRow(*periods_);
    }

    KwrGrid* cxGrid2 = nullptr;

private:
    void follow()
    {
        if (master_->isOpen())
            shown_->follow(periods_, QStringLiteral("eu_punct_lucru"), QStringLiteral("eu_punct_lucru"));
    }

    Dataset* master_ = nullptr;
    Dataset* periods_ = nullptr;
    ShownMasterRow* shown_ = nullptr;
};

// The older work-point picker: OK and Cancel, and a navigator with hints.
class EuPunctLucruLookupHooks : public Hooks {
public:
    void created(MasterWindow& w) override
    {
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), &w);
        cancel->setObjectName(QStringLiteral("Button2"));
        QObject::connect(cancel, &QPushButton::clicked, &w, &QDialog::reject);
        w.buttonBar()->addWidget(cancel);
        using B = KwrGrid::NavButton;
        const std::pair<B, const char*> hints[] = {
            {B::First, "Prima inregistrare"}, {B::Prior, "Inregistrarea anterioara"},
            {B::Next, "Inregistrarea urmatoare"}, {B::Last, "Ultima inregistrare"},
            {B::Insert, "Adaugare"}, {B::Delete, "Stergere"}, {B::Edit, "Modificare"},
            {B::Post, "Salvare"}, {B::Cancel, "Anulare"}, {B::Refresh, "Refresh"}};
        for (const auto& [button, hint] : hints)
            w.cxGrid1->navigatorButton(button)->setToolTip(QLatin1String(hint));
    }
};

// Own bank accounts: the list hides the accounts forbidden to the user
// running the program, and every account number is checked by the server.
class EuBancaHooks : public Hooks {
public:
    void created(MasterWindow& w) override
    {
        nameExportButtons(w, "cxButton5", "ExportGrid", "cxButton6", "Deschide", "");
        warnOnInvalidIban(*w.dataset());
    }
};

// The operator picker fits its columns to what they hold at each showing.
class EmitentiHooks : public Hooks {
public:
    void shown(MasterWindow& w) override
    {
        QHeaderView* h = w.cxGrid1->view()->header();
        for (int c = 0; c < h->count(); ++c)
            if (!h->isSectionHidden(c))
                w.cxGrid1->view()->resizeColumnToContents(c);
    }
};

// Turnover rows: each insert, change and delete is written to the action
// log in the same transaction as the change itself.
class CifraAfaceriHooks : public Hooks {
public:
    void created(MasterWindow& w) override
    {
        Dataset* ds = w.dataset();
        ds->setPostInTransaction(true);
        ds->afterPost = [](Dataset& d) {
            auditTurnover(d, QStringLiteral("adaugare/modificare in eu_cifra_afaceri"));
        };
        ds->beforeDelete = [](Dataset& d) { auditTurnover(d, QStringLiteral("stergere in eu_cifra_afaceri")); };
    }
};

}  // namespace

// A bank account typed into cont_banca is checked by the server: a warning
// only, the number stays and the row may be posted; a failing check leaves
// the field as it was.
void warnOnInvalidIban(Dataset& ds)
{
    ds.onFieldChange = [](Dataset& d, const QString& field, const QVariant& value) {
        if (field.compare(QLatin1String("cont_banca"), Qt::CaseInsensitive) != 0)
            return;
        QSqlQuery q = d.connection()->exec(QStringLiteral("SELECT o_verif_iban(:piban)"),
                                           {{"piban", value.toString()}});
        if (!q.next() || !q.value(0).toBool())
            showMessage(QStringLiteral("IBAN-ul introdus este incorect!"));
    };
}

namespace {

// "True", "False", or nothing for an empty value.
QString yesNoText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
}

}  // namespace

// The action-log row of a turnover change; the note's date reads the same
// whatever the machine's locale.
void auditTurnover(Dataset& d, const QString& action, const QString& notePrefix)
{
    const QString obs = notePrefix
        + d.value("data_schimbare_plafon").toDate().toString(QStringLiteral("dd.MM.yyyy"))
        + QLatin1Char(' ') + yesNoText(d.value("da_nu_tva_la_incasare"))
        + QLatin1Char(' ') + QString::number(d.value("cifra_afaceri").toLongLong());
    d.connection()->exec(
        QStringLiteral("insert into actiuni_baza_date (data_actiune,actiune,emitent,eu_punct_lucru,obs) "
                       "values (:pdata,cast(:pactiune as varchar(50)),:pemitent,:peu_punct_lucru,"
                       "cast(:pobs as varchar(50)))"),
        {{"pdata", kwr::clock().now()},
         {"pactiune", action},
         {"pemitent", vEmitent},
         {"peu_punct_lucru", vEuPunctLucru.isNull() ? QVariant(QMetaType::fromType<QString>()) : vEuPunctLucru},
         {"pobs", obs}});
}

// Whether the own company applies VAT on collection: the latest turnover row's flag.
std::optional<bool> vatOnCollection(Connection& c)
{
    QSqlQuery q = c.exec(QStringLiteral(
        " select * from eu_cifra_afaceri where data_schimbare_plafon = "
        "(select max(data_schimbare_plafon) from eu_cifra_afaceri)"));
    if (!q.next())
        return std::nullopt;
    return q.value(QStringLiteral("da_nu_tva_la_incasare")).toBool();
}

QList<Definition> companyMembers()
{
    return {
        {
            .className = "TfrmEu_punct_lucru",
            .caption = "frmEuPunctLucru",
            .dataset = "dsEu_punct_lucru",
            .sql = "select * from eu_punct_lucru order by eu_punct_lucru",
            .table = "eu_punct_lucru",
            .columns = {{.field = "eu_punct_lucru", .caption = "EuPunctLucru", .width = 50},
                        {.field = "localit", .caption = "Localitate", .width = 30},
                        {.field = "da_nu_pret_pe_punct_lucru", .caption = "PretPePunctLucru"},
                        {.field = "cod_fiscal_punct_lucru", .caption = "CUI PunctLucru", .width = 15},
                        {.field = "gln_pl", .caption = "GlnPunctLucru", .width = 13},
                        {.field = "adresa_punct_lucru", .caption = "AdresaPunctLucru", .width = 50},
                        {.field = "nr_strada", .caption = "NrStrada", .width = 10},
                        {.field = "strada", .caption = "Strada", .width = 50},
                        {.field = "cod_postal", .caption = "CodPostal", .width = 6},
                        {.field = "bloc", .caption = "Bloc", .width = 10},
                        {.field = "scara", .caption = "Scara", .width = 5},
                        {.field = "etaj", .caption = "Etaj", .width = 3},
                        {.field = "apartament", .caption = "Apt", .width = 5},
                        {.field = "sector", .caption = "Sector", .width = 1},
                        {.field = "tip_punct_lucru", .caption = "TipPunctLucru", .width = 15},
                        {.field = "banca_pl", .caption = "BancaPunctLucru", .width = 100},
                        {.field = "cont_banca_pl", .caption = "ContBancaPunctLucru", .width = 28},
                        {.field = "conts_decontari", .caption = "ContsDecontari", .width = 7},
                        {.field = "conta_decontari", .caption = "ContaDecontari", .width = 25},
                        {.field = "eu_punct_lucru_procesare", .caption = "EuPunctLucruProcesare", .width = 50},
                        {.field = "ora_modificare_pret_punct_lucru", .caption = "OraModificarePretPunctLucru"},
                        {.field = "discontinued", .caption = "Inactiv", .editor = CellEditor::check()}},
            .inactiveFilter = true,
            .exportButtons = true,
            .lookups = {{.columns = {"localit"}, .picker = "TfrmLocalitate", .copy = {{"localit", "localit"}}},
                        {.columns = {"tip_punct_lucru"},
                         .picker = "TfrmTip_punct_lucru",
                         .copy = {{"tip_punct_lucru", "tip_punct_lucru"}}},
                        {.columns = {"banca_pl"},
                         .picker = "TfrmEu_Banca",
                         .copy = {{"banca_pl", "banca"}, {"cont_banca_pl", "cont_banca"}}},
                        accountPair("conts_decontari", "conta_decontari"),
                        {.columns = {"eu_punct_lucru_procesare"},
                         .picker = "TfrmEu_punct_lucru_lookup",
                         .copy = {{"eu_punct_lucru_procesare", "eu_punct_lucru"}}}},
            .hooks = [] { return std::make_unique<EuPunctLucruHooks>(); },
        },
        {
            .className = "TfrmTip_punct_lucru",
            .caption = "frmTip_punct_lucru",
            .dataset = "dsTip_punct_lucru",
            .sql = "select * from tip_punct_lucru order by tip_punct_lucru",
            .table = "tip_punct_lucru",
            .columns = {{.field = "tip_punct_lucru", .caption = "TipPunctLucru", .width = 15}, kInactiv},
            .inactiveFilter = true,
            .guard = CloseGuard::None,
        },
        {
            .className = "TfrmEu_punct_lucru_lookup",
            .caption = "frmEu_punct_lucru_lookup",
            .dataset = "dsEu_punct_lucru",
            .db = Db::CompanyOdbc,
            .sql = "select * from eu_punct_lucru",
            .table = "eu_punct_lucru",
            .columns = {{.field = "eu_punct_lucru"}},
            .guard = CloseGuard::None,
            .translated = false,
            .okName = "Button1",
            .okText = "OK",
            .hooks = [] { return std::make_unique<EuPunctLucruLookupHooks>(); },
        },
        {
            .className = "TfrmEu_Banca",
            .caption = "frmEu_Banca",
            .dataset = "dsEu_banca",
            .sql = "select * from eu_banca where (banca,cont_banca) not in (select banca,cont_banca from "
                   "emitent_eu_banca_interzis where emitent=:puser) order by banca",
            .table = "eu_banca",
            .userParam = "puser",
            .columns = {{.field = "banca", .caption = "Banca", .width = 100},
                        {.field = "cont_banca", .caption = "ContBanca", .width = 28},
                        {.field = "moneda", .caption = "Moneda", .width = 3},
                        {.field = "eu_punct_lucru", .caption = "EuPunctLucru", .width = 50},
                        {.field = "conts", .caption = "Conts", .width = 7},
                        {.field = "conta", .caption = "Conta", .width = 25},
                        {.field = "jurnal", .caption = "Jurnal", .width = 10},
                        {.field = "da_nu_implicit", .caption = "Implicit"},
                        {.field = "da_nu_implicit_pos", .caption = "ImplicitPOS"},
                        {.field = "nr_zile_medie_an_default",
                         .caption = "NrZileMedieAnDefault",
                         .editor = CellEditor::list({"360", "365"})},
                        {.field = "zile_decalaj_dobinda_finala",
                         .caption = "ZileDecalajDobindaFinala",
                         .editor = CellEditor::list({"0", "1", "-1"})},
                        {.field = "tip_cont_banca", .caption = "TipContBanca", .width = 10},
                        {.field = "partener_dividende", .caption = "PartenerDividende", .width = 100},
                        {.field = "discontinued", .caption = "Inactiv", .editor = CellEditor::check()}},
            .inactiveFilter = true,
            .filter = FilterBox::Combo,
            .filterColumns = {"banca", "cont_banca"},
            .filterRow = true,
            .focusFilter = true,
            .exportButtons = true,
            .defaults = {{"eu_punct_lucru", NewValue::WorkPoint}},
            .lookups = {{.columns = {"banca"}, .picker = "TfrmBanca", .copy = {{"banca", "banca"}}},
                        {.columns = {"moneda"}, .picker = "TfrmMoneda", .copy = {{"moneda", "moneda"}}},
                        workPoint(true),
                        accountPair("conts", "conta"),
                        {.columns = {"jurnal"}, .picker = "TfrmJurnal", .copy = {{"jurnal", "jurnal"}}},
                        {.columns = {"tip_cont_banca"},
                         .picker = "TfrmTip_cont_banca",
                         .copy = {{"tip_cont_banca", "tip_cont_banca"}}},
                        {.columns = {"partener_dividende"},
                         .picker = "TfrmPartener",
                         .copy = {{"partener_dividende", "partener"}}}},
            .hooks = [] { return std::make_unique<EuBancaHooks>(); },
        },
        {
            .className = "TfrmCasa",
            .caption = "frmCasa",
            .dataset = "dsCasa",
            .sql = "select * from casa order by casa",
            .table = "casa",
            .columns = {{.field = "casa", .caption = "Casa", .width = 50},
                        {.field = "moneda", .caption = "Moneda", .width = 3},
                        {.field = "conts", .caption = "Conts", .width = 7},
                        {.field = "conta", .caption = "Conta", .width = 25},
                        {.field = "jurnal", .caption = "Jurnal", .width = 10},
                        {.field = "eu_punct_lucru", .caption = "EuPunctLucru", .width = 50},
                        kInactiv},
            .inactiveFilter = true,
            .defaults = {{"eu_punct_lucru", NewValue::WorkPoint}},
            .lookups = {{.columns = {"moneda"}, .picker = "TfrmMoneda", .copy = {{"moneda", "moneda"}}},
                        accountPair("conts", "conta"),
                        {.columns = {"jurnal"}, .picker = "TfrmJurnal", .copy = {{"jurnal", "jurnal"}}},
                        workPoint(true)},
        },
        {
            .className = "TfrmMagazie",
            .caption = "frmMagazie",
            .dataset = "dsMagazie",
            .sql = "select * from magazie  order by magazie",
            .table = "magazie",
            .columns = {{.field = "magazie", .caption = "Magazie", .width = 5},
                        {.field = "den_magazie", .caption = "DenumireMagazie", .width = 50},
                        {.field = "eu_punct_lucru", .caption = "EuPunctLucru", .width = 50},
                        {.field = "gestionar", .caption = "Gestionar", .width = 100},
                        {.field = "localit", .caption = "Localitate", .width = 30},
                        {.field = "adresa", .caption = "Adresa", .width = 50},
                        {.field = "tip_mag", .caption = "TipMagazie", .width = 15},
                        {.field = "jurnal", .caption = "Jurnal", .width = 10},
                        {.field = "data_blocare", .caption = "DataBlocare"},
                        {.field = "aq", .caption = "AQ"},
                        {.field = "operator_blocare", .caption = "OperatorBlocare", .width = 100},
                        {.field = "data_actiune", .caption = "DataActiune"},
                        {.field = "da_nu_pos", .caption = "POS"},
                        {.field = "da_nu_modif_pret_pos", .caption = "ModifPretPOS"},
                        {.field = "da_nu_cod_bare", .caption = "CodBare"},
                        {.field = "magazie_sup", .caption = "MagazieSup", .width = 5},
                        {.field = "data_licitatie", .caption = "DataLicitatie"},
                        {.field = "da_nu_magazie_rezervare", .caption = "MagazieRezervare"},
                        kInactiv},
            .inactiveFilter = true,
            .filterRow = true,
            .required = {"da_nu_magazie_rezervare"},
            .lookups = {workPoint(false),
                        operatorPick("gestionar"),
                        operatorPick("operator_blocare"),
                        {.columns = {"localit"}, .picker = "TfrmLocalitate", .copy = {{"localit", "localit"}}},
                        {.columns = {"tip_mag"}, .picker = "TfrmTip_mag", .copy = {{"tip_mag", "tip_mag"}}},
                        {.columns = {"jurnal"}, .picker = "TfrmJurnal", .copy = {{"jurnal", "jurnal"}}}},
        },
        {
            .className = "TfrmTip_mag",
            .caption = "frmTip_mag",
            .dataset = "dsTip_mag",
            .sql = "select * from tip_mag order by tip_mag",
            .table = "tip_mag",
            .columns = {{.field = "tip_mag", .caption = "TipMagazie", .width = 15}, kInactiv},
            .inactiveFilter = true,
        },
        {
            .className = "TfrmLoc",
            .caption = "frmLoc",
            .dataset = "dsLoc",
            .sql = "select * from loc order by loc",
            .table = "loc",
            .columns = {{.field = "loc", .caption = "Loc", .width = 25},
                        {.field = "eu_punct_lucru", .caption = "EuPunctLucru", .width = 50},
                        {.field = "loc_sup", .caption = "LocSuperior", .width = 25},
                        {.field = "loc_detalii", .caption = "LocDetalii", .width = 50},
                        {.field = "com_int", .caption = "ComInt", .width = 25},
                        {.field = "conts_gest", .caption = "ContsGest", .width = 7},
                        {.field = "conta_gest", .caption = "ContaGest", .width = 25},
                        {.field = "discontinued", .caption = "Inactiv", .editor = CellEditor::check()}},
            .inactiveFilter = true,
            .filterRow = true,
            .lookups = {workPoint(false),
                        {.columns = {"loc_sup"}, .picker = "TfrmLoc_sup", .copy = {{"loc_sup", "loc"}}},
                        {.columns = {"com_int"}, .picker = "TfrmCom_int", .copy = {{"com_int", "com_int"}}},
                        accountPair("conts_gest", "conta_gest")},
            .superior = {"loc_sup", "loc"},
        },
        {
            .className = "TfrmLoc_sup",
            .caption = "frmLoc_sup",
            .dataset = "dsLoc",
            .sql = "select * from loc order by loc",
            .table = "loc",
            .columns = {{.field = "loc", .caption = "Loc", .width = 25},
                        {.field = "conts_gest", .caption = "ContsGest", .width = 7},
                        {.field = "conta_gest", .caption = "ContaGest", .width = 25},
                        kInactiv},
            .inactiveFilter = true,
            .lookups = {accountPair("conts_gest", "conta_gest")},
            .superior = {"loc_sup", "loc"},
        },
        {
            .className = "TfrmLang",
            .caption = "frmLang",
            .dataset = "dsLang",
            .sql = "select * from lang order by lang",
            .table = "lang",
            .columns = {{.field = "lang", .width = 15}, {.field = "da_nu_traducere_articol"}},
        },
        {
            .className = "TfrmEmitenti",
            .caption = "frmEmitenti",
            .dataset = "dsEmitent",
            .sql = "select * from emitent order by emitent ;",
            .columns = {{.field = "emitent", .caption = "Emitent"},
                        {.field = "eu_punct_lucru", .caption = "EuPunctLucru"},
                        {.field = "proc_comisionar", .caption = "%Comisionar"},
                        {.field = "banca_eu_default", .caption = "BancaEuDefault"},
                        {.field = "cont_banca_eu_default", .caption = "ContBancaEuDefault"},
                        {.field = "casa", .caption = "Casa"},
                        {.field = "moneda", .caption = "Moneda"},
                        {.field = "magazie_sursa_default", .caption = "MagazieSursaDefault"},
                        {.field = "magazie_dest_default", .caption = "MagazieDestDefault"},
                        {.field = "com_int", .caption = "ComInt"},
                        {.field = "loc", .caption = "Loc"},
                        {.field = "ci_nume", .caption = "CI Nume"},
                        {.field = "ci_serie", .caption = "CI Serie"},
                        {.field = "ci_nr", .caption = "CI Nr"},
                        {.field = "ci_data_elib", .caption = "CI DataEliberarii"},
                        {.field = "ci_elib", .caption = "CI Eliberat"},
                        {.field = "cnp", .caption = "CNP"},
                        kInactiv,
                        {.field = "functie", .caption = "Functie"},
                        {.field = "da_nu_generare_op"}},
            .inactiveFilter = true,
            .filterRow = true,
            .guard = CloseGuard::None,
            .hooks = [] { return std::make_unique<EmitentiHooks>(); },
        },
        {
            .className = "TfrmEuCifraAfaceri",
            .caption = "frmEuCifraAfaceri",
            .dataset = "dsEuCifraAfaceri",
            .sql = "select * from eu_cifra_afaceri order by data_schimbare_plafon",
            .table = "eu_cifra_afaceri",
            .columns = {{.field = "data_schimbare_plafon"},
                        {.field = "da_nu_tva_la_incasare"},
                        {.field = "cifra_afaceri"}},
            .guard = CloseGuard::None,
            .translated = false,
            .okButton = false,
            .hooks = [] { return std::make_unique<CifraAfaceriHooks>(); },
        },
    };
}

}  // namespace kwr::masterdata
