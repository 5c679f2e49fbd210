#include "TfrmActiuni_doc.h"

#include "core/report/GridReport.h"
#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "data/Error.h"
#include "data/Messages.h"

#include <QVBoxLayout>

namespace kwr::admin {

const char* const TfrmActiuni_doc::kSql = "select * from view_actiuni_doc_gestiuni";

TfrmActiuni_doc::TfrmActiuni_doc(QWidget* parent) : KwrWindow(parent)
{
    setObjectName("frmActiuni_doc");
    setWindowTitle(QStringLiteral("Blocari/Deblocari Gestionari"));
    cxGrid1 = new KwrGrid(this);
    cxGrid1->setObjectName("cxGrid1");
    cxGrid1->setColumnOrder({"cand", "cine", "ce", "data_doc", "tip_doc", "nr_doc", "obs"});
    report::hideEditButtons(*cxGrid1);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(cxGrid1);
    resize(900, 500);
}

void TfrmActiuni_doc::FormShow()
{
    report::runLazy(*cxGrid1, *dmKWR->pgConn, kSql, {}, {{"cand", Qt::AscendingOrder}});
}

void TfrmActiuni_doc::FormClose() { report::closeLazy(*cxGrid1); }

}  // namespace kwr::admin
