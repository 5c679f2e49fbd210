#include "TfrmActiuniBD.h"

#include "WindowListener.h"
#include "core/export/Tfrm_Export_Grid.h"
#include "core/window/WindowPlacement.h"
#include "data/Dataset.h"
#include "platform/grid/KwrGrid.h"

#include <QVBoxLayout>

namespace kwr::admin {

TfrmActiuniBD::TfrmActiuniBD(QWidget* parent) : KwrWindow(parent)
{
    setObjectName("frmActiuniBD");
    setCentredOnScreen(this);
    setWindowTitle("Actiuni");
    // grouped by action, then in time order
    dsAct = new Dataset(pgConn(), "select * from actiuni_baza_date order by actiune, data_actiune", this);
    dsAct->setObjectName("dsAct");
    dsAct->setUpdateTable("actiuni_baza_date");
    // the exchange log stays editable here; grouped by action
    grid = new KwrGrid(this);
    grid->setDataset(dsAct);
    QList<ColumnSpec> columns = {{.field = "actiune", .visible = false}};  // its group rows name it
    for (const char* f : {"data_actiune", "emitent", "eu_punct_lucru", "obs", "emitent_ip", "data_doc", "tip_doc",
                          "nr_doc"})
        columns << ColumnSpec{.field = f};
    columns << ColumnSpec{.field = "id_actiune", .visible = false};  // only the key the rows are posted by
    grid->setColumns(columns);
    grid->setGrouping({"actiune"});
    grid->applyStyleSheet("StandardKWR");
    connect(grid, &KwrGrid::exportRequested, this, [this] { Tfrm_Export_Grid::ExportGrid(this, *grid); });
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(grid);
    resize(800, 480);
}

void TfrmActiuniBD::FormShow()
{
    // only when opened: restored from minimised, the groups stay as the user left them
    dsAct->setConnection(pgConn());
    if (!dsAct->isOpen())
        dsAct->open();
    grid->expandAll();
}

void TfrmActiuniBD::FormClose()
{
    dsAct->close();
}

}  // namespace kwr::admin
