#include "data/Dataset.h"
#include "platform/grid/DatasetModel.h"
#include "support/DatabaseSuite.h"
#include "support/TestDb.h"
#include "support/ZoneScope.h"

#include <QDate>
#include <QSqlQuery>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace kwr;

namespace {

class DatasetTest : public test::DatabaseSuite<DatasetTest> {
public:
    static constexpr const char* kTag = "dataset";

protected:

    void SetUp() override
    {
        conn = test::connect(db_->name());
        conn->exec("drop table if exists ds_t");
        conn->exec(R"(create table ds_t (
            id serial primary key,
            cod varchar(20) not null,
            den varchar(100),
            activ boolean default true,
            suma numeric(18,4),
            data date,
            creat timestamp default clock_timestamp()))");
        conn->exec(R"(insert into ds_t(cod, den, suma, data) values
            ('A', 'Alfa', 1.5, '2024-01-01'), ('B', 'Beta', null, null), ('C', 'Gama', 3, '2024-03-03'))");
        other = test::connect(db_->name());
    }

    QVariant dbValue(const QString& sql) { return other->scalar(sql); }

    std::unique_ptr<Connection> conn;
    std::unique_ptr<Connection> other;
};

}  // namespace

TEST_F(DatasetTest, OpensWithParametersAndWalksRowsWithTypedValues)
{
    Dataset ds(conn.get(), "select * from ds_t where cod <> :skip -- not :this\norder by cod");
    ds.setParam("skip", "B");
    ds.open();
    ASSERT_EQ(ds.recordCount(), 2);
    QStringList codes;
    for (ds.first(); !ds.eof(); ds.next())
        codes << ds.text("cod");
    EXPECT_EQ(codes, QStringList({"A", "C"}));
    ds.first();
    EXPECT_EQ(ds.value("suma").toString(), "1.5000");  // never through a double
    EXPECT_EQ(ds.value("data").toDate(), QDate(2024, 1, 1));
    EXPECT_EQ(ds.value("activ").metaType().id(), QMetaType::Bool);
    EXPECT_TRUE(ds.locate("cod", "C"));
    EXPECT_EQ(ds.text("den"), "Gama");
    EXPECT_FALSE(ds.locate("cod", "Z"));
    EXPECT_EQ(ds.updateTable(), "ds_t");
}

TEST_F(DatasetTest, AppendPostsAndRereadsServerDefaults)
{
    Dataset ds(conn.get(), "select * from ds_t order by id");
    QStringList calls;
    ds.onNewRecord = [&](Dataset& d) {
        calls << "new";
        d.setValue("den", "implicit");
    };
    ds.beforePost = [&](Dataset&) { calls << "beforePost"; };
    ds.afterPost = [&](Dataset& d) { calls << "afterPost:" + d.text("cod"); };
    ds.open();
    ds.setRecNo(1);
    ds.append();
    EXPECT_EQ(ds.state(), Dataset::State::Insert);
    // the stored rows keep their values while the new one is typed
    EXPECT_EQ(ds.value(1, ds.fieldIndex("cod")).toString(), "B");
    EXPECT_EQ(ds.value(3, ds.fieldIndex("den")).toString(), "implicit");
    ds.setValue("cod", "D");
    ds.post();
    EXPECT_EQ(calls, QStringList({"new", "beforePost", "afterPost:D"}));
    EXPECT_EQ(ds.state(), Dataset::State::Browse);
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_EQ(ds.value("id").toInt(), 4);            // serial from the server
    EXPECT_TRUE(ds.value("activ").toBool());         // column default
    EXPECT_FALSE(ds.isNull("creat"));
    EXPECT_EQ(dbValue("select den from ds_t where cod = 'D'").toString(), "implicit");
}

