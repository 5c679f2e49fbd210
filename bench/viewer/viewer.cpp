// The table viewer's resident memory over a big table: at its first screen,
// after Ctrl+End (the whole result scrolled past to its last row) and after
// Ctrl+Home back to the top. The lazy grid holds a few pages only; what may
// grow is the view's own bookkeeping per row scrolled past, guarded here at
// 64 bytes a row.
//
// usage: kwr-bench-viewer [rows]   (default 1000000; database: KWR_PG_PORT, default 54321,
//        KWR_BENCH_DATABASE, default kwr1; the table bench_viewer is made there when missing)
#include "BenchKit.h"
#include "admin/AdminWindows.h"
#include "admin/viewer/TfrmExportTable.h"
#include "core/CoreSettings.h"
#include "core/RunTime.h"
#include "core/Startup.h"
#include "core/TdmKWR.h"
#include "data/Connection.h"
#include "platform/grid/KwrGrid.h"
#include "platform/grid/LazyGridModel.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <cstdio>

using namespace kwr;

namespace {

long residentKb()
{
    QFile f("/proc/self/status");
    f.open(QIODevice::ReadOnly);
    // read whole: a /proc file has no size, so it is at its end before any read
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Lets the view settle: events handled and the viewport painted.
void settle(QWidget* viewport)
{
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    viewport->repaint();
    QApplication::processEvents();
}

void key(QWidget* view, int k)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::ControlModifier);
    QApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::ControlModifier);
    QApplication::sendEvent(view, &release);
}

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir runtime;
    bench::useConsoleDefaults(runtime.path());
    QApplication app(argc, argv);
    declareCoreSettings();
    admin::declareSettings();
    const long rows = argc > 1 ? std::max(1000L, std::atol(argv[1])) : 1000000L;
    const QString port = qEnvironmentVariable("KWR_PG_PORT", "54321");
    const QString db = qEnvironmentVariable("KWR_BENCH_DATABASE", "kwr1");
    try {
        runStartup({"127.0.0.1", db, "KWR", "kqz", port});
        Connection& c = *dmKWR->pgConn;
        if (!c.scalar("select to_regclass('bench_viewer') is not null").toBool() ||
            c.scalar("select count(*) from bench_viewer").toLongLong() != rows) {
            std::printf("creating bench_viewer (%ld rows)...\n", rows);
            std::fflush(stdout);
            c.exec("drop table if exists bench_viewer");
            c.exec(QStringLiteral("create table bench_viewer as select g as id, 'rand ' || g || ' ' || md5(g::text) "
                                  "as den, (g * 1.37)::numeric(14,2) as suma, date '2020-01-01' + g % 2000 as data "
                                  "from generate_series(1, %1) g").arg(rows));
            c.exec("vacuum analyze bench_viewer");
        }
        admin::TfrmExportTable w;
        w.resize(1000, 700);
        w.show();
        const long startKb = residentKb();
        QElapsedTimer t;
        t.start();
        w.cbTables->setEditText("bench_viewer");
        w.Button1Click();
        QWidget* view = w.cxGrid1->view();
        QWidget* viewport = w.cxGrid1->view()->viewport();
        view->setFocus();
        settle(viewport);
        const double firstMs = t.nsecsElapsed() / 1e6;
        const long firstKb = residentKb();
        t.restart();
        key(view, Qt::Key_End);
        settle(viewport);
        const double endMs = t.nsecsElapsed() / 1e6;
        const long endKb = residentKb();
        LazyGridModel* m = w.cxGrid1->lazyModel();
        const long scrolled = m->rowCount();
        t.restart();
        key(view, Qt::Key_Home);
        settle(viewport);
        const double backMs = t.nsecsElapsed() / 1e6;
        const long backKb = residentKb();
        if (scrolled != rows) {
            std::fprintf(stderr, "Ctrl+End reached row %ld of %ld\n", scrolled, rows);
            return 1;
        }
        const double perRow = double(std::max(endKb, backKb) - firstKb) * 1024.0 / double(scrolled);
        std::printf("table viewer over bench_viewer (%ld rows), resident memory of the process\n", rows);
        std::printf("  %-44s %8.1f MB\n", "before opening the table", startKb / 1024.0);
        std::printf("  %-44s %8.1f MB   %8.0f ms\n", "first screen", firstKb / 1024.0, firstMs);
        std::printf("  %-44s %8.1f MB   %8.0f ms   rows held %d\n", "after Ctrl+End (last row)", endKb / 1024.0,
                    endMs, m->heldRows());
        std::printf("  %-44s %8.1f MB   %8.0f ms   rows held %d\n", "after Ctrl+Home (back to the top)",
                    backKb / 1024.0, backMs, m->heldRows());
        const bool ok = perRow <= 64;
        std::printf("  %-44s %8.1f bytes   guard at most 64: %s\n", "growth per row scrolled past", perRow,
                    ok ? "met" : "NOT met");
        w.close();
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
