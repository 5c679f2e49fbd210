#include "TfrmExportBT_Alege.h"

#include "TransferBT.h"
#include "platform/grid/KwrGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kwr::admin {

TfrmExportBT_Alege::TfrmExportBT_Alege(ExportBT* exporter, QWidget* parent)
    : KwrWindow(parent), exporter_(exporter)
{
    setObjectName("frmExportBT_Alege");
    setWindowTitle("frmExportBT_Alege");
    resize(560, 420);

    dstempBt = new Dataset(exporter_->connection(), {}, this);
    dstempBt->setObjectName("dstempBt");
    // only the ticks change: the documents themselves are shown
    cxGrid1 = new KwrGrid(this);
    cxGrid1->setObjectName("cxGrid1");
    cxGrid1->setDataset(dstempBt);
    for (const char* f : {"data_doc", "tip_doc", "nr_doc", "val_mon"})
        cxGrid1->setReadOnlyColumn(f);
    cxGrid1->setRowsFixed();
    cxGrid1->applyStyleSheet("StandardKWR");
    Button1 = new QPushButton("Accepta", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TfrmExportBT_Alege::Button1Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cxGrid1);
    layout->addLayout(buttons);
}

void TfrmExportBT_Alege::setChoice(const QDate& start, const QDate& end, const QString& workPoint)
{
    start_ = start;
    end_ = end;
    workPoint_ = workPoint;
}

void TfrmExportBT_Alege::FormShow()
{
    dstempBt->close();
    // the work table is a temporary table of the exporter's session
    dstempBt->setConnection(exporter_->connection());
    exporter_->fillChoice(start_, end_, workPoint_);
    dstempBt->setSql("select * from tempbtalege order by data_doc, tip_doc, nr_doc");
    dstempBt->setUpdateTable("tempbtalege");
    dstempBt->setKeyFields({"data_doc", "tip_doc", "nr_doc"});
    dstempBt->open();
}

void TfrmExportBT_Alege::Button1Click()
{
    if (dstempBt->state() == Dataset::State::Edit || dstempBt->state() == Dataset::State::Insert)
        dstempBt->post();
    accept();
}

void TfrmExportBT_Alege::done(int result)
{
    // a tick not yet posted counts only through "Accepta"
    dstempBt->close();
    QDialog::done(result);
}

}  // namespace kwr::admin
