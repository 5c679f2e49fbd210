#include "admin/users/TfrmUtilizatori.h"
#include "platform/DateEdit.h"
#include "platform/grid/ClientGridModel.h"
#include "platform/grid/KwrGrid.h"
#include "support/ConsoleSuite.h"
#include "support/ZoneScope.h"

#include <QSqlQuery>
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

// Two failed log-ins of one user in one millisecond (the table's
// clock_timestamp() default can do that): an edit or a delete of either
// writes that row alone, whatever the machine's zone; a row whose key
// another session changed meanwhile is reported, nothing written.
TEST_F(FailedLoginTimesTest, EachFailedLogInIsWrittenByItsOwnKey)
{
    const QString first = "2026-03-29 03:30:00.123456", second = "2026-03-29 03:30:00.123789";
    const QString blocked = "2026-04-02 10:00:00";
    const QString notFound = "Randul nu a fost gasit in vantor_esuat: a fost modificat sau sters de alt utilizator.";
    const struct {
        bool remove;
        int row;
        bool movedByOther;  // the row's key changed by another session first
        QStringList after;  // the user's rows: key, blocked
    } cases[] = {
        {false, 0, false, {first + " " + blocked, second + " -"}},
        {false, 1, false, {first + " 2026-11-01 01:30:00", second + " " + blocked}},
        {true, 0, false, {second + " -"}},
        {true, 1, false, {first + " 2026-11-01 01:30:00"}},
        {false, 1, true, {first + " 2026-11-01 01:30:00", "2026-03-29 03:30:00.12379 -"}},
        {true, 1, true, {first + " 2026-11-01 01:30:00", "2026-03-29 03:30:00.12379 -"}},
    };
    auto stored = [&] {
        QStringList out;
        QSqlQuery q = check->exec("select data_login_esuat::text || ' ' || coalesce(data_blocare::text, '-') "
                                  "from vantor_esuat where emitent = 'ANA' order by data_login_esuat");
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    check->exec("update config_kwr set da_nu_vantor = true");
    for (const char* zone : {"UTC", "Europe/Bucharest", "America/New_York"}) {
        const test::ZoneScope scope(zone);
        TfrmUtilizatori users;
        users.show();
        ASSERT_TRUE(users.dsemitent->locate("emitent", "ANA"));
        Dataset* ds = users.dsVantorEsuat;
        ClientGridModel* m = users.gridEsuat->clientModel();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(zone) + (c.remove ? " delete " : " edit ") + std::to_string(c.row)
                         + (c.movedByOther ? " moved" : ""));
            check->exec("delete from vantor_esuat where emitent = 'ANA'");
            check->exec("insert into vantor_esuat values ('ANA', cast(:a as timestamp), '2026-11-01 01:30'), "
                        "('ANA', cast(:b as timestamp), null)",
                        {{"a", first}, {"b", second}});
            ds->refresh();
            ASSERT_EQ(ds->recordCount(), 2);
            for (int row = 0; row < 2; ++row)
                EXPECT_EQ(m->indexOfSourceRow(row, m->fieldIndex("data_login_esuat")).data().toString(),
                          "29.03.2026 03:30:00");
            if (c.movedByOther)
                check->exec("update vantor_esuat set data_login_esuat = '2026-03-29 03:30:00.12379' "
                            "where emitent = 'ANA' and data_login_esuat = cast(:b as timestamp)", {{"b", second}});
            ds->setRecNo(c.row);
            try {
                if (c.remove) {
                    ds->remove();
                } else {
                    ds->edit();
                    ds->setValue("data_blocare", QDateTime(QDate(2026, 4, 2), QTime(10, 0), Qt::UTC));
                    ds->post();
                }
                EXPECT_FALSE(c.movedByOther) << "written";
            } catch (const DbError& e) {
                EXPECT_TRUE(c.movedByOther) << e.message().toStdString();
                EXPECT_EQ(e.message(), notFound);
                ds->cancel();
            }
            EXPECT_EQ(stored(), c.after);
            EXPECT_EQ(ds->recordCount(), c.remove && !c.movedByOther ? 1 : 2);
        }
        users.close();
    }
    check->exec("update config_kwr set da_nu_vantor = false");
    check->exec("delete from vantor_esuat where emitent = 'ANA'");
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('\n').toStdString();
}
