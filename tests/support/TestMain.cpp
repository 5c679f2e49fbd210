#include "TestProgram.h"

#include <QByteArray>
#include <QtGlobal>

int main(int argc, char** argv)
{
    // widgets without a window system, whatever the environment says
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return kwr::test::runTests(argc, argv);
}
