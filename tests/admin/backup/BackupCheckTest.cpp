#include "admin/backup/BackupCheck.h"
#include "admin/backup/TTstBkp.h"
#include "platform/Seams.h"

#include <QDateEdit>
#include <QDir>
#include <QFileSystemModel>
#include <QTest>
#include <QTreeView>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kwr;
using namespace kwr::admin;

namespace {

// A backup folder of made-up names.
class BackupCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* n : {"kwr1-20260303.backup", "kwr1-20260304.backup", "20260303153012_kwr1.backup",
                              "20260303083000_kwr2.BACKUP", "20260303.backup", "x20260303y.backup.part",
                              "20260303_kwr1.txt", "kwr1.backup", "backup.20260303", "2026-03-03_kwr1.backup",
                              "kwr1.backup20260303"}) {
            QFile f(dir.filePath(n));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        QDir(dir.path()).mkdir("20260303_old.backup");  // a folder, not a file
        qputenv("KWR_BACKUP_CHECK_FOLDER", dir.path().toUtf8());
    }
    void TearDown() override { qunsetenv("KWR_BACKUP_CHECK_FOLDER"); }

    QTemporaryDir dir;
};

TEST_F(BackupCheckTest, FilesOfTheChosenDay)
{
    const struct {
        QDate day;
        QStringList files;
    } cases[] = {
        {QDate(2026, 3, 3),
         {"20260303.backup", "20260303083000_kwr2.BACKUP", "20260303153012_kwr1.backup", "kwr1-20260303.backup"}},
        {QDate(2026, 3, 4), {"kwr1-20260304.backup"}},
        {QDate(2026, 3, 5), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BackupCheck::filesOfDay(dir.path(), c.day), c.files) << qPrintable(c.day.toString());
    EXPECT_EQ(BackupCheck::dayPattern(QDate(2026, 3, 3)), "*20260303*.backup");
}

TEST_F(BackupCheckTest, WindowListsTheDayAndSaysWhatItFound)
{
    FixedClock clk(QDateTime(QDate(2026, 3, 4), QTime(9, 0)));
    setClock(&clk);
    TTstBkp w;
    setClock(nullptr);
    EXPECT_EQ(w.folder, dir.path());
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2026, 3, 4));
    EXPECT_TRUE(w.Label2->text().isEmpty());

    // the lower list: every file of the folder, folders left out
    const QModelIndex root = w.cxShellListView1->rootIndex();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.shellModel->rowCount(root) == 11; }, 10000))
        << w.shellModel->rowCount(root);
    QStringList all;
    for (int r = 0; r < w.shellModel->rowCount(root); ++r)
        all << w.shellModel->fileName(w.shellModel->index(r, 0, root));
    EXPECT_TRUE(all.contains("kwr1.backup"));
    EXPECT_FALSE(all.contains("20260303_old.backup"));

    w.DateTimePicker1->setDate(QDate(2026, 3, 3));
    w.Button1->click();
    QStringList shown;
    for (int i = 0; i < w.FileListBox1->count(); ++i)
        shown << w.FileListBox1->item(i)->text();
    EXPECT_EQ(shown, BackupCheck::filesOfDay(dir.path(), QDate(2026, 3, 3)));
    const QString day3 = QLocale::system().toString(QDate(2026, 3, 3), "dd MMMM yyyy");
    EXPECT_EQ(w.Label2->text(), "Fisierele de Backup facute in data de " + day3);

    w.DateTimePicker1->setDate(QDate(2026, 3, 5));
    w.Button1->click();
    EXPECT_EQ(w.FileListBox1->count(), 0);
    EXPECT_EQ(w.Label2->text(), "Nu exista fisiere de Backup facute in data de "
                                    + QLocale::system().toString(QDate(2026, 3, 5), "dd MMMM yyyy"));
}

}  // namespace
