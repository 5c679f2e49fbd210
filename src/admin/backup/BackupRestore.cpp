#include "BackupRestore.h"

#include "core/RunTime.h"
#include "data/AppPaths.h"
#include "platform/Application.h"
#include "data/Messages.h"
#include "platform/Seams.h"

#include <QDir>
#include <QFileInfo>

namespace kwr::admin {

BackupRestore::BackupRestore(Connection* pgConn, QObject* parent)
    : QObject(parent),
      dsSlv(new Dataset(pgConn,
                        "select data_slv, unde, operator, tip_slv from slv "
                        "order by data_slv desc, unde",
                        this)),
      run(new PgDumpRun(this)),
      conn_(pgConn)
{
    dsSlv->setObjectName("dsSlv");
    dsSlv->setUpdateTable("slv");
    // the table's own key is not among the four columns shown
    dsSlv->setKeyFields({"data_slv", "unde"});
    connect(run, &PgDumpRun::outputLine, this, &BackupRestore::outputLine);
    connect(run, &PgDumpRun::finished, this, &BackupRestore::onFinished);
}

QString BackupRestore::backupFolder()
{
    return QDir(dataFolder()).filePath("backup");
}

QString BackupRestore::prepareFolder()
{
    const QString folder = backupFolder();
    if (QDir().mkpath(folder) && QFileInfo(folder).isWritable())
        return folder;
    showError("Nu aveti drepturi de scriere in " + QDir::toNativeSeparators(dataFolder() + "/")
              + "! Va rog alegeti o alta locatie!");
    return QDir::homePath();
}

QString BackupRestore::proposedName(const QDateTime& now, const QString& database)
{
    return now.toString("yyyyMMddhhmmss_") + database;
}

QString BackupRestore::withDefaultExtension(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + ".backup";
}

DumpTarget BackupRestore::target() const
{
    DumpTarget t;
    t.host = vServer;
    t.port = vPort;
    t.database = vDatabase;
    t.password = conn_ ? conn_->password() : QString();
    t.sslMode = conn_ ? conn_->sslMode() : QStringLiteral("prefer");
    return t;
}

bool BackupRestore::backUp(const QString& chosenFile, DumpForm form)
{
    if (run->isRunning())
        return false;
    return run->start(target(), chosenFile, form);
}

QString BackupRestore::failureText(const DumpResult& r)
{
    QString text = "Backup esuat! " + r.reason + "\nFisierul " + QDir::toNativeSeparators(r.file)
        + " nu a fost scris.";
    if (!r.lastLines.isEmpty())
        text += "\n\nUltimele mesaje pg_dump:\n" + r.lastLines.mid(qMax(0, r.lastLines.size() - 8)).join('\n');
    return text;
}

void BackupRestore::onFinished(const DumpResult& r)
{
    // the window that started it reports it while open, whichever is active
    const MessagesFrom reporting(this);
    switch (r.outcome) {
    case DumpResult::Outcome::Ok:
        emit outputLine("Backup terminat!");
        showMessage("Backup terminat OK!!! Fisierul a fost scris in " + QDir::toNativeSeparators(r.file)
                    + " si are dimensiunea de " + QString::number(r.size));
        try {
            recordBackup(r.file, kwr::clock().now());
        } catch (const std::exception& e) {
            showError(exceptionText(e));
        }
        break;
    case DumpResult::Outcome::Cancelled:
        emit outputLine("Backup anulat. Fisierul " + QDir::toNativeSeparators(r.file) + " nu a fost scris.");
        break;
    case DumpResult::Outcome::Failed:
        if (r.exitCode == 0 && !r.crashed && r.reason.startsWith("ATENTIE")) {
            // the tool said it finished but the archive is empty
            emit outputLine("ATENTIE!!! Fisierul de Backup are marime 0!");
            showError("ATENTIE!!! Fisierul de Backup eronat!!!\n" + failureText(r));
        } else {
            emit outputLine("Backup esuat! " + r.reason);
            showError(failureText(r));
        }
        break;
    }
    emit finished(r);
}

void BackupRestore::recordBackup(const QString& file, const QDateTime& when)
{
    dsSlv->requery();
    dsSlv->append();
    dsSlv->setValue("data_slv", when);
    dsSlv->setValue("operator", vEmitent);
    dsSlv->setValue("unde", QDir::toNativeSeparators(file));
    dsSlv->setValue("tip_slv", QStringLiteral("str_date"));
    try {
        dsSlv->post();
    } catch (...) {
        dsSlv->cancel();
        throw;
    }
    dsSlv->refresh();
}

void BackupRestore::FormShow()
{
    dsSlv->requery();
}

void BackupRestore::FormClose()
{
    dsSlv->close();
}

}  // namespace kwr::admin