TEST_F(DatasetTest, EditWritesOnlyChangedColumnsByKey)
{
    Dataset ds(conn.get(), "select * from ds_t order by cod");
    ds.open();
    ASSERT_TRUE(ds.locate("cod", "A"));
    ds.edit();
    // another session changes a column this edit does not touch
    other->exec("update ds_t set den = 'Alfa 2' where cod = 'A'");
    ds.setValue("suma", "7.25");
    EXPECT_EQ(ds.oldValue("suma").toString(), "1.5000");
    ds.post();
    EXPECT_EQ(dbValue("select den from ds_t where cod = 'A'").toString(), "Alfa 2");
    EXPECT_EQ(dbValue("select suma::text from ds_t where cod = 'A'").toString(), "7.2500");
    EXPECT_EQ(ds.text("den"), "Alfa 2");  // the posted row is read back
    EXPECT_EQ(ds.text("suma"), "7.2500");

    // an edit that changes nothing sends nothing
    ds.edit();
    ds.setValue("den", "Alfa 2");
    ds.post();
    EXPECT_EQ(ds.state(), Dataset::State::Browse);
}

TEST_F(DatasetTest, DateTimesKeepTheirWallTime)
{
    conn->exec("create temp table ds_time (id serial primary key, a timestamp, b timestamptz)");
    Dataset ds(conn.get(), "select * from ds_time");
    ds.setUpdateTable("ds_time");
    ds.open();
    ds.append();
    const QDateTime t(QDate(2024, 6, 1), QTime(10, 0, 0, 250));
    ds.setValue("a", t);
    ds.setValue("b", t);
    ds.post();
    EXPECT_EQ(conn->scalar("select a::text from ds_time").toString(), "2024-06-01 10:00:00.25");
    EXPECT_EQ(conn->scalar("select b = :t from ds_time", {{"t", t}}).toBool(), true);
    ds.refresh();
    // a timestamp reads back as its wall time, a timestamptz as the instant
    EXPECT_EQ(ds.value("a").toDateTime(), QDateTime(t.date(), t.time(), Qt::UTC));
    EXPECT_EQ(ds.value("b").toDateTime(), t);

    // a value given in UTC: its wall time into timestamp, its instant into timestamptz
    const QDateTime utc(QDate(2024, 6, 1), QTime(10, 0), Qt::UTC);
    conn->exec("update ds_time set a = :t, b = :t", {{"t", utc}});
    EXPECT_EQ(conn->scalar("select a::text from ds_time").toString(), "2024-06-01 10:00:00");
    EXPECT_EQ(conn->scalar("select b = '2024-06-01 10:00:00+00' from ds_time").toBool(), true);
}

namespace {

// A timestamp's text ("yyyy-MM-dd hh:mm:ss[.ffffff]") as the wall-clock
// value a cell editor hands over, to the millisecond.
QDateTime typedWallTime(const QString& text)
{
    QTime t = QTime::fromString(text.mid(11, 8), "HH:mm:ss");
    if (text.size() > 20)
        t = t.addMSecs(text.mid(20, 3).leftJustified(3, '0').toInt());
    return QDateTime(QDate::fromString(text.left(10), "yyyy-MM-dd"), t, Qt::UTC);
}

// The text a grid cell shows for it.
QString shownText(const QString& text)
{
    return QDate::fromString(text.left(10), "yyyy-MM-dd").toString("dd.MM.yyyy") + text.mid(10, 9);
}

}  // namespace

