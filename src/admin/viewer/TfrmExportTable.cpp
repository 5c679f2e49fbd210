#include "TfrmExportTable.h"

#include "core/report/GridReport.h"
#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "core/export/Tfrm_Export_Grid.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "data/SqlText.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace kwr::admin {

TfrmExportTable::TfrmExportTable(QWidget* parent) : KwrWindow(parent)
{
    setObjectName("frmExportTable");
    setWindowTitle(QStringLiteral("frmExportData"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Alege Tabela"), this));
    cbTables = new QComboBox(this);
    cbTables->setEditable(true);
    cbTables->setMinimumWidth(250);
    top->addWidget(cbTables);
    Button1 = new QPushButton(QStringLiteral("Deschide"), this);
    Button2 = new QPushButton(QStringLiteral("Export"), this);
    top->addWidget(Button1);
    top->addWidget(Button2);
    top->addStretch();
    layout_ = new QVBoxLayout(this);
    layout_->addLayout(top);
    cxGrid1 = nullptr;
    newGrid();
    resize(1000, 600);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TfrmExportTable::newGrid()
{
    // a fresh grid: the previous table's filter, sort and columns do not
    // belong to the next one
    auto* g = new KwrGrid(this);
    g->setObjectName("cxGrid1");
    report::hideEditButtons(*g);
    connect(g, &KwrGrid::exportRequested, this, [this] { Button2Click(); });
    if (cxGrid1) {
        report::closeLazy(*cxGrid1);
        layout_->replaceWidget(cxGrid1, g);
        delete cxGrid1;
    } else {
        layout_->addWidget(g, 1);
    }
    cxGrid1 = g;
}

void TfrmExportTable::FormShow()
{
    WaitCursor wait;
    cbTables->clear();
    cbTables->addItems({"articol", "partener", "partener_banca"});
    cbTables->setCurrentIndex(0);
}

void TfrmExportTable::FormClose() { report::closeLazy(*cxGrid1); }

TfrmExportTable::Relation TfrmExportTable::resolveTable(Connection& connection, const QString& typed)
{
    const QString name = typed.trimmed();
    if (name.isEmpty())
        throw Error(QStringLiteral("Alegeti o tabela."));
    QSqlQuery q;
    try {
        // the server parses the name as SQL does (unquoted parts fold to
        // lower case, "..." keeps case, schema.table) and finds the relation
        q = connection.exec(
            "select n.nspname, c.relname, c.relkind from pg_class c join pg_namespace n on n.oid = "
            "c.relnamespace where c.oid = to_regclass(:name)",
            {{"name", name}});
    } catch (const DbError&) {
        throw Error(QStringLiteral("\"%1\" nu este un nume de tabela.").arg(name));
    }
    if (!q.next())
        throw Error(QStringLiteral("Tabela \"%1\" nu exista.").arg(name));
    const QString kind = q.value(2).toString();
    // tables, views and materialised views are read alike (and only read)
    if (kind != "r" && kind != "p" && kind != "v" && kind != "m")
        throw Error(QStringLiteral("\"%1\" nu este o tabela sau o vedere.").arg(name));
    Relation r;
    r.quoted = quoteIdentifier(q.value(0).toString()) + "." + quoteIdentifier(q.value(1).toString());
    // its columns as the grid will read them: a password is told by its type too
    const QSqlRecord cols = connection.exec("select * from " + r.quoted + " where false").record();
    for (int i = 0; i < cols.count(); ++i) {
        r.columns << cols.fieldName(i);
        r.types << cols.field(i).metaType();
    }
    return r;
}

QString TfrmExportTable::readStatement(const Relation& relation)
{
    QStringList list;
    for (int i = 0; i < relation.columns.size(); ++i) {
        const QString& c = relation.columns[i];
        const QString id = quoteIdentifier(c);
        // a password is masked where it is read: its value never leaves the server
        list << (ColumnSpec{.field = c}.isMasked(relation.types.value(i))
                     ? QStringLiteral("case when %1 is null then null else repeat(chr(8226), 8) end as %1").arg(id)
                     : id);
    }
    return "select " + (list.isEmpty() ? QStringLiteral("*") : list.join(", ")) + " from " + relation.quoted;
}

void TfrmExportTable::Button1Click()
{
    WaitCursor wait;
    guarded([this] {
        const Relation relation = resolveTable(*dmKWR->pgConn, cbTables->currentText());
        newGrid();
        // its password columns are masked by their definitions: not filterable, not exported
        cxGrid1->setQuery(*dmKWR->pgConn, readStatement(relation));
        if (cxGrid1->fieldNames().contains("nr"))
            cxGrid1->setColumn({.field = "nr", .summary = ColumnSummary{SummaryKind::Sum, ",0.##;-,0.##"}});
        for (int c = 0; c < cxGrid1->model()->columnCount(); ++c)
            cxGrid1->view()->resizeColumnToContents(c);
    });
}

void TfrmExportTable::Button2Click()
{
    // the name of the written file is not shown here
    Tfrm_Export_Grid::ExportGrid(this, *cxGrid1);
}

}  // namespace kwr::admin
