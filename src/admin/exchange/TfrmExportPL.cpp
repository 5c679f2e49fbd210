#include "TfrmExportPL.h"

#include "TfrmReluareExport.h"
#include "WindowListener.h"
#include "WorkPointExport.h"
#include "core/RunTime.h"
#include "core/proc/TfrmProc.h"
#include "data/AppPaths.h"
#include "data/Dataset.h"
#include "data/Messages.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kwr::admin {

TfrmExportPL::TfrmExportPL(QWidget* parent) : KwrWindow(parent)
{
    setObjectName("frmExportPL");
    setWindowTitle("frmExportPL");
    frmProc();
    SaveButton = new QPushButton("Exporta", this);
    CheckBox1 = new QCheckBox("Reluare Export Anterior", this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo2 = new QPlainTextEdit(this);
    Memo2->setReadOnly(true);
    Label2 = new QLabel(this);
    progress = new QProgressBar(this);
    dsimporttabele = new Dataset(pgConn(), {}, this);
    dsimporttabele->setObjectName("dsimporttabele");

    auto* top = new QHBoxLayout;
    top->addWidget(SaveButton);
    top->addWidget(CheckBox1);
    top->addStretch();
    auto* status = new QHBoxLayout;
    status->addWidget(new QLabel("Tabela:", this));
    status->addWidget(Label2, 1);
    status->addWidget(progress, 2);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(new QLabel("Log", this));
    lay->addWidget(Memo1, 2);
    lay->addWidget(Memo2, 1);
    lay->addLayout(status);
    resize(640, 480);
    connect(SaveButton, &QPushButton::clicked, this, &TfrmExportPL::SaveButtonClick);
}

void TfrmExportPL::FormShow()
{
    CheckBox1->setChecked(false);
    CheckBox1->setEnabled(true);
    LoadData();
}

void TfrmExportPL::LoadData()
{
    dsimporttabele->setConnection(pgConn());
    dsimporttabele->close();
    dsimporttabele->setSql(" select * from import_ordine_tabele where nume_tabela <> 'actiuni_baza_date' order by scv desc");
    dsimporttabele->open();
}

QString TfrmExportPL::runExport(const QDateTime& repeatOf)
{
    WidgetListener l;
    l.log = Memo1;
    l.statements = Memo2;
    l.label = Label2;
    l.bar = progress;
    QString folder;
    try {
        WaitCursor busy;
        auto session = ownSession("export");
        WorkPointExport exp(*session, &l);
        ExportOptions o;
        o.repeatOf = repeatOf;
        o.targetRoot = dataFolder();
        o.emitent = vEmitent;
        o.euPunctLucru = vEuPunctLucru;
        folder = exp.run(o).folder;
    } catch (const Error& e) {
        showError("Eroare la export! Va rugam Reluati!");
        showError(e.message());
        return {};
    }
    showMessage("Export Efectuat cu success!\nFisierele au fost scrise in " + QDir::toNativeSeparators(folder));
    try {
        LoadData();
    } catch (const Error&) {
    }
    return folder;
}

void TfrmExportPL::SaveButtonClick()
{
    CheckBox1->setEnabled(false);
    Memo1->clear();
    QDateTime repeatOf;
    if (CheckBox1->isChecked()) {
        repeatOf = frmReluareExport()->choose("select * from actiuni_baza_date where actiune='Export' order by data_actiune");
        if (!repeatOf.isValid()) {
            CheckBox1->setEnabled(true);
            return;
        }
    }
    runExport(repeatOf);
    CheckBox1->setEnabled(true);
}

}  // namespace kwr::admin