// A timestamp without time zone is the wall-clock value stored, whatever the
// machine's zone: read, shown, changed (by exactly a zone's offset too),
// written back, its row found by a key that holds it, deleted by that key;
// an hour a zone skips or repeats, and a key stored to the microsecond (a
// clock_timestamp() default), included.
TEST_F(DatasetTest, TimestampsAreWallClockValuesInEveryZone)
{
    conn->exec("drop table if exists ds_wall");
    conn->exec("create table ds_wall (emitent text, t timestamp, b timestamp, primary key (emitent, t))");
    const struct {
        const char* stored;
        const char* changed;  // typed over it
    } cases[] = {
        {"2023-12-15 08:30:00", "2023-12-15 06:30:00"},  // back by Bucharest's offset
        {"2023-12-15 08:30:00", "2023-12-15 13:30:00"},  // on by New York's
        {"2026-03-29 03:30:00", "2026-03-29 01:30:00"},  // skipped in Bucharest
        {"2026-03-08 02:30:00", "2026-03-08 07:30:00"},  // skipped in New York
        {"2026-10-25 03:30:00", "2026-10-25 01:30:00"},  // repeated in Bucharest
        {"2026-11-01 01:30:00", "2026-11-01 06:30:00"},  // repeated in New York
        {"2024-05-06 07:08:09.123456", "2024-05-06 07:08:09.5"},
    };
    // how many rows hold the value (the server compares, to the microsecond)
    auto countOf = [&](const char* column, const QString& text) {
        return dbValue(QStringLiteral("select count(*) from ds_wall where %1 = cast('%2' as timestamp)")
                           .arg(column, text)).toInt();
    };
    for (const char* zone : {"UTC", "Europe/Bucharest", "America/New_York"}) {
        const test::ZoneScope scope(zone);
        ASSERT_EQ(QTimeZone::systemTimeZoneId(), QByteArray(zone));
        const auto session = test::connect(db_->name());  // runs in the zone
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(zone) + " " + c.stored + " -> " + c.changed);
            const QString stored = QString::fromLatin1(c.stored), changed = QString::fromLatin1(c.changed);
            other->exec("delete from ds_wall");
            other->exec(QStringLiteral("insert into ds_wall values ('U', cast('%1' as timestamp), cast('%1' as "
                                       "timestamp))").arg(stored));
            Dataset ds(session.get(), "select * from ds_wall order by emitent, t");
            try {
                ds.open();
                ASSERT_EQ(ds.recordCount(), 1);
                EXPECT_EQ(ds.value("t").toDateTime(), typedWallTime(stored));
                EXPECT_EQ(DatasetModel::displayText(ds.value("t")), shownText(stored));
                EXPECT_EQ(DatasetModel::displayText(ds.value("b")), shownText(stored));

                ds.edit();
                ds.setValue("b", typedWallTime(changed));
                ds.post();
                EXPECT_EQ(countOf("b", changed), 1);
                EXPECT_EQ(DatasetModel::displayText(ds.value("b")), shownText(changed));

                // the key itself, found by its stored value
                ds.edit();
                ds.setValue("t", typedWallTime(changed));
                ds.post();
                EXPECT_EQ(countOf("t", changed), 1);
                ds.refresh();
                EXPECT_EQ(DatasetModel::displayText(ds.value("t")), shownText(changed));
                ds.remove();
                EXPECT_EQ(dbValue("select count(*) from ds_wall").toInt(), 0);

                // a new row holding it, read back as typed and deleted by it
                ds.append();
                ds.setValue("emitent", "N");
                ds.setValue("t", typedWallTime(stored));
                ds.post();
                EXPECT_EQ(DatasetModel::displayText(ds.value("t")), shownText(stored));
                EXPECT_EQ(other->scalar("select count(*) from ds_wall where t = :t", {{"t", typedWallTime(stored)}})
                              .toInt(), 1);
                ds.remove();
                EXPECT_EQ(dbValue("select count(*) from ds_wall").toInt(), 0);
            } catch (const Error& e) {
                ADD_FAILURE() << e.message().toStdString();
            }
        }
    }
    conn->exec("drop table ds_wall");
}

TEST_F(DatasetTest, RefusedPostKeepsTheEditAndTheServerText)
{
    Dataset ds(conn.get(), "select * from ds_t order by cod");
    ds.open();
    ds.edit();
    ds.setValue("cod", QVariant());
    try {
        ds.post();
        FAIL() << "the post should fail";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("null value")) << qPrintable(e.message());
        EXPECT_EQ(e.sqlState(), "23502");
    }
    EXPECT_EQ(ds.state(), Dataset::State::Edit);
    ds.cancel();
    EXPECT_EQ(ds.text("cod"), "A");
    EXPECT_EQ(dbValue("select count(*) from ds_t where cod is null").toInt(), 0);
}

