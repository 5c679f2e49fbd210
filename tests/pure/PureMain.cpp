#include "TestPaths.h"

#include "data/AppPaths.h"

#include <QCoreApplication>
#include <ctime>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // a zone away from UTC, so a date-time shifted on its way shows up
    qputenv("TZ", "Europe/Bucharest");
    tzset();
    if (!qEnvironmentVariableIsSet("KWR_WORKBOOK_XLS_READER"))
        qputenv("KWR_WORKBOOK_XLS_READER", KWR_XLS_READER_BIN);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    kwr::declarePlatformSettings();
    return RUN_ALL_TESTS();
}
