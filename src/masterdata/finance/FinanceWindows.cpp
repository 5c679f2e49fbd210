// Central banks and banks, analytic accounts, journals, bank-account types,
// article accounting groups and the expense and revenue groups.

#include "masterdata/MasterWindow.h"
#include "masterdata/Members.h"
#include "platform/grid/KwrGrid.h"

#include <QAction>
#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace kwr::masterdata {

namespace {

// The account picker: typing filters at once, F2 anywhere chooses.
class ContaHooks : public Hooks {
public:
    void created(MasterWindow& w) override
    {
        auto* f2 = new QAction(&w);
        f2->setObjectName(QStringLiteral("F2"));
        f2->setShortcut(QKeySequence(Qt::Key_F2));
        f2->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(f2, &QAction::triggered, &w, [&w] { w.accept(); });
        w.addAction(f2);
    }

    void shown(MasterWindow& w) override
    {
        const QStringList visible = w.cxGrid1->visibleColumns();
        if (auto* first = visible.isEmpty() ? nullptr
                                            : w.cxGrid1->findChild<QLineEdit*>(QStringLiteral("filter_") + visible.first()))
            first->setFocus();
        else
            w.cxGrid1->view()->setFocus();
    }
};

// The partial account picker's search group: "Cont" and a text box on the
// synthetic account, built but never shown.
class ContaPartHooks : public Hooks {
public:
    void created(MasterWindow& w) override
    {
        auto* label = new QLabel(QStringLiteral("Cont"), w.cxGroupBox1);
        label->setObjectName(QStringLiteral("Label1"));
        static_cast<QBoxLayout*>(w.cxGroupBox1->layout())->insertWidget(0, label);
        w.cxGroupBox1->hide();
    }
};

Lookup accountPair(const QString& conts, const QString& conta)
{
    return {.columns = {conts}, .picker = "TfrmConta", .copy = {{conts, "conts"}, {conta, "conta"}}};
}

}  // namespace

