#include "PartnerStatements.h"

#include "PartnerDetails.h"
#include "core/menu/WindowRegistry.h"
#include "core/report/GridReport.h"
#include "masterdata/MasterData.h"
#include "data/AdvisoryLock.h"
#include "data/Messages.h"
#include "data/grid/TypedNumber.h"
#include "platform/grid/KwrGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kwr::masterdata {

namespace {

const QString kSumFormat = QStringLiteral(",0.00;-,0.00");

}  // namespace

void fillAndRead(Connection& c, const QString& table, const std::function<void()>& fill, Dataset& read, int waitMs)
{
    Transaction t(c);
    if (!AdvisoryLock::lockForTransaction(c, AdvisoryKey::named(table), waitMs))
        throw Error(QStringLiteral("Tabela %1 este folosita acum de alt utilizator; incercati din nou peste putin "
                                   "timp.").arg(table));
    fill();
    read.requery();
    t.commit();
}

StatementWindow::StatementWindow(const QString& name, const QString& reportTitle, QWidget* parent)
    : KwrWindow(parent)
{
    setObjectName(name);
    setWindowTitle(reportTitle);
    auto* lay = new QVBoxLayout(this);
    topArea_ = new QWidget(this);
    lay->addWidget(topArea_);
    cxGrid1 = new KwrGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->applyStyleSheet(QStringLiteral("StandardKWR"));
    cxGrid1->setFilterRowVisible(true);
    cxGrid1->setGroupFootersVisible(true);
    cxGrid1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    report::hideEditButtons(*cxGrid1);
    lay->addWidget(cxGrid1, 1);
    buttons = new report::GridButtons(cxGrid1, reportTitle, report::OpenTexts::Audit, true,
                                      QStringLiteral("Ultimul fisier exportat:"), this);
    lay->addWidget(buttons);
    resize(1000, 560);
}

Dataset* StatementWindow::makeDataset(const QString& name, const QString& sql)
{
    auto* ds = new Dataset(connectionFor(Db::Company), sql, this);
    ds->setObjectName(name);
    ds->setReadOnly(true);
    cxGrid1->setDataset(ds);
    return ds;
}

void StatementWindow::sum(const QStringList& fields)
{
    QList<SummaryItem> items;
    for (const QString& f : fields)
        items << SummaryItem{f, SummaryKind::Sum, kSumFormat};
    cxGrid1->setFooterSummaries(items);
    cxGrid1->setGroupSummaries(items);
}

// ---- open balances

