#include "admin/AdminWindows.h"
#include "admin/backup/PgDump.h"
#include "masterdata/MasterDataWindows.h"
#include "core/CoreSettings.h"
#include "core/RunTime.h"
#include "core/Startup.h"
#include "core/TdmKWR.h"
#include "core/gridstyle/TfrmGridStyle.h"
#include "core/menu/TfrmMenuSystem.h"
#include "integrations/IntegrationSettings.h"
#include "platform/Application.h"
#include "data/AppPaths.h"
#include "data/InstanceLock.h"
#include "data/Messages.h"
#include "data/Settings.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

namespace {

// Says "ready" once the window's first paint is done, then closes it.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* window) : QObject(window), window_(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // after this paint event has been handled
            QTimer::singleShot(0, window_, [w = window_] {
                std::printf("ready\n");
                std::fflush(stdout);
                w->close();
            });
        }
        return false;
    }

private:
    QWidget* window_;
    bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    // The five values exactly as given, before Qt takes its own options out.
    QStringList values;
    for (int i = 1; i < argc; ++i)
        values << QString::fromLocal8Bit(argv[i]);
    if (argc == 6) {
        // The launcher passes the user's password as the fourth value: blank
        // our copy at once, so the process list (/proc/PID/cmdline) no longer
        // shows it. "-" there means: take it from KWR_USER_PASSWORD, which
        // the programs started later do not inherit.
        std::memset(argv[4], 0, std::strlen(argv[4]));
        if (values[3] == QLatin1String("-")) {
            values[3] = qEnvironmentVariable("KWR_USER_PASSWORD");
            qunsetenv("KWR_USER_PASSWORD");
        }
    }

    kwr::Application app(argc, argv);
    app.setApplicationName("kwr-system");
    kwr::declareCoreSettings();
    kwr::admin::declareSettings();
    kwr::masterdata::declareSettings();
    kwr::integrations::declareSettings();
    kwr::admin::registerWindows();
    kwr::masterdata::registerWindows();
    kwr::TfrmGridStyle::install();

    kwr::MessageBoxSink boxes;
    kwr::StderrSink console;
    const bool headless = kwr::Settings::instance().value("ui/messages") == "stderr";
    kwr::setMessageSink(headless ? static_cast<kwr::MessageSink*>(&console) : &boxes);

    // SIGTERM, SIGINT, SIGHUP: the end without the windows' guards. The
    // signal is read by the event loop, which runs once the menu window is up.
    QPointer<kwr::TfrmMenuSystem> frmMenuSystem;
    app.onTerminationRequest([&] {
        if (frmMenuSystem)
            frmMenuSystem->endOnSignal();
        else
            QCoreApplication::exit(0);
    });

    kwr::InstanceLock lock("Tavora");
    if (!lock.tryAcquire()) {
        if (!lock.error().isEmpty()) {
            kwr::showError(lock.error());
            return 1;
        }
        kwr::showError(QStringLiteral("Aplicatia Tavora ruleaza deja!"));
        return 2;
    }
    // a password file a killed run left (no other copy runs now)
    kwr::admin::removeLeftPasswordFolders(kwr::runtimeFolder());

    try {
        kwr::runStartup(values, [] { kwr::Application::warmUpFonts(); });
    } catch (const std::exception& e) {
        kwr::showError(kwr::exceptionText(e));
        delete kwr::dmKWR;
        return 1;
    }

    frmMenuSystem = new kwr::TfrmMenuSystem;
    frmMenuSystem->endProgramOnClose();
    frmMenuSystem->show();

    // For the start-up benchmark and smoke runs: close once the window has
    // been painted the first time.
    if (qEnvironmentVariableIsSet("KWR_QUIT_WHEN_READY"))
        frmMenuSystem->installEventFilter(new FirstPaint(frmMenuSystem.data()));

    const int rc = app.exec();
    delete kwr::dmKWR;
    return rc;
}
