#pragma once

#include "PgDump.h"

#include "data/Dataset.h"

#include <QDateTime>
#include <QObject>

namespace kwr::admin {

// The operations of the backup window: the backup history dsSlv and one
// backup at a time with pg_dump, recorded only when it succeeded.
class BackupRestore : public QObject {
    Q_OBJECT
public:
    explicit BackupRestore(Connection* pgConn, QObject* parent = nullptr);

    Dataset* dsSlv;
    PgDumpRun* run;

    // The folder "backup" under the data folder.
    static QString backupFolder();
    // Creates the backup folder and returns it as the dialog's first folder;
    // when it cannot be created: the message and the home folder.
    QString prepareFolder();
    // "yyyyMMddhhmmss_" + database, no extension.
    static QString proposedName(const QDateTime& now, const QString& database);
    // The dialog's answer with ".backup" added when it has no extension.
    static QString withDefaultExtension(const QString& path);

    // Host, port and database of the run-time values, as kwr with the data
    // module's password.
    DumpTarget target() const;

    // Starts a backup into the chosen file; false when it did not start (the
    // message was shown). The end comes as finished().
    bool backUp(const QString& chosenFile, DumpForm form = DumpForm::Tar);
    void cancel() { run->cancel(); }
    bool isRunning() const { return run->isRunning(); }

    // Appends the history row of a written backup.
    void recordBackup(const QString& file, const QDateTime& when);

    void FormShow();
    void FormClose();

    // The texts a failure shows (tests compare them).
    static QString failureText(const DumpResult& r);

signals:
    void outputLine(const QString& line);
    void finished(const kwr::admin::DumpResult& result);

private:
    void onFinished(const DumpResult& r);
    Connection* conn_;
};

}  // namespace kwr::admin
