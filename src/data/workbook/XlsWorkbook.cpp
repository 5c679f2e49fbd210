#include "WorkbookFormats.h"
#include "XlsStream.h"

#include "data/AppPaths.h"
#include "data/RunningWork.h"
#include "data/Settings.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kwr::workbook {

namespace {

// Limits of one reader run: its address space, its processor time, and how
// long the console waits for its next bytes before it stops it.
constexpr int kReaderMemoryMb = 2048;
constexpr int kReaderCpuSeconds = 300;
constexpr int kReaderIdleSeconds = 120;

QString readerProgram()
{
    const QString s = Settings::instance().value(QStringLiteral("workbook/xls_reader"));
    return s.isEmpty() ? programFolder() + QStringLiteral("/kwr-xls-reader") : s;
}

// One run of kwr-xls-reader over a file: the reader's stream, read with a
// time-out. Whatever way the reader ends early (a crash, a kill, a limit) the
// file is reported as unreadable; the reader never outlives this object, and
// an end of the console kills it. It is unregistered before it is reaped, so
// no kill can reach a process that took its number.
class ReaderRun {
public:
    ReaderRun(const QString& path, const QStringList& extra) : fileName_(QFileInfo(path).fileName())
    {
        const QString program = readerProgram();
        if (!QFileInfo(program).isExecutable())
            throw Error(QStringLiteral("Fisierul %1 nu poate fi citit: lipseste cititorul de fisiere .xls (%2).")
                            .arg(fileName_, program));
        QList<QByteArray> args{QFile::encodeName(program),
                               "--memory-mb", QByteArray::number(kReaderMemoryMb),
                               "--cpu-seconds", QByteArray::number(kReaderCpuSeconds),
                               QFile::encodeName(path)};
        for (const QString& e : extra)
            args << e.toUtf8();
        std::vector<char*> argv;
        for (QByteArray& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            throw Error(QStringLiteral("Fisierul %1 nu poate fi citit: %2").arg(fileName_, QString::fromLocal8Bit(std::strerror(errno))));
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        ::close(fds[1]);
        fd_ = fds[0];
        if (rc != 0) {
            pid_ = -1;
            throw Error(QStringLiteral("Fisierul %1 nu poate fi citit: cititorul de fisiere .xls nu porneste (%2).")
                            .arg(fileName_, QString::fromLocal8Bit(std::strerror(rc))));
        }
        stopOnEnd_ = RunningWork::add([pid = pid_] { ::kill(pid, SIGKILL); });
    }
    ~ReaderRun()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (pid_ > 0) {
            stopOnEnd_.release();
            ::kill(pid_, SIGKILL);
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }

    template <typename T>
    T value()
    {
        T v;
        read(&v, sizeof v);
        return v;
    }
    QByteArray bytes()
    {
        const auto n = value<quint32>();
        if (n > (64u << 20))
            broken(QStringLiteral("date invalide de la cititor"));
        QByteArray b(qsizetype(n), Qt::Uninitialized);
        read(b.data(), n);
        return b;
    }
    // The next frame's tag; an 'X' frame becomes the file's error.
    char tag()
    {
        const char t = value<char>();
        if (t == 'X')
            throw Error(QStringLiteral("Fisierul %1 nu poate fi citit ca registru Excel: %2")
                            .arg(fileName_, QString::fromUtf8(bytes())));
        return t;
    }
    // After the last frame: the reader ends by itself.
    void finish()
    {
        ::close(fd_);
        fd_ = -1;
        stopOnEnd_.release();
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    [[noreturn]] void broken(const QString& why)
    {
        throw Error(QStringLiteral("Fisierul %1 nu poate fi citit: %2.").arg(fileName_, why));
    }

private:
    void read(void* to, size_t n)
    {
        auto* p = static_cast<char*>(to);
        while (n > 0) {
            if (at_ < have_) {
                const size_t k = qMin(n, have_ - at_);
                std::memcpy(p, buf_ + at_, k);
                at_ += k;
                p += k;
                n -= k;
                continue;
            }
            if (fd_ < 0)
                broken(QStringLiteral("date invalide de la cititor"));
            pollfd pfd{fd_, POLLIN, 0};
            const int r = ::poll(&pfd, 1, kReaderIdleSeconds * 1000);
            if (r < 0 && errno == EINTR)
                continue;
            if (r == 0)
                broken(QStringLiteral("citirea a depasit %1 secunde si a fost oprita").arg(kReaderIdleSeconds));
            const ssize_t got = ::read(fd_, buf_, sizeof buf_);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                ended();
            at_ = 0;
            have_ = size_t(got);
        }
    }
    // The stream stopped in the middle: say how the reader ended.
    [[noreturn]] void ended()
    {
        ::close(fd_);
        fd_ = -1;
        stopOnEnd_.release();
        int status = 0;
        pid_t r;
        while ((r = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        if (r > 0 && WIFSIGNALED(status))
            broken(QStringLiteral("fisierul este deteriorat (cititorul de fisiere .xls s-a oprit cu semnalul %1)")
                       .arg(WTERMSIG(status)));
        broken(QStringLiteral("fisierul este deteriorat (cititorul de fisiere .xls s-a oprit inainte de sfarsit)"));
    }

    QString fileName_;
    pid_t pid_ = -1;
    RunningWork::Registration stopOnEnd_;
    int fd_ = -1;
    char buf_[1 << 16];
    size_t at_ = 0, have_ = 0;
};

class XlsSheet : public SheetReader {
public:
    XlsSheet(const QString& path, int index) : run_(std::make_unique<ReaderRun>(path, QStringList{QString::number(index)}))
    {
        if (run_->tag() != 'D')
            run_->broken(QStringLiteral("date invalide de la cititor"));
        rows_ = run_->value<quint32>();
        run_->value<quint32>();  // columns
    }
    qint64 rowCountHint() const override { return rows_; }

    bool next(SheetRow& row) override
    {
        row.clear();
        if (!havePending_ && !ended_)
            readRow();
        if (!havePending_)
            return false;
        if (pendingIndex_ > emitted_) {
            ++emitted_;  // a row without values between two with values
            return true;
        }
        row.swap(pending_);
        havePending_ = false;
        ++emitted_;
        return true;
    }

private:
    void readRow()
    {
        const char t = run_->tag();
        if (t == 'E') {
            ended_ = true;
            run_->finish();
            return;
        }
        if (t != 'R')
            run_->broken(QStringLiteral("date invalide de la cititor"));
        const auto index = run_->value<quint32>();
        const auto n = run_->value<quint16>();
        if (index < emitted_ || index >= xlsstream::kMaxRows || n > xlsstream::kMaxColumns)
            run_->broken(QStringLiteral("date invalide de la cititor"));
        pendingIndex_ = index;
        pending_ = SheetRow(n);
        for (int c = 0; c < n; ++c) {
            switch (run_->value<quint8>()) {
            case xlsstream::Empty:
                break;
            case xlsstream::Int:
                pending_[c] = qint64(run_->value<qint64>());
                break;
            case xlsstream::Double: {
                const double d = run_->value<double>();
                if (d == double(qint64(d)) && std::abs(d) < 9007199254740992.0)
                    pending_[c] = qint64(d);
                else
                    pending_[c] = d;
                break;
            }
            case xlsstream::Text:
                pending_[c] = QString::fromUtf8(run_->bytes());
                break;
            case xlsstream::Date:
                pending_[c] = QDate::fromString(QString::fromLatin1(run_->bytes()), QStringLiteral("yyyy-MM-dd"));
                break;
            case xlsstream::DateTime: {
                const QString s = QString::fromLatin1(run_->bytes());
                pending_[c] = QDateTime(QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd")),
                                        QTime::fromString(s.mid(11), QStringLiteral("hh:mm:ss")), Qt::UTC);
                break;
            }
            case xlsstream::Time:
                pending_[c] = QTime::fromString(QString::fromLatin1(run_->bytes()), QStringLiteral("hh:mm:ss"));
                break;
            default:
                run_->broken(QStringLiteral("date invalide de la cititor"));
            }
        }
        havePending_ = true;
    }

    std::unique_ptr<ReaderRun> run_;
    qint64 rows_ = 0;
    qint64 emitted_ = 0;  // rows handed out
    qint64 pendingIndex_ = 0;
    SheetRow pending_;
    bool havePending_ = false;
    bool ended_ = false;
};

class XlsBook : public Workbook {
public:
    explicit XlsBook(const QString& path)
    {
        path_ = path;
        format_ = Format::Xls;
        ReaderRun run(path, {});
        if (run.tag() != 'B')
            run.broken(QStringLiteral("date invalide de la cititor"));
        const bool password = run.value<quint8>() != 0;
        const auto count = run.value<quint32>();
        for (quint32 i = 0; i < count; ++i)
            names_ << QString::fromUtf8(run.bytes());
        run.finish();
        if (password)
            throw Error(QStringLiteral("Fisierul %1 este protejat cu parola.").arg(QFileInfo(path).fileName()));
    }
    QStringList sheetNames() const override { return names_; }
    std::unique_ptr<SheetReader> sheet(int index) override
    {
        if (index < 0 || index >= names_.size())
            throw Error(QStringLiteral("Registrul nu are foaia %1.").arg(index + 1));
        return std::make_unique<XlsSheet>(path_, index);
    }
    using Workbook::sheet;

private:
    QStringList names_;
};

}  // namespace

std::unique_ptr<Workbook> openXls(const QString& path)
{
    return std::make_unique<XlsBook>(path);
}

}  // namespace kwr::workbook