QList<Definition> financeMembers()
{
    return {
        {
            .className = "TfrmBanca_centrala",
            .caption = "frmBancaCentrala",
            .dataset = "dsBanca_centrala",
            .sql = "select * from banca_centrala order by banca_centrala ;",
            .table = "banca_centrala",
            .columns = {{.field = "banca_centrala", .caption = "BancaCentrala", .width = 100},
                        {.field = "conta_banca_centrala", .caption = "ContaBancaCentrala", .width = 5},
                        {.field = "format_export_op", .caption = "FormatExportOP", .width = 10}},
            .filterRow = true,
            .translated = false,
        },
        {
            .className = "TfrmBanca",
            .caption = "frmBanca",
            .dataset = "dsBanca",
            .sql = "select * from banca order by banca",
            .table = "banca",
            .columns = {{.field = "banca", .caption = "Banca", .width = 100},
                        {.field = "da_nu_trezorerie", .caption = "Trezorerie"},
                        {.field = "banca_centrala", .caption = "BancaCentrala", .width = 100},
                        {.field = "localit", .caption = "Localit", .width = 30},
                        {.field = "swift", .caption = "SWIFT"},
                        {.field = "cod_bic", .caption = "CodBIC", .width = 11},
                        {.field = "cod_bnr", .caption = "CodBNR", .width = 10},
                        kInactiv},
            .inactiveFilter = true,
            .filter = FilterBox::Fixed,
            .filterColumns = {"banca"},
            .filterCaption = " Caut Banca ",
            .filterRow = true,
            .focusFilter = true,
            .required = {"da_nu_trezorerie"},
            .lookups = {{.columns = {"banca_centrala"},
                         .picker = "TfrmBanca_centrala",
                         .copy = {{"banca_centrala", "banca_centrala"}}},
                        {.columns = {"localit"}, .picker = "TfrmLocalitate", .copy = {{"localit", "localit"}}}},
        },
        {
            .className = "TfrmConta",
            .caption = "Conturi Analitice",
            .dataset = "dsConta",
            .sql = "select * from conta order by conts, conta",
            .columns = {{.field = "conts", .caption = "Conts", .width = 7},
                        {.field = "conta", .caption = "Conta", .width = 25},
                        {.field = "moneda", .caption = "Moneda", .width = 3},
                        {.field = "den_conta", .caption = "DenumireConta", .width = 100},
                        {.field = "gr_chelt_ven_postc", .caption = "GrCheltVenPostc", .width = 25},
                        {.field = "proc_deductibilitate", .caption = "%Ded"},
                        kInactiv},
            .inactiveFilter = true,
            .filterRow = true,
            .hooks = [] { return std::make_unique<ContaHooks>(); },
        },
        {
            .className = "TfrmConta_part",
            .caption = "frmConta_part",
            .dataset = "dsConta",
            .sql = "select * from conta where conts like :conts and (moneda = :moneda or moneda = 'Lei') "
                   "order by conts, conta ;",
            .params = {{"conts", "%"}, {"moneda", "Lei"}},
            .columns = {{.field = "conts", .caption = "Cont Sintetic", .width = 7},
                        {.field = "conta", .caption = "Cont Analitic", .width = 25},
                        {.field = "moneda", .caption = "Moneda", .width = 3},
                        {.field = "den_conta", .caption = "Denumire Cont Analitic", .width = 100},
                        kInactiv},
            .filter = FilterBox::Fixed,
            .filterColumns = {"conts"},
            .filterCaption = " Cauta ",
            .filterRow = true,
            .guard = CloseGuard::None,
            .hooks = [] { return std::make_unique<ContaPartHooks>(); },
        },
        {
            .className = "TfrmJurnal",
            .caption = "Jurnal",
            .dataset = "dsJurnal",
            .sql = "select * from jurnal order by jurnal",
            .table = "jurnal",
            .columns = {{.field = "jurnal", .caption = "Jurnal", .width = 10},
                        {.field = "den_jurnal", .caption = "Denumire Jurnal", .width = 50},
                        kInactiv},
            .inactiveFilter = true,
        },
        {
            .className = "TfrmTip_cont_banca",
            .caption = "frmTip_cont_banca",
            .dataset = "dsTip_cont_banca",
            .sql = "select * from tip_cont_banca",
            .table = "tip_cont_banca",
            .columns = {{.field = "tip_cont_banca", .caption = "TipContBanca", .width = 10}, kInactiv},
            .inactiveFilter = true,
            .guard = CloseGuard::None,
        },
        {
            .className = "TfrmGr_art_contare",
            .caption = "frmGr_art_contare",
            .dataset = "dsGr_art_contare",
            .sql = "select * from  gr_art_contare order by  gr_art_contare",
            .table = "gr_art_contare",
            .columns = {{.field = "gr_art_contare", .caption = "GrupaArticolContare", .width = 30},
                        {.field = "conts_cump", .width = 7},
                        {.field = "conta_cump", .width = 25},
                        {.field = "conts_chelt", .width = 7},
                        {.field = "conta_chelt", .width = 25},
                        {.field = "conts_vanz", .width = 7},
                        {.field = "conta_vanz", .width = 25},
                        {.field = "da_nu_stocabil"},
                        {.field = "da_nu_produs"}},
            .lookups = {accountPair("conts_cump", "conta_cump"), accountPair("conts_chelt", "conta_chelt"),
                        accountPair("conts_vanz", "conta_vanz")},
        },
        {
            .className = "TfrmGr_Chelt_Ven_Postc",
            .caption = "frmGr_Chelt_Ven_Postc",
            .dataset = "dsGr_Chelt_Ven_Postc",
            .sql = "select * from gr_chelt_ven_postc  order by gr_chelt_ven_postc",
            .table = "gr_chelt_ven_postc",
            .columns = {{.field = "gr_chelt_ven_postc", .caption = "GrupaCheltVenpPostc", .width = 25},
                        {.field = "gr_chelt_ven_postc_sup", .caption = "GrupaCheltVenpPostcSup", .width = 25},
                        {.field = "da_nu_chelt_postc", .caption = "CheltPostc"},
                        {.field = "activitate", .caption = "Activitate", .width = 50},
                        {.field = "proc_deductibilitate", .caption = "%Ded"},
                        {.field = "detalii_gr_chelt_ven_postc", .width = 100},
                        {.field = "ordonare", .caption = "Ordonare"},
                        kInactiv},
            .inactiveFilter = true,
            .filter = FilterBox::Combo,
            .filterColumns = {"gr_chelt_ven_postc", "gr_chelt_ven_postc_sup"},
            .filterRow = true,
            .focusFilter = true,
            .lookups = {{.columns = {"gr_chelt_ven_postc_sup"},
                         .picker = "TfrmGr_Chelt_Ven_Postc_Sup",
                         .copy = {{"gr_chelt_ven_postc_sup", "gr_chelt_ven_postc"}}}},
            .superior = {"gr_chelt_ven_postc_sup", "gr_chelt_ven_postc"},
        },
        {
            .className = "TfrmGr_Chelt_Ven_Postc_Sup",
            .caption = "frmGr_Chelt_Ven_Postc_Sup",
            .dataset = "dsGr_Chelt_Ven_Postc",
            .sql = "select * from gr_chelt_ven_postc order by gr_chelt_ven_postc",
            .table = "gr_chelt_ven_postc",
            .columns = {{.field = "gr_chelt_ven_postc", .caption = "GrupaCheltuiala/Venit", .width = 25},
                        {.field = "da_nu_chelt_postc", .caption = "DaNuCheltPostc"},
                        {.field = "gr_chelt_ven_postc_sup", .width = 25},
                        kInactiv},
            .inactiveFilter = true,
            .superior = {"gr_chelt_ven_postc_sup", "gr_chelt_ven_postc"},
        },
    };
}

}  // namespace kwr::masterdata
