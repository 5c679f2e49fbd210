#include "TfrmAnalizaModificari.h"

#include "core/report/GridReport.h"
#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "core/gridstyle/TfrmGridStyle.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "platform/Seams.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kwr::admin {

const char* const TfrmAnalizaModificari::kSql =
    "select * from ( select doc_poz.data_doc,doc_poz.tip_doc,doc_poz.nr_doc,doc_poz.scv,cast(articol as "
    "varchar(200)),cant,pret, conts,conta,conts_venit,conta_venit, "
    "doc_poz.com_int,doc_poz.loc,lot,doc_poz.activitate,doc_poz.ultima_modif_data,doc_poz.ultima_modif_emitent, "
    "doc.partener,doc.emitent,doc.data_crono from doc_poz left join doc on doc.data_doc = doc_poz.data_doc and "
    "doc.tip_doc = doc_poz.tip_doc and doc.nr_doc = doc_poz.nr_doc union all select "
    "data_doc,doc.tip_doc,doc.nr_doc,doc.scv,cast(reprezentind as varchar(200)) as articol,0 as cant,0 as pret, "
    "conts_doc as conts,conta_doc as conta,cast(null as varchar(7)) as conts_venit,cast(null as varchar(25)) as "
    "conta_venit, com_int,loc,cast(null as varchar(20)) as lot,activitate,ultima_modif_data,ultima_modif_emitent, "
    "doc.partener,doc.emitent,doc.data_crono from doc left join tip_doc on doc.tip_doc=tip_doc.tip_doc where "
    "tip_doc.incasare_b or tip_doc.incasare_c or tip_doc.plata_b or tip_doc.plata_c ) as a where data_doc "
    "between :data_incep and :data_sf and ultima_modif_data is not null";

namespace {

const QStringList kColumns = {"ultima_modif_data", "ultima_modif_emitent", "data_doc", "tip_doc", "nr_doc",
                              "scv", "articol", "pret", "conts", "conta", "conts_venit", "conta_venit",
                              "com_int", "loc", "lot", "activitate", "partener", "emitent", "data_crono",
                              "cant"};

}  // namespace

TfrmAnalizaModificari::TfrmAnalizaModificari(QWidget* parent) : KwrWindow(parent)
{
    setObjectName("frmAnalizaModificari");
    setWindowTitle(QStringLiteral("Analiza Modificari in Baza de Date"));

    Image1 = report::searchImage(this);
    const report::PeriodBox period = report::makePeriodBox(this, Image1);
    DataIncep = period.start;
    DataSf = period.end;

    cxGrid1 = new KwrGrid(this);
    cxGrid1->setObjectName("cxGrid1");
    const QHash<QString, QString> captions = {{"ultima_modif_data", "data_modif"},
                                              {"ultima_modif_emitent", "emitent_modif"}};
    QList<ColumnSpec> columns;
    for (const QString& f : kColumns)
        columns << ColumnSpec{.field = f, .caption = captions.value(f)};
    cxGrid1->setColumns(columns);
    report::hideEditButtons(*cxGrid1);
    cxGrid1->setLayoutKey(gridName());

    btnGridStyle = new QPushButton(QStringLiteral("Salvare / Restaurare mod prezentare grid"), this);
    connect(btnGridStyle, &QPushButton::clicked, this, [this] { GridStyleClick(); });
    buttons = new report::GridButtons(cxGrid1, objectName(), report::OpenTexts::Audit, true,
                                     QStringLiteral("Ultimul Fisier Exportat:"), this);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(period.box);
    lay->addWidget(cxGrid1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnGridStyle);
    bottom->addWidget(buttons, 1);
    lay->addLayout(bottom);
    resize(1100, 650);
}

bool TfrmAnalizaModificari::eventFilter(QObject* o, QEvent* e)
{
    if (o == Image1 && e->type() == QEvent::MouseButtonRelease) {
        guarded([this] { Image1Click(); });
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void TfrmAnalizaModificari::FormShow()
{
    const QDate today = kwr::clock().now().date();
    DataIncep->setDate(QDate(today.year(), 1, 1));
    DataSf->setDate(today);
}

void TfrmAnalizaModificari::FormClose() { report::closeLazy(*cxGrid1); }

void TfrmAnalizaModificari::Image1Click()
{
    // data_doc is a date: the end date's documents are inside the period
    report::runLazy(*cxGrid1, *dmKWR->pgConn, kSql,
                   {{"data_incep", DataIncep->date()}, {"data_sf", DataSf->date()}},
                   {{"tip_doc", Qt::AscendingOrder}, {"data_doc", Qt::AscendingOrder},
                    {"nr_doc", Qt::AscendingOrder}});
}

void TfrmAnalizaModificari::GridStyleClick()
{
    TfrmGridStyle::showFor(cxGrid1, gridName());
}

}  // namespace kwr::admin
