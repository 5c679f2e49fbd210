#include "admin/users/TfrmUtilizatori.h"
#include "platform/DateEdit.h"
#include "platform/grid/ClientGridModel.h"
#include "platform/grid/KwrGrid.h"
#include "support/ConsoleSuite.h"

#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace kwr;
using namespace kwr::admin;

namespace {

class FailedLoginTimesTest : public test::ConsoleSuite<FailedLoginTimesTest> {
public:
    static constexpr const char* kTag = "loginTimes";
};

}  // namespace

// "Login-uri esuate" in a zone with daylight saving: a row keyed by an hour
// the zone skips, and one keyed to the microsecond by the table's default,
// show their times as stored, take a time typed back by exactly the zone's
// offset, and are deleted by their keys.
TEST_F(FailedLoginTimesTest, FailedLogInsKeepTheirWallTimes)
{
    ASSERT_EQ(QTimeZone::systemTimeZoneId(), "Europe/Bucharest");
    check->exec("update config_kwr set da_nu_vantor = true");
    check->exec("delete from vantor_esuat where emitent = 'ANA'");
    check->exec("insert into vantor_esuat values ('ANA', '2026-03-29 03:30:00', '2023-12-15 08:30:00')");
    check->exec("insert into vantor_esuat (emitent, data_login_esuat, data_blocare) "
                "values ('ANA', '2026-03-30 10:00:00.123456', '2023-12-15 08:30:00')");
    TfrmUtilizatori users;
    users.show();
    check->exec("update config_kwr set da_nu_vantor = false");
    ASSERT_TRUE(users.dsemitent->locate("emitent", "ANA"));
    KwrGrid* g = users.gridEsuat;
    Dataset* ds = g->dataset();
    ASSERT_EQ(ds->recordCount(), 2);
    ClientGridModel* m = g->clientModel();
    const QStringList keys{"29.03.2026 03:30:00", "30.03.2026 10:00:00"};
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(keys[row].toStdString());
        EXPECT_EQ(m->indexOfSourceRow(row, m->fieldIndex("data_login_esuat")).data().toString(), keys[row]);
        const QModelIndex i = m->indexOfSourceRow(row, m->fieldIndex("data_blocare"));
        ASSERT_TRUE(i.isValid());
        g->activateWindow();
        g->view()->setFocus();
        g->view()->setCurrentIndex(i);
        g->view()->edit(i);
        auto* editor = qobject_cast<DateTimeEdit*>(g->view()->indexWidget(i));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), "15.12.2023 08:30:00");
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "15.12.2023 06:30:00");  // back by the zone's offset
        g->view()->commitOpenEditor();
        g->navigate(KwrGrid::NavButton::Post);
        EXPECT_EQ(ds->state(), Dataset::State::Browse);
        EXPECT_EQ(check->scalar("select count(*) from vantor_esuat "
                                "where emitent = 'ANA' and data_blocare = '2023-12-15 06:30:00'").toInt(), row + 1);
        EXPECT_EQ(i.data().toString(), "15.12.2023 06:30:00");
    }
    ds->first();
    ds->remove();
    ds->remove();
    EXPECT_EQ(check->scalar("select count(*) from vantor_esuat where emitent = 'ANA'").toInt(), 0);
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('\n').toStdString();
}
