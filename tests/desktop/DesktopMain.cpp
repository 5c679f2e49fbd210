#include "support/TestProgram.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>

// The one program whose windows go to a real X server: the display that
// scripts/test.sh starts with its window manager. Without it the tests say
// they are skipped.
int main(int argc, char** argv)
{
    const QByteArray display = qgetenv("KWR_TEST_DISPLAY");
    if (display.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        std::fprintf(stderr, "desktop tests skipped: KWR_TEST_DISPLAY names no X display with a window manager "
                             "(scripts/test.sh starts one)\n");
    } else {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", display);
    }
    return kwr::test::runTests(argc, argv, !display.isEmpty());
}
