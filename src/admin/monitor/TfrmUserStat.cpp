#include "TfrmUserStat.h"

#include "core/report/GridReport.h"
#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "platform/Seams.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace kwr::admin {

QString TfrmUserStat::statSql()
{
    // The period is bound, not written into the shared data_list row that
    // other users' reports read.
    const QStringList branches = {
        "select d.emitent,d.data_doc as data,cast(d.tip_doc as varchar(20)) as actiune,cast(d.nr_poz as "
        "integer),cast(d.nr as integer),procedura_import from ( select emitent,data_doc,tip_doc,sum(nr_poz_doc) "
        "as nr_poz, count(*) as nr,procedura_import from (select emitent,doc_poz.ultima_modif_data as "
        "data_doc,doc_poz.tip_doc,doc_poz.nr_doc,count(*) as nr_poz_doc ,procedura_import from doc_poz join doc "
        "on doc_poz.data_doc=doc.data_doc and doc_poz.tip_doc=doc.tip_doc and doc_poz.nr_doc=doc.nr_doc where "
        "doc.data_doc >= :data_incep and doc.data_doc < :data_sf_next group by "
        "emitent,doc_poz.ultima_modif_data,doc_poz.tip_doc,doc_poz.nr_doc ,procedura_import order by "
        "emitent,tip_doc) as p group by emitent,data_doc,tip_doc,procedura_import order by emitent,tip_doc ) as d",

        "select emitent,ultima_modif_data as data,cast(tip_doc as varchar(20)) as actiune,cast(0 as integer) as "
        "nr_poz,cast(1 as integer) as nr,procedura_import from doc where tip_doc in (select tip_doc from tip_doc "
        "where clasa='Financiar') and doc.data_doc >= :data_incep and doc.data_doc < :data_sf_next",

        "select d.emitent,d.data_doc as data,cast(d.tip_doc as varchar(20)) as actiune,cast(d.nr_poz as "
        "integer),cast(d.nr as integer),procedura_import from ( select emitent,data_doc,tip_doc,sum(nr_poz_doc) "
        "as nr_poz, count(*) as nr,procedura_import from (select "
        "emitent,doc_contare.data_doc,doc_contare.tip_doc,doc_contare.nr_doc,count(*) as nr_poz_doc , "
        "procedura_import from doc_contare join doc on doc_contare.data_doc=doc.data_doc and "
        "doc_contare.tip_doc=doc.tip_doc and doc_contare.nr_doc=doc.nr_doc where doc.data_doc >= :data_incep "
        "and doc.data_doc < :data_sf_next group by "
        "emitent,doc_contare.data_doc,doc_contare.tip_doc,doc_contare.nr_doc,procedura_import order by "
        "emitent,tip_doc) as p group by emitent,data_doc,tip_doc, procedura_import order by emitent,tip_doc ) as d",

        // data_slv is the moment of each save: counted per day, one row per user and day
        "select operator as emitent,cast(data_slv as date) as data,cast('Salvare Date' as varchar(20)) as "
        "actiune,cast(count(*)as integer) as nr_poz,cast(count(*) as integer) as nr,null as procedura_import "
        "from slv group by operator,cast(data_slv as date)",

        "select emitent,data_timp_crt as data, cast('Adaugare Produs' as varchar(20)) as actiune,cast(count(*) "
        "as integer) as nr_poz,cast(count(*) as integer) as nr ,null as procedura_import from produs group by "
        "emitent,data_timp_crt",

        "select emitent,data_lansare as data,cast('Plan Lans-Prod' as varchar(20)) as actiune,cast(count(*) as "
        "integer) as nr_poz,cast(count(*) as integer) as nr ,null as procedura_import from lans_prod group by "
        "emitent,data_lansare",

        "select emitent,data_lansare as data,cast('Plan Lansare' as varchar(20)) as actiune,cast(count(*) as "
        "integer) as nr_poz,cast(count(*) as integer) as nr ,null as procedura_import from lans_prod group by "
        "emitent, data_lansare",

        "select emitent,data_ins as data,cast('Em Card Fid' as varchar(20)) as actiune,cast(count(*) as "
        "integer) as nr_poz,cast(count(*) as integer) as nr ,null as procedura_import from card_fidelitate "
        "group by emitent, data_ins",

        "select emitent,data_actiune as data ,cast(actiune as varchar(20)) as actiune ,cast(count(*) as integer) "
        "as nr_poz,cast(count(*) as integer) as nr ,null as procedura_import from actiuni_baza_date group by "
        "emitent,actiune,data_actiune",
    };
    return "select a.* from( " + branches.join(" union all ")
        + " ) as a where data >= :data_incep and data < :data_sf_next order by emitent,data,actiune ;";
}

