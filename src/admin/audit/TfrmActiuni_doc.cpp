#include "TfrmActiuni_doc.h"

#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "platform/Error.h"
#include "platform/Messages.h"
#include "platform/grid/DatasetModel.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace kwr {

TfrmActiuni_doc::TfrmActiuni_doc(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmActiuni_doc");
    setWindowTitle(QStringLiteral("Blocari/Deblocari Gestionari"));
    dsActiuni_doc = new Dataset(dmKWR->pgConn, "select * from view_actiuni_doc_gestiuni order by cand", this);
    dsActiuni_doc->setObjectName("dsActiuni_doc");
    dsActiuni_doc->setReadOnly(true);
    cxGrid1 = new QTableView(this);
    model_ = new DatasetModel(dsActiuni_doc, this);
    cxGrid1->setModel(model_);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(cxGrid1);
    resize(900, 500);
}

void TfrmActiuni_doc::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (e->spontaneous())
        return;
    try {
        FormShow();
    } catch (const Error& ex) {
        showError(ex.message());
    }
}

void TfrmActiuni_doc::closeEvent(QCloseEvent* e)
{
    FormClose();
    QWidget::closeEvent(e);
}

void TfrmActiuni_doc::FormShow() { dsActiuni_doc->requery(); }

void TfrmActiuni_doc::FormClose() { dsActiuni_doc->close(); }

}  // namespace kwr
