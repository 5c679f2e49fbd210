// Start-up time of the console (process start until its main window is up,
// offscreen) beside a floor: a minimal program that opens one libpq
// connection and runs one query. Both are started as processes, alternating,
// and timed until they print "ready".
//
// usage: kwr-bench-startup [runs]   (the demo database: KWR_PG_PORT, default 54321)
#include <QCoreApplication>
#include <QElapsedTimer>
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

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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

    const QStringList consoleArgs{"127.0.0.1", "kwr1", "KWR", "kqz", port};
    const QStringList floorArgs{"127.0.0.1", port, "kwr1", "kwr", password};

    // warm-up: page cache, server caches
    timeRun(KWR_CONSOLE_BIN, consoleArgs, env);
    timeRun(KWR_FLOOR_BIN, floorArgs, env);

    std::vector<double> console, floor;
    for (int i = 0; i < runs; ++i) {
        console.push_back(timeRun(KWR_CONSOLE_BIN, consoleArgs, env));
        floor.push_back(timeRun(KWR_FLOOR_BIN, floorArgs, env));
    }
    const double c = median(console), f = median(floor);
    std::printf("start-up until the main window is ready (%d runs each, median)\n", runs);
    std::printf("  %-44s %8.1f ms\n", "console (kwr-system, offscreen)", c);
    std::printf("  %-44s %8.1f ms\n", "floor (libpq: connect + one query)", f);
    std::printf("  %-44s %8.2fx   (goal: at most 3x)\n", "ratio", c / f);
    return 0;
}