TfrmUserStat::TfrmUserStat(QWidget* parent) : KwrWindow(parent)
{
    setObjectName("frmUserStat");
    setWindowTitle(QStringLiteral("Statistici Useri"));
    dsUserStat = new Dataset(dmKWR->pgConn, statSql(), this);
    dsUserStat->setObjectName("dsUserStat");
    dsUserStat->setReadOnly(true);

    Image1 = report::searchImage(this);
    const report::PeriodBox period = report::makePeriodBox(this, Image1);
    DataIncep = period.start;
    DataSf = period.end;
    const QDate today = kwr::clock().now().date();
    DataIncep->setDate(today.addMonths(-1));
    DataSf->setDate(today);

    cxGrid1 = new KwrGrid(this);
    cxGrid1->setObjectName("cxGrid1");
    cxGrid1->setDataset(dsUserStat);
    const ColumnSummary sum{SummaryKind::Sum, kSumFormat};
    cxGrid1->setColumns({{.field = "emitent", .visible = false},
                         {.field = "actiune"},
                         {.field = "data"},
                         {.field = "nr", .summary = sum},
                         {.field = "nr_poz", .summary = sum},
                         {.field = "procedura_import"}});
    cxGrid1->setGrouping({"emitent"});
    cxGrid1->setGroupFootersVisible(true);  // each group's sums under their columns
    cxGrid1->setGroupSummaries({{"nr", SummaryKind::Sum, kSumFormat}, {"nr_poz", SummaryKind::Sum, kSumFormat}});
    report::hideEditButtons(*cxGrid1);

    buttons = new report::GridButtons(cxGrid1, objectName(), report::OpenTexts::Statistics, false,
                                     QStringLiteral("Ultimul fisier exportat:"), this);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(period.box);
    lay->addWidget(cxGrid1, 1);
    lay->addWidget(buttons);
    resize(900, 600);
}

bool TfrmUserStat::eventFilter(QObject* o, QEvent* e)
{
    if (o == Image1 && e->type() == QEvent::MouseButtonRelease) {
        Image1Click();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void TfrmUserStat::Image1Click()
{
    WaitCursor wait;
    repaint();
    guarded([this] {
        dsUserStat->close();
        dsUserStat->setParam("data_incep", DataIncep->date());
        dsUserStat->setParam("data_sf_next", report::periodEndExclusive(DataSf->date()));
        dsUserStat->open();
    });
}

QList<TfrmUserStat::GroupSum> TfrmUserStat::groupSums() const
{
    QList<GroupSum> out;
    GridModel* m = cxGrid1->model();
    if (!m)
        return out;
    auto* cm = cxGrid1->clientModel();
    const int who = m->fieldNames().indexOf("emitent");
    for (int r = 0; cm && r < m->rowCount(); ++r) {
        const QModelIndex g = m->index(r, 0);
        if (m->groupLevel(g) != 0 || m->rowCount(g) == 0)
            continue;
        GroupSum s{m->rowValues(m->index(0, 0, g)).value(who).toString()};
        s.nr = cm->groupSummaryValue(g, 0).toLongLong();
        s.nr_poz = cm->groupSummaryValue(g, 1).toLongLong();
        out << s;
    }
    out << GroupSum{QString(), m->footerValue(0).toLongLong(), m->footerValue(1).toLongLong()};
    return out;
}

}  // namespace kwr::admin
