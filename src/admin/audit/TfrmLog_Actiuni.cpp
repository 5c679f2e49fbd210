#include "TfrmLog_Actiuni.h"

#include "core/report/GridReport.h"
#include "core/TdmKWR.h"
#include "core/RunTime.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "platform/Seams.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kwr::admin {

// the end date's rows up to midnight of the next day belong to the period
const char* const TfrmLog_Actiuni::kSql =
    "select * from vantor_log_apl where cand >= :pDataIncep and cand < :pDataSf";

TfrmLog_Actiuni::TfrmLog_Actiuni(QWidget* parent) : KwrWindow(parent)
{
    setObjectName("frmLog_Actiuni");
    setWindowTitle(QStringLiteral("Vantor"));
    cxButton1 = new QPushButton(QStringLiteral("Cauta"));
    const report::PeriodBox period = report::makePeriodBox(this, cxButton1);
    DataIncep = period.start;
    DataSf = period.end;

    cxGrid1 = new KwrGrid(this);
    cxGrid1->setObjectName("cxGrid1");
    cxGrid1->applyStyleSheet(QStringLiteral("GridTableViewStyleSheetDevExpress"));
    cxGrid1->setColumnOrder({"cand", "utiliz", "aplic", "actiune", "utiliz_editat", "descriere_actiune",
                             "inf_aditionale_actiune"});
    report::hideEditButtons(*cxGrid1);
    buttons = new report::GridButtons(cxGrid1, objectName(), report::OpenTexts::Audit, true,
                                     QStringLiteral("Ultimul Fisier Exportat:"), this);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(period.box);
    lay->addWidget(cxGrid1, 1);
    lay->addWidget(buttons);
    resize(1000, 600);

    connect(cxButton1, &QPushButton::clicked, this, [this] { guarded([this] { cxButton1Click(); }); });
}

void TfrmLog_Actiuni::FormClose() { report::closeLazy(*cxGrid1); }

void TfrmLog_Actiuni::FormShow()
{
    const QDate today = kwr::clock().now().date();
    DataIncep->setDate(QDate(today.year(), today.month(), 1));
    DataSf->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
}

void TfrmLog_Actiuni::cxButton1Click()
{
    report::runLazy(*cxGrid1, *dmKWR->pgConn, kSql,
                   {{"pDataIncep", DataIncep->date()},
                    {"pDataSf", report::periodEndExclusive(DataSf->date())}},
                   {{"cand", Qt::AscendingOrder}});
}

}  // namespace kwr::admin
