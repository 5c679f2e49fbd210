#include "PgDump.h"

#include "data/AppPaths.h"
#include "data/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kwr::admin {

QString pgDumpProgram()
{
    const QString set = Settings::instance().value("backup/pg_dump").trimmed();
    if (!set.isEmpty())
        return set;
    const QFileInfo beside(programFolder() + "/pg_dump_programe/pg_dump");
    if (beside.isFile() && beside.isExecutable())
        return beside.absoluteFilePath();
    const QString onPath = QStandardPaths::findExecutable("pg_dump");
    if (!onPath.isEmpty())
        return onPath;
    return QStringLiteral("/usr/lib/postgresql/15/bin/pg_dump");
}

QString databaseArgument(const QString& database)
{
    const bool plain = !database.startsWith('-') && !database.contains('=')
        && !database.startsWith("postgresql://") && !database.startsWith("postgres://")
        && !database.isEmpty();
    if (plain)
        return database;
    QString v = database;
    v.replace('\\', "\\\\").replace('\'', "\\'");
    return "dbname='" + v + "'";
}

QStringList pgDumpArguments(const DumpTarget& t, const QString& file, DumpForm form)
{
    if (form == DumpForm::OldCustom) {
        return {"-F", "c", "-b", "-v", "-h", t.host, "-p", t.port, "-U", t.user, "--schema=public",
                "--file", file, databaseArgument(t.database)};
    }
    return {"--host", t.host, "--port", t.port, "--username", t.user, "--no-password",
            "--format", "tar", "--blobs", "--encoding", "UTF8", "--verbose",
            "--file", file, databaseArgument(t.database)};
}

QString passFileLine(const QString& password)
{
    QString p = password;
    p.replace('\\', "\\\\").replace(':', "\\:");
    return "*:*:*:*:" + p + "\n";
}

PgDumpRun::PgDumpRun(QObject* parent) : QObject(parent), program_(pgDumpProgram()) {}

PgDumpRun::~PgDumpRun()
{
    if (process_) {
        process_->disconnect(this);
        process_->kill();
        process_->waitForFinished(5000);
        cleanUp();
    }
}

qint64 PgDumpRun::pid() const
{
    return process_ ? process_->processId() : 0;
}

namespace {

// What a file created now gets: 0666 less the umask (as pg_dump's own).
QFile::Permissions createdFilePermissions()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t m = 0666 & ~mask;
    QFile::Permissions p;
    if (m & S_IRUSR) p |= QFile::ReadOwner | QFile::ReadUser;
    if (m & S_IWUSR) p |= QFile::WriteOwner | QFile::WriteUser;
    if (m & S_IRGRP) p |= QFile::ReadGroup;
    if (m & S_IWGRP) p |= QFile::WriteGroup;
    if (m & S_IROTH) p |= QFile::ReadOther;
    if (m & S_IWOTH) p |= QFile::WriteOther;
    return p;
}

}  // namespace

bool PgDumpRun::start(const DumpTarget& target, const QString& file, DumpForm form)
{
    if (process_)
        return false;
    cancelled_ = false;
    last_.clear();
    splitter_ = OutputSplitter();
    file_ = QFileInfo(file).absoluteFilePath();

    DumpResult fail;
    fail.file = file_;
    const QDir folder = QFileInfo(file_).absoluteDir();
    if (!folder.exists()) {
        fail.reason = QStringLiteral("Folderul %1 nu exista.").arg(QDir::toNativeSeparators(folder.path()));
        end(fail);
        return false;
    }
    if (QFileInfo(file_).isDir()) {
        fail.reason = QStringLiteral("%1 este un folder.").arg(QDir::toNativeSeparators(file_));
        end(fail);
        return false;
    }

    // The archive grows under a name of its own beside the chosen one.
    {
        QTemporaryFile t(file_ + ".XXXXXX.part");
        t.setAutoRemove(false);
        if (!t.open()) {
            fail.reason = QStringLiteral("Nu se poate scrie in folderul %1: %2")
                              .arg(QDir::toNativeSeparators(folder.path()), t.errorString());
            end(fail);
            return false;
        }
        temp_ = t.fileName();
        tempOnForcedEnd_ = ForcedEndFiles::publish(temp_, ForcedEndFiles::Kind::File);
        t.close();
        QFile::setPermissions(temp_, createdFilePermissions());
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("PGPASSWORD");
    env.remove("PGPASSFILE");
    env.insert("PGSSLMODE", target.sslMode.isEmpty() ? QStringLiteral("prefer") : target.sslMode);
    if (!env.contains("PGCONNECT_TIMEOUT"))
        env.insert("PGCONNECT_TIMEOUT", "30");
    if (target.password.contains('\n') || target.password.contains('\r')) {
        // a password file cannot hold a line break
        env.insert("PGPASSWORD", target.password);
    } else {
        // the runtime folder: private, and where the next start looks for
        // a folder a killed run left
        const QString base = runtimeFolder();
        if (!base.isEmpty())
            secretDir_ = std::make_unique<QTemporaryDir>(base + "/kwr-pgpass-XXXXXX");
        bool ok = secretDir_ && secretDir_->isValid();
        QFile pass(ok ? secretDir_->filePath("pgpass") : QString());
        if (ok) {
            // published before the password is written
            secretDirOnForcedEnd_ = ForcedEndFiles::publish(secretDir_->path(), ForcedEndFiles::Kind::Folder);
            secretFileOnForcedEnd_ = ForcedEndFiles::publish(pass.fileName(), ForcedEndFiles::Kind::File);
        }
        ok = ok && pass.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        ok = ok && pass.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        ok = ok && pass.write(passFileLine(target.password).toUtf8()) >= 0;
        pass.close();
        if (!ok) {
            fail.reason = QStringLiteral("Nu se poate scrie fisierul de parola temporar in %1.")
                              .arg(QDir::toNativeSeparators(base));
            end(fail);
            return false;
        }
        env.insert("PGPASSFILE", pass.fileName());
    }

    process_ = new QProcess(this);
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->setProcessEnvironment(env);
    process_->setStandardInputFile(QProcess::nullDevice());
    // however the console ends (a forced end or a kill included) the dump
    // ends with it: the kernel kills it when the thread that started it, the
    // main thread, is gone
    const pid_t console = ::getpid();
    process_->setChildProcessModifier([console] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != console)
            ::_exit(127);
    });
    connect(process_, &QProcess::readyReadStandardOutput, this, &PgDumpRun::readOutput);
    connect(process_, &QProcess::finished, this, &PgDumpRun::onFinished);
    connect(process_, &QProcess::errorOccurred, this, &PgDumpRun::onError);
    stopOnEnd_ = RunningWork::add([this] { stopNow(); });
    process_->start(program_, pgDumpArguments(target, temp_, form));
    return process_ != nullptr;
}

