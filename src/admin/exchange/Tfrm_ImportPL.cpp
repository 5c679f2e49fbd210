#include "Tfrm_ImportPL.h"

#include "TfrmReluareExport.h"
#include "WindowListener.h"
#include "WorkPointImport.h"
#include "core/RunTime.h"
#include "core/proc/TfrmProc.h"
#include "data/AppPaths.h"
#include "data/Messages.h"
#include "platform/Seams.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kwr::admin {

Tfrm_ImportPL::Tfrm_ImportPL(QWidget* parent) : KwrWindow(parent)
{
    setObjectName("frm_ImportPL");
    setWindowTitle("frm_ImportPL");
    frmProc();
    UpdateButton = new QPushButton("Update Server", this);
    Button1 = new QPushButton("Anulare Import", this);
    folderEdit = new QLineEdit(this);
    folderEdit->setReadOnly(true);
    auto* browse = new QPushButton("...", this);
    FileListBox1 = new QListWidget(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Label1 = new QLabel("Tabela", this);
    prg_import = new QProgressBar(this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Alege director de import", this));
    top->addWidget(folderEdit, 1);
    top->addWidget(browse);
    top->addWidget(UpdateButton);
    auto* middle = new QHBoxLayout;
    middle->addWidget(FileListBox1, 1);
    auto* logCol = new QVBoxLayout;
    logCol->addWidget(new QLabel("Log", this));
    logCol->addWidget(Memo1);
    middle->addLayout(logCol, 2);
    auto* status = new QHBoxLayout;
    status->addWidget(new QLabel("Curent:", this));
    status->addWidget(Label1, 1);
    status->addWidget(prg_import, 2);
    status->addWidget(Button1);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addLayout(middle, 1);
    lay->addLayout(status);
    resize(720, 480);

    connect(browse, &QPushButton::clicked, this, [this] {
        const QString f = fileDialogs().existingFolder(this, "Alege director de import",
                                                       folder_.isEmpty() ? dataFolder() : folder_);
        if (!f.isEmpty())
            setImportFolder(f);
    });
    connect(UpdateButton, &QPushButton::clicked, this, &Tfrm_ImportPL::UpdateButtonClick);
    connect(Button1, &QPushButton::clicked, this, &Tfrm_ImportPL::Button1Click);
}

void Tfrm_ImportPL::setImportFolder(const QString& folder)
{
    folder_ = folder;
    folderEdit->setText(folder);
    FileListBox1->clear();
    const QStringList files = QDir(folder).entryList({"*.xml", "*.XML"}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    FileListBox1->addItems(files);
}

bool Tfrm_ImportPL::runImport()
{
    WidgetListener l;
    l.log = Memo1;
    l.label = Label1;
    l.bar = prg_import;
    Memo1->clear();
    std::unique_ptr<Connection> session;
    try {
        session = ownSession("import");
    } catch (const Error& e) {
        showError(e.message());
        return false;
    }
    WorkPointImport imp(*session, &l);
    bool started = false;
    try {
        WaitCursor busy;
        if (!imp.TestImportFiles(folder_)) {
            showError(imp.errorText());
            return false;
        }
        started = true;
        imp.run(folder_, vEmitent);
    } catch (const Error& e) {
        if (!started) {
            showError(e.message());
            return false;
        }
        // one transaction: the roll-back is the undo
        showError("Import Nereusit! Reincercati!");
        showError(e.message());
        Label1->setText("SE ANULEAZA OPERATIILE DE IMPORT! VA RUGAM ASTEPTATI!");
        Label1->setText("ANULARE IMPORT EFECTUATA CU SUCCES!");
        return false;
    }
    Label1->clear();
    showMessage("Import reusit!");
    return true;
}

void Tfrm_ImportPL::UpdateButtonClick()
{
    runImport();
}

bool Tfrm_ImportPL::runUndo(const QDateTime& stamp)
{
    try {
        WaitCursor busy;
        auto session = ownSession("import-undo");
        WorkPointImport imp(*session);
        const UndoResult r = imp.AnulareImport(stamp);
        Memo1->appendPlainText(r.summary());
    } catch (const Error& e) {
        showError("Eroara anulare import! " + e.message());
        return false;
    }
    showMessage("Anulare efectuata cu success!");
    return true;
}

void Tfrm_ImportPL::Button1Click()
{
    const QDateTime t =
        frmReluareExport()->choose("select * from actiuni_baza_date where actiune='Import' order by data_actiune");
    if (t.isValid())
        runUndo(t);
}

}  // namespace kwr::admin
