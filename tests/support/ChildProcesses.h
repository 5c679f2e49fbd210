#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/types.h>

namespace kwr::test {

// True while the process runs (a zombie has ended).
inline bool running(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray s = stat.readAll();
    const qsizetype close = s.lastIndexOf(')');
    return close >= 0 && s.mid(close + 2, 1) != "Z";
}

// Whether `sig`, sent to the process, still waits to be taken by it.
inline bool signalPending(qint64 pid, int sig)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if ((line.startsWith("SigPnd:") || line.startsWith("ShdPnd:"))
            && (line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ULL << (sig - 1))) != 0)
            return true;
    return false;
}

// Waits (without an event loop) until the process has ended.
inline bool ended(qint64 pid, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (running(pid)) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Waits (without an event loop) until `done` holds.
template <class F>
bool eventually(F done, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Runs the event loop until `done` holds (false on time-out).
template <class F>
bool waitUntil(F done, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

// The dump runs' password folders in a folder.
inline QStringList passwordFolders(const QString& folder)
{
    return QDir(folder).entryList({"kwr-pgpass-*"}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

// A pg_dump stand-in for backup/pg_dump: it connects with pg_dump's
// arguments and the password file it is given (through psql), says so,
// prints pg_dump's first line once allowed, then waits to be stopped.
class DumpStandIn {
public:
    DumpStandIn()
    {
        QFile f(program());
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n"
                "while [ $# -gt 1 ]; do\n"
                "  case \"$1\" in --host) h=$2;; --port) p=$2;; --username) u=$2;; esac\n"
                "  shift\n"
                "done\n"
                "psql -X -w -q -A -t -h \"$h\" -p \"$p\" -U \"$u\" -d \"$1\" -c 'select 1' >/dev/null || exit 1\n"
                "cd '" + QFile::encodeName(marks_.path()) + "' || exit 1\n"
                "echo \"$$ $PGPASSFILE\" > connected.new && mv connected.new connected\n"
                "while [ ! -e go ]; do sleep 0.05; done\n"
                "echo 'pg_dump: last built-in OID is 16383'\n"
                "exec sleep 600\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~DumpStandIn()
    {
        // a failed test leaves nothing running
        if (running(pid()))
            ::kill(pid_t(pid()), SIGKILL);
    }

    QString program() const { return marks_.filePath("pg_dump"); }
    bool connected() const { return QFile::exists(marks_.filePath("connected")); }
    qint64 pid() const { return mark(0).toLongLong(); }
    // The password file it connected with.
    QString passwordFile() const { return QString::fromLocal8Bit(mark(1)); }
    void allowFirstLine() const { QFile(marks_.filePath("go")).open(QIODevice::WriteOnly); }

private:
    QByteArray mark(int i) const
    {
        QFile f(marks_.filePath("connected"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll().trimmed().split(' ').value(i);
    }
    QTemporaryDir marks_;
};

}  // namespace kwr::test