void PgDumpRun::cancel()
{
    if (!process_)
        return;
    cancelled_ = true;
    process_->kill();
}

void PgDumpRun::stopNow()
{
    if (!process_)
        return;
    cancel();
    process_->waitForFinished(5000);
    if (process_) {
        DumpResult r;
        r.file = file_;
        r.outcome = DumpResult::Outcome::Cancelled;
        r.reason = QStringLiteral("Backup anulat.");
        end(r);
    }
}

void PgDumpRun::readOutput()
{
    if (process_)
        takeLines(splitter_.feed(process_->readAllStandardOutput()));
}

void PgDumpRun::takeLines(const QStringList& lines)
{
    // libpq reads the password file when it connects, before the tool's
    // first line: the password is not left on disk for the rest of the run
    if (!lines.isEmpty())
        removeSecret();
    for (const QString& l : lines) {
        last_ << l;
        if (last_.size() > kLastLines)
            last_.removeFirst();
        emit outputLine(l);
    }
}

void PgDumpRun::onError(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart || !process_)
        return;  // the other errors end in finished()
    DumpResult r;
    r.file = file_;
    r.reason = QStringLiteral("Eroare la executia backupului: %1 nu poate fi pornit (%2).")
                   .arg(QDir::toNativeSeparators(program_), process_->errorString());
    end(r);
}

void PgDumpRun::onFinished(int exitCode, QProcess::ExitStatus status)
{
    readOutput();
    takeLines(splitter_.finish());
    DumpResult r;
    r.file = file_;
    r.exitCode = exitCode;
    r.crashed = status == QProcess::CrashExit;
    if (cancelled_) {
        r.outcome = DumpResult::Outcome::Cancelled;
        r.reason = QStringLiteral("Backup anulat.");
    } else if (r.crashed) {
        r.reason = QStringLiteral("pg_dump s-a oprit neasteptat (%1).").arg(process_->errorString());
    } else if (exitCode != 0) {
        r.reason = QStringLiteral("pg_dump s-a terminat cu codul de eroare %1.").arg(exitCode);
    } else {
        const qint64 size = QFileInfo(temp_).size();
        if (size <= 0) {
            r.reason = QStringLiteral("ATENTIE!!! Fisierul de Backup are marime 0!");
        } else if (std::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(file_).constData()) != 0) {
            r.reason = QStringLiteral("Fisierul %1 nu poate fi scris: %2")
                           .arg(QDir::toNativeSeparators(file_), QString::fromLocal8Bit(std::strerror(errno)));
        } else {
            temp_.clear();  // it is the backup now
            tempOnForcedEnd_.withdraw();
            r.outcome = DumpResult::Outcome::Ok;
            r.size = size;
        }
    }
    end(r);
}

void PgDumpRun::end(DumpResult r)
{
    r.lastLines = last_;
    cleanUp();
    emit finished(r);
}

void PgDumpRun::cleanUp()
{
    if (!temp_.isEmpty()) {
        QFile::remove(temp_);
        temp_.clear();
    }
    tempOnForcedEnd_.withdraw();
    removeSecret();
    stopOnEnd_.release();
    if (process_) {
        process_->disconnect(this);
        process_->deleteLater();
        process_ = nullptr;
    }
}

void PgDumpRun::removeSecret()
{
    // gone before it is withdrawn, so no moment leaves it to nobody
    secretDir_.reset();
    secretFileOnForcedEnd_.withdraw();
    secretDirOnForcedEnd_.withdraw();
}

void removeLeftPasswordFolders(const QString& folder)
{
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    const int walk = ::dup(dir);
    DIR* entries = walk >= 0 ? ::fdopendir(walk) : nullptr;
    if (!entries) {
        if (walk >= 0)
            ::close(walk);
        ::close(dir);
        return;
    }
    QList<QByteArray> names;
    while (const dirent* e = ::readdir(entries))
        if (std::strncmp(e->d_name, "kwr-pgpass-", 11) == 0)
            names << QByteArray(e->d_name);
    ::closedir(entries);
    for (const QByteArray& name : names) {
        struct stat st {};
        if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)
            || st.st_uid != ::geteuid())
            continue;
        const int sub = ::openat(dir, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0)
            continue;
        struct stat opened {};
        // still the folder looked at, not one put in its place since
        if (::fstat(sub, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino)
            ::unlinkat(sub, "pgpass", 0);
        ::close(sub);
        ::unlinkat(dir, name.constData(), AT_REMOVEDIR);
    }
    ::close(dir);
}

}  // namespace kwr::admin