TEST_F(DatasetTest, RemoveDeletesByKeyAndReportsAVanishedRow)
{
    Dataset ds(conn.get(), "select * from ds_t order by cod");
    QStringList calls;
    ds.beforeDelete = [&](Dataset& d) { calls << "before:" + d.text("cod"); };
    ds.afterDelete = [&](Dataset&) { calls << "after"; };
    ds.open();
    ds.setRecNo(1);
    ds.remove();
    EXPECT_EQ(calls, QStringList({"before:B", "after"}));
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.text("cod"), "C");
    EXPECT_EQ(dbValue("select count(*) from ds_t").toInt(), 2);

    other->exec("delete from ds_t where cod = 'C'");
    EXPECT_THROW(ds.remove(), DbError);
    EXPECT_EQ(ds.recordCount(), 2);
}

// A write by key keeps only what touched exactly one row: a key that the
// data does not hold once is refused with nothing written, in a transaction
// of its own or under a savepoint of the caller's, which goes on.
TEST_F(DatasetTest, AWriteByKeyTouchesExactlyOneRow)
{
    conn->exec("drop table if exists ds_dup");
    conn->exec("create table ds_dup (cod text, den text)");
    conn->exec("insert into ds_dup values ('X', 'a'), ('X', 'b'), ('Y', 'c')");
    const QString notUnique = "Cheia randului nu este unica in ds_dup: ar fi atins 2 randuri, nu s-a modificat nimic.";
    const QStringList stored{"X a", "X b", "Y c"};
    auto rows = [&] {
        QStringList out;
        QSqlQuery q = conn->exec("select cod || ' ' || den from ds_dup order by 1");
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    Dataset ds(conn.get(), "select * from ds_dup order by den");
    ds.setKeyFields({"cod"});
    ds.open();
    for (bool outer : {false, true}) {
        SCOPED_TRACE(outer ? "in the caller's transaction" : "alone");
        if (outer) {
            conn->begin();
            conn->exec("insert into ds_t(cod) values ('T')");
        }
        ds.first();
        ds.edit();
        ds.setValue("den", "z");
        try {
            ds.post();
            ADD_FAILURE() << "the edit should be refused";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), notUnique);
        }
        EXPECT_EQ(ds.state(), Dataset::State::Edit);
        ds.cancel();
        try {
            ds.remove();
            ADD_FAILURE() << "the delete should be refused";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), notUnique);
        }
        EXPECT_EQ(ds.recordCount(), 3);
        EXPECT_EQ(rows(), stored);
        // a key held once is written
        ds.last();
        ds.edit();
        ds.setValue("den", "d");
        ds.post();
        ds.edit();
        ds.setValue("den", "c");
        ds.post();
        if (outer)
            conn->commit();
        EXPECT_FALSE(conn->inTransaction());
        EXPECT_EQ(dbValue("select string_agg(den, ',' order by den) from ds_dup").toString(), "a,b,c");
    }
    EXPECT_EQ(dbValue("select count(*) from ds_t where cod = 'T'").toInt(), 1);
}

TEST_F(DatasetTest, RefreshKeepsTheCurrentRowByKey)
{
    Dataset ds(conn.get(), "select * from ds_t order by cod");
    ds.open();
    ASSERT_TRUE(ds.locate("cod", "B"));
    other->exec("insert into ds_t(cod) values ('AA')");
    ds.refresh();
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_EQ(ds.text("cod"), "B");
    EXPECT_EQ(ds.recNo(), 2);

    // without the key among the columns the position is kept
    Dataset noKey(conn.get(), "select cod, den from ds_t order by cod");
    noKey.open();
    noKey.setRecNo(1);
    noKey.refresh();
    EXPECT_EQ(noKey.recNo(), 1);
}

TEST_F(DatasetTest, ErrorsCarryTheirOwnText)
{
    Dataset missingParam(conn.get(), "select * from ds_t where cod = :cod");
    EXPECT_THROW(missingParam.open(), DbError);

    Dataset badTable(conn.get(), "select * from no_such_table where x = :x");
    badTable.setParam("x", 1);
    try {
        badTable.open();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("no_such_table")) << qPrintable(e.message());
    }

    Dataset ro(conn.get(), "select * from ds_t");
    ro.setReadOnly(true);
    ro.open();
    EXPECT_THROW(ro.edit(), Error);
    EXPECT_THROW(ro.setValue("cod", "x"), Error);
}

