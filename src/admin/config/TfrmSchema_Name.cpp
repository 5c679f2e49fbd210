#include "TfrmSchema_Name.h"

#include "core/RunTime.h"
#include "core/report/GridReport.h"
#include "core/export/Tfrm_Export_Grid.h"

#include <QVBoxLayout>

namespace kwr::admin {

TfrmSchema_Name::TfrmSchema_Name(QWidget* parent) : KwrWindow(parent)
{
    setObjectName("frmSchema_Name");
    setWindowTitle(QStringLiteral("Schema Name"));
    schemas = new SchemaNames(this);
    dsFirme = schemas->dsFirme;
    cxGrid1 = new KwrGrid(this);
    cxGrid1->setObjectName("cxGrid1");
    cxGrid1->setDataset(dsFirme);
    report::hideEditButtons(*cxGrid1);
    connect(cxGrid1, &KwrGrid::exportRequested, this, [this] { Tfrm_Export_Grid::ExportGrid(this, *cxGrid1); });
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(cxGrid1, 1);
    resize(900, 450);
}

void TfrmSchema_Name::FormShow() { schemas->open(); }

}  // namespace kwr::admin
