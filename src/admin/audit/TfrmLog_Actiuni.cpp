#include "TfrmLog_Actiuni.h"

#include "GridReport.h"
#include "core/TdmKWR.h"
#include "core/RunTime.h"
#include "platform/Error.h"
#include "platform/Messages.h"
#include "platform/Seams.h"
#include "platform/grid/DatasetModel.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace kwr {

TfrmLog_Actiuni::TfrmLog_Actiuni(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmLog_Actiuni");
    setWindowTitle(QStringLiteral("Vantor"));
    // the end date's rows up to midnight of the next day belong to the period
    dsVantorLogApl = new Dataset(dmKWR->pgConn,
                                 "select * from vantor_log_apl where cand >= :pDataIncep and cand < "
                                 ":pDataSf order by cand ;",
                                 this);
    dsVantorLogApl->setObjectName("dsVantorLogApl");
    dsVantorLogApl->setReadOnly(true);

    auto* box = new QGroupBox(QStringLiteral(" Perioada"), this);
    auto* form = new QHBoxLayout(box);
    DataIncep = new QDateEdit(box);
    DataSf = new QDateEdit(box);
    for (QDateEdit* d : {DataIncep, DataSf}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat("dd.MM.yyyy");
    }
    cxButton1 = new QPushButton(QStringLiteral("Cauta"), box);
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Data de inceput"), DataIncep);
    f->addRow(QStringLiteral("Data de sfirsit"), DataSf);
    form->addLayout(f);
    form->addWidget(cxButton1);
    form->addStretch();

    cxGrid1 = new QTableView(this);
    model_ = new DatasetModel(dsVantorLogApl, this);
    cxGrid1->setModel(model_);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    buttons = new audit::GridButtons(cxGrid1, objectName(), audit::OpenTexts::Audit, true,
                                     QStringLiteral("Ultimul Fisier Exportat:"), this);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(box);
    lay->addWidget(cxGrid1, 1);
    lay->addWidget(buttons);
    resize(1000, 600);

    connect(cxButton1, &QPushButton::clicked, this, [this] {
        try {
            cxButton1Click();
        } catch (const Error& e) {
            showError(e.message());
        }
    });
}

void TfrmLog_Actiuni::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TfrmLog_Actiuni::FormShow()
{
    const QDate today = kwr::clock().now().date();
    DataIncep->setDate(QDate(today.year(), today.month(), 1));
    DataSf->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
}

void TfrmLog_Actiuni::cxButton1Click()
{
    dsVantorLogApl->close();
    dsVantorLogApl->setParam("pDataIncep", DataIncep->date());
    dsVantorLogApl->setParam("pDataSf", audit::periodEndExclusive(DataSf->date()));
    dsVantorLogApl->open();
}

}  // namespace kwr
