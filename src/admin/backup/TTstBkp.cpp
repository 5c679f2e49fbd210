#include "TTstBkp.h"

#include "BackupCheck.h"
#include "platform/DateEdit.h"
#include "platform/Seams.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace kwr::admin {

TTstBkp::TTstBkp(QWidget* parent) : KwrWindow(parent), folder(BackupCheck::folder())
{
    setObjectName("TstBkp");
    setWindowTitle("TestareBackup");
    resize(700, 600);

    GroupBox1 = new QGroupBox(" Afisare fisiere backup ", this);
    Label1 = new QLabel("Alege data de verificare existenta fisiere backup:", GroupBox1);
    DateTimePicker1 = new DateEdit(kwr::clock().now().date(), GroupBox1);
    DateTimePicker1->setCalendarPopup(true);
    Button1 = new QPushButton("Afisarea ultimelor fisiere backup", GroupBox1);
    FileListBox1 = new QListWidget(GroupBox1);
    Label2 = new QLabel(QString(), GroupBox1);
    auto* l1 = new QVBoxLayout(GroupBox1);
    l1->addWidget(Label1);
    l1->addWidget(DateTimePicker1);
    l1->addWidget(Button1);
    l1->addWidget(FileListBox1);
    l1->addWidget(Label2);

    GroupBox2 = new QGroupBox(" Lista tuturor fisierelor backup existente ", this);
    // every file of the folder, kept current as files come and go
    shellModel = new QFileSystemModel(this);
    shellModel->setReadOnly(true);
    shellModel->setFilter(QDir::Files | QDir::NoDotAndDotDot);
    cxShellListView1 = new QTreeView(GroupBox2);
    cxShellListView1->setModel(shellModel);
    cxShellListView1->setRootIsDecorated(false);
    cxShellListView1->setSortingEnabled(true);
    cxShellListView1->sortByColumn(0, Qt::AscendingOrder);
    cxShellListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (QFileInfo(folder).isDir())
        cxShellListView1->setRootIndex(shellModel->setRootPath(folder));
    else
        cxShellListView1->setModel(nullptr);  // not the file system's root
    auto* l2 = new QVBoxLayout(GroupBox2);
    l2->addWidget(cxShellListView1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);

    connect(Button1, &QPushButton::clicked, this, &TTstBkp::Button1Click);
}

void TTstBkp::Button1Click()
{
    const QDate day = DateTimePicker1->date();
    const QStringList files = BackupCheck::filesOfDay(folder, day);
    FileListBox1->clear();
    FileListBox1->addItems(files);
    Label2->setText(BackupCheck::resultText(!files.isEmpty(), day));
}

}  // namespace kwr::admin
