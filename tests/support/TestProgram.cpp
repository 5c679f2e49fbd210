#include "TestProgram.h"

#include "TestDb.h"
#include "TestPaths.h"

#include "admin/AdminWindows.h"
#include "masterdata/MasterDataWindows.h"
#include "core/CoreSettings.h"
#include "core/gridstyle/TfrmGridStyle.h"
#include "integrations/IntegrationSettings.h"

#include <QApplication>
#include <ctime>
#include <gtest/gtest.h>

namespace kwr::test {

int runTests(int argc, char** argv, bool withCluster)
{
    // a zone away from UTC, so a date-time shifted on its way shows up
    qputenv("TZ", "Europe/Bucharest");
    tzset();
    if (!qEnvironmentVariableIsSet("KWR_WORKBOOK_XLS_READER"))
        qputenv("KWR_WORKBOOK_XLS_READER", KWR_XLS_READER_BIN);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    kwr::declareCoreSettings();
    kwr::admin::declareSettings();
    kwr::masterdata::declareSettings();
    kwr::integrations::declareSettings();
    kwr::TfrmGridStyle::install();
    if (withCluster)
        setUpEnvironment();
    return RUN_ALL_TESTS();
}

}  // namespace kwr::test
