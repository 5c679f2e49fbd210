#include "TfrmAlegEmitent.h"

#include "core/TdmKWR.h"
#include "core/RunTime.h"
#include "platform/grid/DatasetModel.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace kwr {

TfrmAlegEmitent::TfrmAlegEmitent(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmAlegEmitent");
    setWindowTitle("Alege utilizator");
    dsemitent = new Dataset(dmKWR->pgConn, "select * from emitent where not discontinued order by emitent", this);
    dsemitent->setObjectName("dsemitent");
    dsemitent->setReadOnly(true);
    auto* model = new DatasetModel(dsemitent, this);
    cxGrid1 = new QTableView(this);
    cxGrid1->setModel(model);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->verticalHeader()->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cxGrid1, 1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cxGrid1, &QTableView::doubleClicked, this, &QDialog::accept);
    connect(dsemitent, &Dataset::rowsReset, this, [this] {
        // only the user code, the job and the work point are shown
        const QStringList shown{"emitent", "functie", "eu_punct_lucru"};
        for (int c = 0; c < dsemitent->fieldCount(); ++c)
            cxGrid1->setColumnHidden(c, !shown.contains(dsemitent->fieldDefs().fieldName(c)));
    });
    connect(cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) {
                if (i.isValid())
                    dsemitent->setRecNo(i.row());
            });
    resize(420, 480);
}

void TfrmAlegEmitent::showEvent(QShowEvent* e)
{
    dsemitent->requery();
    if (dsemitent->recNo() >= 0)
        cxGrid1->selectRow(dsemitent->recNo());
    QDialog::showEvent(e);
}

QString TfrmAlegEmitent::chosen() const
{
    return dsemitent->isOpen() && !dsemitent->isEmpty() ? dsemitent->text("emitent") : QString();
}

}  // namespace kwr
