#include "TfrmImportBT.h"

#include "TransferBT.h"
#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "core/proc/TfrmProc.h"
#include "data/Error.h"
#include "data/Messages.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

namespace kwr::admin {

TfrmImportBT::TfrmImportBT(QWidget* parent) : KwrWindow(parent)
{
    setObjectName("frmImportBT");
    setWindowTitle("frmImportBT");
    frmProc();

    Label1 = new QLabel("Alege director de import", this);

    // the counterpart of a drive list: the home folder and the mounted volumes
    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName("DriveComboBox1");
    DriveComboBox1->addItem(QDir::homePath(), QDir::homePath());
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes())
        if (s.isValid() && s.isReady() && DriveComboBox1->findData(s.rootPath()) < 0)
            DriveComboBox1->addItem(s.rootPath(), s.rootPath());

    dirs_ = new QFileSystemModel(this);
    dirs_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    dirs_->setRootPath(QString());
    DirectoryListBox1 = new QTreeView(this);
    DirectoryListBox1->setObjectName("DirectoryListBox1");
    DirectoryListBox1->setModel(dirs_);
    for (int c = 1; c < dirs_->columnCount(); ++c)
        DirectoryListBox1->hideColumn(c);
    DirectoryListBox1->header()->hide();

    files_ = new QFileSystemModel(this);
    files_->setFilter(QDir::Files);
    files_->setNameFilters({"*.xml", "*.XML"});
    files_->setNameFilterDisables(false);
    FileListBox1 = new QListView(this);
    FileListBox1->setObjectName("FileListBox1");
    FileListBox1->setModel(files_);

    Button1 = new QPushButton("ImportaBT", this);
    Button1->setObjectName("Button1");

    connect(DriveComboBox1, &QComboBox::currentIndexChanged, this, &TfrmImportBT::DriveComboBox1Change);
    connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& i) { DirectoryListBox1Change(dirs_->filePath(i)); });
    connect(Button1, &QPushButton::clicked, this, &TfrmImportBT::Button1Click);

    auto* lists = new QHBoxLayout;
    lists->addWidget(DirectoryListBox1, 3);
    lists->addWidget(FileListBox1, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(DriveComboBox1);
    layout->addLayout(lists, 1);
    layout->addLayout(bottom);
    resize(640, 420);
    DriveComboBox1Change(0);
}

TfrmImportBT::~TfrmImportBT() = default;

void TfrmImportBT::DriveComboBox1Change(int index)
{
    const QString root = DriveComboBox1->itemData(index).toString();
    if (root.isEmpty())
        return;
    DirectoryListBox1->setRootIndex(dirs_->index(root));
    files_->setRootPath(root);
    FileListBox1->setRootIndex(files_->index(root));
}

void TfrmImportBT::DirectoryListBox1Change(const QString& folder)
{
    importFolder_ = folder;
    files_->setRootPath(folder);
    FileListBox1->setRootIndex(files_->index(folder));
}

void TfrmImportBT::Button1Click()
{
    // the cursor is back before any message
    if (guarded([this] {
            WaitCursor wait;
            ImportBTFiles();
        }))
        showMessage("Import terminat!");
}

void TfrmImportBT::ImportBTFiles()
{
    if (!dmKWR)
        throw Error(QStringLiteral("Conexiunea principala nu este pornita."));
    if (!conn_)
        conn_ = dmKWR->pgConn->clone(QStringLiteral("ImportBT"));
    ImportBT(conn_.get()).importFolder(importFolder_, vEmitent, vEuPunctLucru);
}

void TfrmImportBT::FormClose()
{
    if (conn_)
        conn_->close();
}

}  // namespace kwr::admin
