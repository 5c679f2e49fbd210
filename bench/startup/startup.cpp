// Start-up time of the console (process start until its menu window has been
// painted once, offscreen) beside a floor: a minimal program that opens one
// libpq connection and runs one query. Both are started as processes,
// alternating, and timed until they print "ready". The console reads its
// settings from a file made here, not from the user's own.
//
// usage: kwr-bench-startup [runs]   (the demo database: KWR_PG_PORT, default 54321)
#include "BenchKit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double timeRun(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForStarted())
        qFatal("cannot start %s", qPrintable(program));
    QByteArray out;
    while (!out.contains("ready")) {
        if (!p.waitForReadyRead(30000))
            qFatal("%s did not get ready: %s", qPrintable(program), p.readAllStandardError().constData());
        out += p.readAllStandardOutput();
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    p.waitForFinished(30000);
    if (p.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    const QString port = qEnvironmentVariable("KWR_PG_PORT", "54321");
    const QString password = qEnvironmentVariable("KWR_DATABASE_PASSWORD", "pelqir");

    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KWR_QUIT_WHEN_READY", "1");
    env.insert("KWR_UI_MESSAGES", "stderr");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    // an empty settings file: every setting at its default
    const QString settings = runtime.filePath("kwr-system.ini");
    QFile(settings).open(QIODevice::WriteOnly);
    env.insert("KWR_SETTINGS", settings);
    env.insert("XDG_CONFIG_HOME", runtime.filePath("config"));

    const QStringList consoleArgs{"127.0.0.1", "kwr1", "KWR", "kqz", port};
    const QStringList floorArgs{"127.0.0.1", port, "kwr1", "kwr", password};

    // warm-up: page cache, server caches
    timeRun(KWR_CONSOLE_BIN, consoleArgs, env);
    timeRun(KWR_FLOOR_BIN, floorArgs, env);

    std::vector<double> console, floor;
    bench::alternate(runs, {[&] { console.push_back(timeRun(KWR_CONSOLE_BIN, consoleArgs, env)); },
                            [&] { floor.push_back(timeRun(KWR_FLOOR_BIN, floorArgs, env)); }});
    const double c = bench::median(console), f = bench::median(floor);
    std::printf("start-up until the menu window's first paint (%d runs each, alternated; each run, then the median)\n",
                runs);
    bench::printRounds("console (kwr-system, offscreen)", console, 1);
    bench::printRounds("floor (libpq: connect + one query)", floor, 1);
    std::printf("  %-44s %8.2fx   goal at most 3x: %s\n", "ratio", c / f, bench::verdict(c / f <= 3));
    return 0;
}
