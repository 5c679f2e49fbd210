#pragma once

#include "OutputSplitter.h"

#include "data/ForcedEndFiles.h"
#include "data/RunningWork.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

class QTemporaryDir;

namespace kwr::admin {

// Where and as whom the dump tool connects.
struct DumpTarget {
    QString host;
    QString port;
    QString database;
    QString user = QStringLiteral("kwr");
    QString password;
    QString sslMode = QStringLiteral("prefer");
};

// The two forms of the backup: the tar archive of the whole database and the
// older custom-format archive of the schema public.
enum class DumpForm { Tar, OldCustom };

// The dump program: the setting backup/pg_dump, else pg_dump_programe/pg_dump
// beside the program, else the one on PATH, else PostgreSQL 15's.
QString pgDumpProgram();

// The database as pg_dump's last argument: a name pg_dump would read as an
// option or a connection string goes as dbname='...'.
QString databaseArgument(const QString& database);

// The tool's arguments (no shell): host, port, user, never a password
// prompt, the archive written to file.
QStringList pgDumpArguments(const DumpTarget& t, const QString& file, DumpForm form = DumpForm::Tar);

// A password file line (host:port:db:user:password, ':' and '\' escaped).
QString passFileLine(const QString& password);

// The dump runs' password folders ("kwr-pgpass-*", each holding the file
// "pgpass") are made in the runtime folder, the lock's. A run ended by
// SIGKILL or a crash leaves its folder: the next console that holds the lock
// removes the ones of this user there (real folders only, no link followed).
void removeLeftPasswordFolders(const QString& folder);

// The end of one dump.
struct DumpResult {
    enum class Outcome { Ok, Failed, Cancelled };
    Outcome outcome = Outcome::Failed;
    QString file;           // the chosen path
    qint64 size = 0;        // bytes written (Ok)
    int exitCode = -1;
    bool crashed = false;   // killed by a signal
    QString reason;         // what went wrong, for people (Failed)
    QStringList lastLines;  // the tool's last output lines
    bool ok() const { return outcome == Outcome::Ok; }
};

// One run of pg_dump into a file. The archive is written under a temporary
// name beside the chosen one and renamed over it only when the tool ended
// with code 0 and left a non-empty file; otherwise nothing is left under the
// chosen name (an older file there is kept). Asynchronous: output lines and
// the end arrive as signals on the caller's thread. The password file is
// removed once the tool has printed its first line (it has connected by
// then). A run does not outlive the console: every end of the console
// cancels it, and the tool is killed when the console's process goes; an
// end without clean-up (ForcedEndFiles) still removes the temporary archive
// and the password file.
class PgDumpRun : public QObject {
    Q_OBJECT
public:
    explicit PgDumpRun(QObject* parent = nullptr);
    ~PgDumpRun() override;

    void setProgram(const QString& program) { program_ = program; }
    QString program() const { return program_; }

    // Starts the dump; false (and finished() already emitted) when it could
    // not even start. Refused while a run is going.
    bool start(const DumpTarget& target, const QString& file, DumpForm form = DumpForm::Tar);
    // Kills the running tool; finished() follows with Outcome::Cancelled.
    void cancel();
    bool isRunning() const { return process_ != nullptr; }
    // The temporary file of the running dump (tests).
    QString temporaryFile() const { return temp_; }
    qint64 pid() const;

    static constexpr int kLastLines = 15;

signals:
    void outputLine(const QString& line);
    void finished(const kwr::admin::DumpResult& result);

private:
    void readOutput();
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onError(QProcess::ProcessError error);
    void takeLines(const QStringList& lines);
    void end(DumpResult r);
    void cleanUp();
    void removeSecret();
    // cancel() that waits for the end (the console is ending)
    void stopNow();

    QString program_;
    QProcess* process_ = nullptr;
    std::unique_ptr<QTemporaryDir> secretDir_;
    ForcedEndFiles::Entry secretDirOnForcedEnd_, secretFileOnForcedEnd_, tempOnForcedEnd_;
    OutputSplitter splitter_;
    QString file_;
    QString temp_;
    QStringList last_;
    bool cancelled_ = false;
    RunningWork::Registration stopOnEnd_;
};

}  // namespace kwr::admin
