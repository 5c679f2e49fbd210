#include "TfrmAlegEmitent.h"

#include "core/TdmKWR.h"
#include "core/RunTime.h"
#include "platform/grid/KwrGrid.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace kwr::admin {

TfrmAlegEmitent::TfrmAlegEmitent(QWidget* parent) : KwrWindow(parent)
{
    setObjectName("frmAlegEmitent");
    setWindowTitle("Alege utilizator");
    dsemitent = new Dataset(dmKWR->pgConn, "select * from emitent where not discontinued order by emitent", this);
    dsemitent->setObjectName("dsemitent");
    dsemitent->setReadOnly(true);
    cxGrid1 = new KwrGrid(this);
    cxGrid1->setDataset(dsemitent);
    cxGrid1->setColumns({{.field = "emitent"}, {.field = "functie"}, {.field = "eu_punct_lucru"}});
    cxGrid1->setNavigatorVisible(false);
    connect(dsemitent, &Dataset::rowsReset, this, [this] {
        // only the user code, the job and the work point are shown
        for (const QString& f : dsemitent->fieldNames())
            cxGrid1->setColumnVisible(f, f == "emitent" || f == "functie" || f == "eu_punct_lucru");
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cxGrid1, 1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cxGrid1->view(), &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    resize(420, 480);
}

void TfrmAlegEmitent::FormShow()
{
    dsemitent->requery();
}

QString TfrmAlegEmitent::chosen() const
{
    return dsemitent->isOpen() && !dsemitent->isEmpty() ? dsemitent->text("emitent") : QString();
}

}  // namespace kwr::admin
