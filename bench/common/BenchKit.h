// Shared by the benchmark programs: cases run in child processes (so each
// has its own peak resident size), alternated, and summarised by median.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench {

struct Sample {
    double seconds = 0;  // as the child measured it, or the wall time of the child
    long peakKb = 0;     // the child's peak resident size
    QByteArray out;      // what the child printed
};

// Runs program with args; env entries are added to this process's
// environment. A child that prints "seconds: X" gives its own time (a clock
// it started after its set-up); otherwise the wall time from start to exit.
inline Sample runChild(const QString& program, const QStringList& args, const QStringList& env = {},
                       bool quietStderr = false)
{
    int pipefd[2];
    if (pipe(pipefd) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    std::vector<std::string> argStore{program.toStdString()};
    for (const QString& a : args)
        argStore.push_back(a.toStdString());
    std::vector<char*> argv;
    for (auto& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (const QString& e : env)
        envStore.push_back(e.toStdString());
    QElapsedTimer wall;
    wall.start();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (pid == 0) {
        dup2(pipefd[1], 1);
        close(pipefd[0]);
        close(pipefd[1]);
        if (quietStderr) {
            if (FILE* n = std::fopen("/dev/null", "w"))
                dup2(fileno(n), 2);
        }
        for (auto& e : envStore)
            putenv(e.data());
        execvp(argv[0], argv.data());
        std::perror("exec");
        _exit(127);
    }
    close(pipefd[1]);
    Sample s;
    char buf[4096];
    ssize_t n;
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0)
        s.out.append(buf, int(n));
    close(pipefd[0]);
    int status = 0;
    struct rusage ru {};
    wait4(pid, &status, 0, &ru);
    const double wallSeconds = wall.nsecsElapsed() / 1e9;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d):\n%s\n", qPrintable(program), status, s.out.constData());
        std::exit(1);
    }
    s.peakKb = ru.ru_maxrss;
    s.seconds = wallSeconds;
    const int at = s.out.lastIndexOf("seconds: ");
    if (at >= 0)
        s.seconds = s.out.mid(at + 9).split('\n').value(0).trimmed().toDouble();
    return s;
}

// The line a child prints for runChild.
inline void printSeconds(double seconds)
{
    std::printf("seconds: %.6f\n", seconds);
    std::fflush(stdout);
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// (max - min) / median, in percent
inline double spreadPercent(const std::vector<double>& v)
{
    if (v.empty())
        return 0;
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    const double m = median(v);
    return m > 0 ? (*hi - *lo) / m * 100 : 0;
}

inline long maxOf(const std::vector<long>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

inline const char* verdict(bool met) { return met ? "met" : "NOT met"; }

// Per case: its times and peaks over the rounds.
struct Series {
    std::vector<double> seconds;
    std::vector<long> peakKb;
    void add(const Sample& s)
    {
        seconds.push_back(s.seconds);
        peakKb.push_back(s.peakKb);
    }
    double med() const { return median(seconds); }
    double peakMb() const { return maxOf(peakKb) / 1024.0; }
};

// One case's figures over the rounds: each round in the order run, then the
// median, minimum and maximum (scale: 1000 shows seconds as milliseconds).
inline void printRounds(const char* name, const std::vector<double>& v, double scale = 1000, const char* unit = "ms",
                        int decimals = 1)
{
    std::printf("  %-44s", name);
    for (double x : v)
        std::printf(" %.*f", decimals, x * scale);
    if (!v.empty()) {
        const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        std::printf("   median %.*f %s (min %.*f, max %.*f)", decimals, median(v) * scale, unit, decimals, *lo * scale,
                    decimals, *hi * scale);
    }
    std::printf("\n");
    std::fflush(stdout);
}

// For a benchmark that runs parts of the console in its own process (call
// before QApplication): no screen, and an empty settings file in dir, so
// every setting is at its default whatever the user's own.
inline void useConsoleDefaults(const QString& dir)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir + "/config"));
    qputenv("KWR_SETTINGS", QFile::encodeName(dir + "/kwr-system.ini"));
    qputenv("KWR_UI_MESSAGES", "stderr");
}

// Runs each case once per round, the order alternating between rounds.
inline void alternate(int rounds, const std::vector<std::function<void()>>& cases)
{
    for (int r = 0; r < rounds; ++r) {
        if (r % 2 == 0)
            for (const auto& c : cases)
                c();
        else
            for (auto it = cases.rbegin(); it != cases.rend(); ++it)
                (*it)();
    }
}

}  // namespace bench
