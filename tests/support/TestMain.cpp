#include "TestDb.h"

#include "admin/AdminWindows.h"
#include "core/CoreSettings.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    kwr::core::declareSettings();
    kwr::admin::declareSettings();
    kwr::test::setUpEnvironment();
    return RUN_ALL_TESTS();
}