TfrmRestIncPlCrt::TfrmRestIncPlCrt(QWidget* parent)
    : StatementWindow(QStringLiteral("TfrmRestIncPlCrt"), QStringLiteral("frmRestIncPlCrt"), parent)
{
    // the reference currency and rate are this reading's own, never a
    // setting shared with other users
    dsView_doc_com_rest_curent = makeDataset(QStringLiteral("dsView_doc_com_rest_curent"), QStringLiteral(R"(
with referinta as (select cast(:pmoneda_raportare as varchar(3)) as moneda_raportare,
                          cast(:pcurs_raportare as double precision) as curs_raportare)
select view_doc_com_rest_curent_cu_previz.*,
       doc.da_nu_tva_la_incasare, doc.data_emitere, doc.obs_txt,
       com_int.com_int_sup,
       extract(year from partener.data_ins) as an_ins_partener,
       cast(view_doc_com_rest_curent_cu_previz.val_mon * view_doc_com_rest_curent_cu_previz.curs as numeric(18,2)) as val_mon_lei,
       cast(view_doc_com_rest_curent_cu_previz.val_mon_inc * view_doc_com_rest_curent_cu_previz.curs as numeric(18,2)) as val_mon_inc_lei,
       cast(view_doc_com_rest_curent_cu_previz.val_mon_pl * view_doc_com_rest_curent_cu_previz.curs as numeric(18,2)) as val_mon_pl_lei,
       cast(view_doc_com_rest_curent_cu_previz.rest_mon_com * view_doc_com_rest_curent_cu_previz.curs as numeric(18,2)) as rest_mon_com_lei,
       cast(view_doc_com_rest_curent_cu_previz.rest_mon_com * view_doc_com_rest_curent_cu_previz.curs_reevaluare as numeric(18,2)) as rest_mon_com_reev_lei,
       referinta.moneda_raportare, referinta.curs_raportare,
       cast(view_doc_com_rest_curent_cu_previz.rest_mon_com * view_doc_com_rest_curent_cu_previz.curs_reevaluare
            / referinta.curs_raportare as numeric(18,2)) as rest_mon_com_mon_raportare,
       cast(date_part('year',view_doc_com_rest_curent_cu_previz.data_doc) || ' - ' ||
            date_part('month',view_doc_com_rest_curent_cu_previz.data_doc) as varchar(10)) as luna
  from view_doc_com_rest_curent_cu_previz
  join referinta on true
  left join com_int on com_int.com_int = view_doc_com_rest_curent_cu_previz.com_int
  left join partener on partener.partener = view_doc_com_rest_curent_cu_previz.partener
  left join doc on doc.data_doc = view_doc_com_rest_curent_cu_previz.data_doc
               and doc.tip_doc = view_doc_com_rest_curent_cu_previz.tip_doc
               and doc.nr_doc = view_doc_com_rest_curent_cu_previz.nr_doc
 where view_doc_com_rest_curent_cu_previz.partener = :ppartener
 order by view_doc_com_rest_curent_cu_previz.data_doc, view_doc_com_rest_curent_cu_previz.tip_doc,
          view_doc_com_rest_curent_cu_previz.nr_doc)"));
    QList<ColumnSpec> columns;
    for (const char* f :
         {"partener", "conts_doc", "conta_doc", "data_doc", "data_emitere", "tip_doc", "nr_doc", "urm_incasare",
          "urm_plata", "val_mon", "rest_mon_com", "da_nu_tva_la_incasare", "moneda", "curs", "partener_punct_lucru",
          "data_scadenta", "val_creditare_client", "val_creditare_furnizor", "gr_doc", "gr_partener", "emitent",
          "an_doc", "luna_doc", "val_mon_lei", "val_mon_inc_lei", "val_mon_pl_lei", "rest_mon_com_lei",
          "curs_reevaluare", "rest_mon_com_reev_lei", "moneda_raportare", "curs_raportare",
          "rest_mon_com_mon_raportare", "an_ins_partener", "obs_txt"})
        columns << ColumnSpec{.field = QString::fromLatin1(f)};
    for (const char* f : {"val_mon_inc", "val_mon_inc_previz", "val_mon_pl", "val_mon_pl_previz",
                          "val_mon_dimin_negru", "val_mon_dimin_rosu", "localit", "judet", "zona", "localit_pl",
                          "judet_pl", "zona_pl", "comisionar", "eu_punct_lucru", "loc", "com_int", "com_int_sup",
                          "luna", "tip_dealer", "data_doc_baza", "tip_doc_baza", "nr_doc_baza"})
        columns << ColumnSpec{.field = QString::fromLatin1(f), .visible = false};
    cxGrid1->setColumns(columns);
    cxGrid1->setUndefinedColumnsHidden(true);
    sum({"val_mon", "val_mon_dimin_negru", "val_mon_dimin_rosu", "val_mon_inc", "val_mon_inc_previz", "val_mon_pl",
         "val_mon_pl_previz", "rest_mon_com", "val_creditare_client", "val_creditare_furnizor",
         "rest_mon_com_reev_lei", "rest_mon_com_mon_raportare"});

    auto* top = new QHBoxLayout(topArea_);
    top->addWidget(new QLabel(QStringLiteral("MonedaReferinta"), topArea_));
    edtMonedaReferinta = new QLineEdit(topArea_);
    edtMonedaReferinta->setObjectName(QStringLiteral("edtMonedaReferinta"));
    edtMonedaReferinta->setMaxLength(3);
    top->addWidget(edtMonedaReferinta);
    btnMoneda = new QPushButton(QStringLiteral("..."), topArea_);
    btnMoneda->setObjectName(QStringLiteral("btnMoneda"));
    top->addWidget(btnMoneda);
    top->addWidget(new QLabel(QStringLiteral("CursReferinta"), topArea_));
    edtCursReferinta = new QLineEdit(topArea_);
    edtCursReferinta->setObjectName(QStringLiteral("edtCursReferinta"));
    top->addWidget(edtCursReferinta);
    btnCauta = new QPushButton(QStringLiteral("Cauta"), topArea_);
    btnCauta->setObjectName(QStringLiteral("btnCauta"));
    top->addWidget(btnCauta);
    top->addWidget(new QLabel(
        QStringLiteral("Apasati butonul Cauta dupa ce setati moneda si cursul  de referinta dorite pentru reevaluare"),
        topArea_), 1);
    connect(btnMoneda, &QPushButton::clicked, this, [this] {
        guarded([this] {
            if (const auto chosen = WindowRegistry::instance().pick(QStringLiteral("TfrmMoneda")))
                edtMonedaReferinta->setText(chosen->value(QStringLiteral("moneda")).toString());
        });
    });
    connect(btnCauta, &QPushButton::clicked, this, [this] { guarded([this] { btnCautaClick(); }); });
}

void TfrmRestIncPlCrt::read(const QString& partener, const QString& moneda, double curs)
{
    WaitCursor wait;
    Dataset* ds = dsView_doc_com_rest_curent;
    ds->setParam(QStringLiteral("ppartener"), partener);
    ds->setParam(QStringLiteral("pmoneda_raportare"), moneda);
    ds->setParam(QStringLiteral("pcurs_raportare"), curs);
    ds->close();
    ds->open();
}

void TfrmRestIncPlCrt::prepare(const QString& partener)
{
    read(partener, QStringLiteral("Lei"), 1.0);
}

void TfrmRestIncPlCrt::FormShow()
{
    edtMonedaReferinta->setText(QStringLiteral("Lei"));
    edtCursReferinta->setText(QStringLiteral("1"));
}

void TfrmRestIncPlCrt::btnCautaClick()
{
    const QString moneda = edtMonedaReferinta->text().trimmed();
    if (moneda.isEmpty()) {
        showMessage(QStringLiteral("Completati moneda de referinta !"));
        return;
    }
    const QString text = edtCursReferinta->text().trimmed();
    const double curs = typedNumber(text, QStringLiteral("CursReferinta")).toDouble();
    if (curs <= 0) {
        showMessage(QStringLiteral("Completati cursul de referinta pozitiv !"));
        return;
    }
    read(dsView_doc_com_rest_curent->param(QStringLiteral("ppartener")).toString(), moneda, curs);
}

// ---- account statement

TfrmFisaClientS::TfrmFisaClientS(QWidget* parent)
    : StatementWindow(QStringLiteral("TfrmFisaClientS"), QStringLiteral("frmFisaClientS"), parent)
{
    topArea_->hide();
    dsFisaClient = makeDataset(QStringLiteral("dsFisaClient"),
                               QStringLiteral("select * from fisa_client order by rand"));
    cxGrid1->setColumns({{.field = "data_doc"},
                         {.field = "tip_doc"},
                         {.field = "nr_doc"},
                         {.field = "val_mon"},
                         {.field = "data_inc"},
                         {.field = "tip_doc_inc"},
                         {.field = "nr_doc_inc"},
                         {.field = "val_mon_inc"},
                         {.field = "data_sort"},
                         {.field = "sold"},
                         {.field = "sort_doc"},
                         {.field = "rand"}});
    sum({"val_mon", "val_mon_inc"});
}

void TfrmFisaClientS::prepare(const QString& partener)
{
    WaitCursor wait;
    Connection& c = *dsFisaClient->connection();
    fillAndRead(
        c, QStringLiteral("fisa_client"),
        [&] { c.exec(QStringLiteral("SELECT o_fisa_client(:ppartener)"), {{"ppartener", partener}}); },
        *dsFisaClient);
}

// ---- articles

TfrmProduseVandute::TfrmProduseVandute(QWidget* parent)
    : StatementWindow(QStringLiteral("TfrmProduseVandute"), QStringLiteral("frmProduseVandute"), parent)
{
    topArea_->hide();
    dsview_uj_fisamag = makeDataset(QStringLiteral("dsview_uj_fisamag"), QStringLiteral(
        "select view_uj_fisamag.* from view_uj_fisamag join articol on view_uj_fisamag.articol = articol.articol "
        "where partener = :ppartener and da_nu_stocabil order by articol,data_doc,tip_doc,nr_doc"));
    cxGrid1->setColumns({{.field = "articol", .width = 40},
                         {.field = "cod_art"},
                         {.field = "cant_livrat", .caption = "livrat"},
                         {.field = "cant_vandut", .caption = "vandut"},
                         {.field = "cant_e_retur", .caption = "retur_e"},
                         {.field = "cant_pe_traseu", .caption = "pe_traseu"},
                         {.field = "pret_vanz_lei", .caption = "pret"},
                         {.field = "proc_discont_emitent", .caption = "rabat", .format = "#,##0;-#,##0;'0'"},
                         {.field = "data_doc"},
                         {.field = "tip_doc"},
                         {.field = "nr_doc"},
                         {.field = "producator"},
                         {.field = "an_aparitie_carte"},
                         {.field = "isbn_carte"},
                         {.field = "proc_tva"},
                         {.field = "partener_punct_lucru"},
                         {.field = "tip"},
                         {.field = "tip_doc_fel"},
                         {.field = "gr_doc"},
                         {.field = "magazie"}});
    cxGrid1->setUndefinedColumnsHidden(true);
    sum({"cant_e_retur", "cant_livrat", "cant_vandut", "cant_pe_traseu"});
}

void TfrmProduseVandute::prepare(const QString& partener)
{
    WaitCursor wait;
    dsview_uj_fisamag->setParam(QStringLiteral("ppartener"), partener);
    dsview_uj_fisamag->close();
    dsview_uj_fisamag->open();
}

void openPartnerStatement(const QString& className, const QString& partener, QWidget* parent)
{
    auto* w = dynamic_cast<StatementWindow*>(WindowRegistry::instance().window(className));
    if (!w)
        throw Error(QStringLiteral("Fereastra %1 nu exista.").arg(className));
    if (partener.isEmpty())
        throw Error(QStringLiteral("Alegeti intai un partener din lista."));
    w->prepare(partener);
    showOver(w, parent);
    w->exec();
}

}  // namespace kwr::masterdata