TEST_F(DatasetTest, OdbcSessionReadsBooleansAndBindsParameters)
{
    Connection odbc(Connection::Kind::Odbc, "odbc-test");
    odbc.setPassword(test::password());
    odbc.setOdbcString(QStringLiteral("DRIVER=PostgreSQL Unicode;DATABASE=%1;SERVER=%2;PORT=%3;"
                                      "UID=kwr;password=%4;SSLmode=disable;BoolsAsChar=0;")
                           .arg(db_->name(), test::host())
                           .arg(test::port())
                           .arg(test::password()));
    Dataset ds(&odbc, "select cod, activ, suma, data from ds_t where cod = :cod");
    ds.setParam("cod", QString::fromUtf8("A"));
    ds.open();
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.value("activ").metaType().id(), QMetaType::Bool);
    EXPECT_TRUE(ds.value("activ").toBool());
    EXPECT_EQ(ds.text("suma"), "1.5000");
    EXPECT_EQ(ds.value("data").toDate(), QDate(2024, 1, 1));
}

TEST_F(DatasetTest, AScriptThatFailsHalfWayIsAnError)
{
    // the driver alone would call this a success and silently roll it back
    EXPECT_THROW(conn->exec("insert into ds_t(cod) values ('S1'); insert into ds_t(id, cod) values (1, 'dup')"),
                 DbError);
    EXPECT_EQ(dbValue("select count(*) from ds_t where cod = 'S1'").toInt(), 0);
    conn->exec("insert into ds_t(cod) values ('S2'); insert into ds_t(cod) values ('S3');");
    EXPECT_EQ(dbValue("select count(*) from ds_t where cod in ('S2', 'S3')").toInt(), 2);
}

// A session opened in a worker, with a job run there first, is the calling
// thread's to use afterwards, for both drivers, even when the job fails.
TEST_F(DatasetTest, BackgroundConnectRunsItsJobThenHandsTheSessionOver)
{
    Connection pg(Connection::Kind::Postgres, "bg-pg");
    pg.setHost(test::host());
    pg.setPort(test::port());
    pg.setUser("kwr");
    pg.setPassword(test::password());
    pg.setDatabase(db_->name());
    Connection odbc(Connection::Kind::Odbc, "bg-odbc");
    odbc.setPassword(test::password());
    odbc.setOdbcString(QStringLiteral("DRIVER=PostgreSQL Unicode;DATABASE=%1;SERVER=%2;PORT=%3;"
                                      "UID=kwr;password=%4;SSLmode=disable;")
                           .arg(db_->name(), test::host())
                           .arg(test::port())
                           .arg(test::password()));

    QString readAhead;
    auto pgReady = pg.connectInBackground(
        [&readAhead](Connection& c) { readAhead = c.scalar("select den from ds_t where cod = 'B'").toString(); });
    auto odbcReady = odbc.connectInBackground([](Connection& c) { c.exec("select * from no_such_table"); });
    pgReady.get();
    odbcReady.get();

    EXPECT_EQ(readAhead, "Beta");
    for (Connection* c : {&pg, &odbc}) {
        Dataset ds(c, "select den from ds_t where cod = :cod");
        ds.setParam("cod", QStringLiteral("C"));
        ds.open();
        EXPECT_EQ(ds.text("den"), "Gama") << qPrintable(c->label());
    }

    // a session that cannot open says so through get()
    Connection bad(Connection::Kind::Postgres, "bg-bad");
    bad.setHost(test::host());
    bad.setPort(test::port());
    bad.setUser("kwr");
    bad.setPassword("wrong");
    bad.setDatabase(db_->name());
    bool ran = false;
    auto badReady = bad.connectInBackground([&ran](Connection&) { ran = true; });
    EXPECT_THROW(badReady.get(), DbError);
    EXPECT_FALSE(ran);
}
