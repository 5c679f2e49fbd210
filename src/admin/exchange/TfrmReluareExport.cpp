#include "TfrmReluareExport.h"

#include "WindowListener.h"
#include "data/Dataset.h"
#include "platform/grid/DatasetModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace kwr::admin {

TfrmReluareExport::TfrmReluareExport(QWidget* parent) : KwrWindow(parent)
{
    setObjectName("frmReluareExport");
    setWindowTitle("frmImport_Export");
    dsreluareexport = new Dataset(pgConn(), {}, this);
    dsreluareexport->setObjectName("dsreluareexport");
    dsreluareexport->setReadOnly(true);
    model_ = new DatasetModel(dsreluareexport, this);
    grid = new QTableView(this);
    grid->setModel(model_);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) {
                if (cur.isValid())
                    dsreluareexport->setRecNo(cur.row());
            });
    auto* ok = new QPushButton("OK", this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(grid);
    lay->addWidget(ok, 0, Qt::AlignRight);
    resize(640, 360);
}

void TfrmReluareExport::FormShow()
{
    if (!dsreluareexport->isOpen())
        dsreluareexport->open();
    const QStringList shown{"data_actiune", "actiune", "emitent", "eu_punct_lucru", "obs"};
    for (int i = 0; i < dsreluareexport->fieldCount(); ++i)
        grid->setColumnHidden(i, !shown.contains(dsreluareexport->fieldNames().value(i)));
    if (dsreluareexport->recordCount() > 0)
        grid->selectRow(dsreluareexport->recNo() >= 0 ? dsreluareexport->recNo() : 0);
}

QDateTime TfrmReluareExport::choose(const QString& sql)
{
    dsreluareexport->setConnection(pgConn());
    dsreluareexport->close();
    dsreluareexport->setSql(sql);
    if (exec() != QDialog::Accepted || !dsreluareexport->isOpen() || dsreluareexport->recordCount() == 0
        || dsreluareexport->recNo() < 0)
        return {};
    const QDateTime t = dsreluareexport->value("data_actiune").toDateTime();
    return QDateTime(t.date(), t.time(), Qt::UTC);
}

TfrmReluareExport* frmReluareExport()
{
    static QPointer<TfrmReluareExport> instance;
    if (!instance)
        instance = new TfrmReluareExport();
    return instance;
}

}  // namespace kwr::admin
