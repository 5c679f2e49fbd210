#include "data/Dataset.h"
#include "data/ForcedEndFiles.h"
#include "data/export/DatasetExportSource.h"
#include "data/export/Exporters.h"
#include "data/export/SqlExportSource.h"
#include "support/DatabaseSuite.h"
#include "support/TestDb.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace kwr;

namespace {

// Rows held in a list; optionally throws after some rows.
class ListSource : public ExportSource {
public:
    QList<ExportColumn> cols;
    QList<ExportRow> rows;
    int throwAfter = -1;
    QList<ExportColumn> columns() const override { return cols; }
    bool forEachRow(const std::function<bool(const ExportRow&)>& cb) override
    {
        int i = 0;
        for (const ExportRow& r : rows) {
            if (i++ == throwAfter)
                throw DbError("conexiunea s-a pierdut");
            if (!cb(r))
                return false;
        }
        return true;
    }
};

ExportRow data(QVariantList v)
{
    ExportRow r;
    r.values = std::move(v);
    return r;
}

ExportRow heading(const QString& text, int level = 0)
{
    ExportRow r;
    r.groupHeading = true;
    r.level = level;
    r.headingText = text;
    return r;
}

// Quotes, tabs, line breaks, non-ASCII text, NULLs, numbers, dates.
ListSource fixture()
{
    ListSource s;
    s.cols = {{"den", "Denumire", CellKind::Text, 0},   {"cant", "Cant", CellKind::Number, 0},
              {"nr", "Nr", CellKind::Integer, 0},        {"data", "Data", CellKind::Date, 0},
              {"moment", "Moment", CellKind::DateTime, 0}, {"ora", "Ora", CellKind::Time, 0},
              {"activ", "Activ", CellKind::Boolean, 0}};
    s.rows = {
        heading("Tara: RO (2)"),
        data({QString("Ţară \"mare\"\tși <mică> & co"), QString("1234.5600"), qlonglong(7),
              QDate(2026, 3, 3), QDateTime(QDate(2026, 3, 3), QTime(15, 30, 12)), QTime(8, 5, 0), true}),
        data({QString("linia 1\nlinia 2\r\nlinia 3"), QString("-0.01"), qlonglong(-3), QVariant(), QVariant(),
              QVariant(), false}),
        heading("Tara: <null> (1)", 1),
        data({QVariant(), QVariant(), QVariant(), QDate(1999, 12, 31), QVariant(), QVariant(), QVariant()}),
    };
    return s;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

QStringList leftovers(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Each cell of the first sheet as "type:value" (openpyxl's view of the file).
QJsonArray readXlsx(const QString& path)
{
    const char* script = R"(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
out = []
for row in ws.iter_rows():
    out.append([None if c.value is None else "%s:%s" % (type(c.value).__name__, c.value) for c in row])
out.append({"bold": [c.font.b for c in ws[1]], "widths": [ws.column_dimensions[l].width for l in "ABCDEFG"],
            "formats": [c.number_format for c in ws[2]], "sheets": wb.sheetnames})
print(json.dumps(out))
)";
    QProcess p;
    p.start("/usr/bin/python3", {"-c", script, path});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// A row of readXlsx without its trailing empty cells; "-" for an empty cell.
QStringList cells(const QJsonValue& row)
{
    QStringList out;
    for (const QJsonValue& v : row.toArray())
        out << (v.isNull() ? QString("-") : v.toString());
    while (!out.isEmpty() && out.last() == "-")
        out.removeLast();
    return out;
}

}  // namespace

TEST(Exporters, CsvTabsAndQuotesEveryValueAndDoublesInnerQuotes)
{
    QTemporaryDir dir;
    ListSource s = fixture();
    const QString path = dir.filePath("a.csv");
    const ExportResult r = exportTo(ExportFormat::Csv, s, path);
    EXPECT_EQ(r.rows, 3);
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(QString::fromUtf8(readAll(path)),
              "\"Denumire\"\t\"Cant\"\t\"Nr\"\t\"Data\"\t\"Moment\"\t\"Ora\"\t\"Activ\"\n"
              "\"Tara: RO (2)\"\n"
              "\"Ţară \"\"mare\"\"\tși <mică> & co\"\t\"1234.5600\"\t\"7\"\t\"03.03.2026\"\t"
              "\"03.03.2026 15:30:12\"\t\"08:05:00\"\t\"True\"\n"
              "\"linia 1\nlinia 2\r\nlinia 3\"\t\"-0.01\"\t\"-3\"\t\"\"\t\"\"\t\"\"\t\"False\"\n"
              "\"Tara: <null> (1)\"\n"
              "\"\"\t\"\"\t\"\"\t\"31.12.1999\"\t\"\"\t\"\"\t\"\"\n");
    EXPECT_EQ(leftovers(dir.path()), QStringList{"a.csv"});
}

TEST(Exporters, TextKeepsEachRecordOnOneLine)
{
    QTemporaryDir dir;
    ListSource s = fixture();
    const QString path = dir.filePath("a.txt");
    exportTo(ExportFormat::Text, s, path);
    EXPECT_EQ(QString::fromUtf8(readAll(path)),
              "Denumire\tCant\tNr\tData\tMoment\tOra\tActiv\n"
              "Tara: RO (2)\n"
              "Ţară \"mare\" și <mică> & co\t1234.5600\t7\t03.03.2026\t03.03.2026 15:30:12\t08:05:00\tTrue\n"
              "linia 1 linia 2  linia 3\t-0.01\t-3\t\t\t\tFalse\n"
              "  Tara: <null> (1)\n"
              "\t\t\t31.12.1999\t\t\t\n");
}

TEST(Exporters, XmlIsWellFormedAndKeepsEveryValue)
{
    QTemporaryDir dir;
    ListSource s = fixture();
    const QString path = dir.filePath("a.xml");
    exportTo(ExportFormat::Xml, s, path);
    QXmlStreamReader x(readAll(path));
    QStringList columns, groups;
    QList<QStringList> rows;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == u"column")
            columns << x.attributes().value("name").toString() + "/" + x.attributes().value("type").toString();
        else if (x.name() == u"group")
            groups << x.attributes().value("level").toString() + ":" + x.attributes().value("heading").toString();
        else if (x.name() == u"row")
            rows.append(QStringList());
        else if (x.name() == u"v")
            rows.last() << (x.attributes().value("null") == u"true" ? QString("NULL") : x.readElementText());
    }
    ASSERT_FALSE(x.hasError()) << x.errorString().toStdString();
    EXPECT_EQ(columns, QStringList({"den/text", "cant/number", "nr/integer", "data/date", "moment/datetime",
                                    "ora/time", "activ/boolean"}));
    EXPECT_EQ(groups, QStringList({"0:Tara: RO (2)", "1:Tara: <null> (1)"}));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], QStringList({"Ţară \"mare\"\tși <mică> & co", "1234.5600", "7", "2026-03-03",
                                    "2026-03-03T15:30:12", "08:05:00", "true"}));
    EXPECT_EQ(rows[1], QStringList({"linia 1\nlinia 2\r\nlinia 3", "-0.01", "-3", "NULL", "NULL", "NULL", "false"}));
    EXPECT_EQ(rows[2], QStringList({"NULL", "NULL", "NULL", "1999-12-31", "NULL", "NULL", "NULL"}));
}

TEST(Exporters, HtmlEscapesText)
{
    QTemporaryDir dir;
    ListSource s = fixture();
    const QString path = dir.filePath("a.html");
    exportTo(ExportFormat::Html, s, path);
    const QString html = QString::fromUtf8(readAll(path));
    EXPECT_TRUE(html.startsWith("<!DOCTYPE html>"));
    EXPECT_TRUE(html.contains("<th>Denumire</th><th>Cant</th>"));
    EXPECT_TRUE(html.contains("<td>Ţară \"mare\"\tși &lt;mică&gt; &amp; co</td><td class=\"n\">1234.5600</td>"));
    EXPECT_TRUE(html.contains("colspan=\"7\" style=\"padding-left:20px\">Tara: &lt;null&gt; (1)</td>"));
    EXPECT_TRUE(html.trimmed().endsWith("</html>"));
}

TEST(Exporters, XlsxHasTypedCellsAndABoldHeader)
{
    QTemporaryDir dir;
    ListSource s = fixture();
    const QString path = dir.filePath("a.xlsx");
    exportTo(ExportFormat::Xlsx, s, path);
    const QJsonArray rows = readXlsx(path);
    ASSERT_EQ(rows.size(), 7);
    auto row = [&](int i) { return cells(rows[i]); };
    EXPECT_EQ(row(0), QStringList({"str:Denumire", "str:Cant", "str:Nr", "str:Data", "str:Moment", "str:Ora",
                                   "str:Activ"}));
    EXPECT_EQ(row(1), QStringList({"str:Tara: RO (2)"}));
    EXPECT_EQ(row(2), QStringList({"str:Ţară \"mare\"\tși <mică> & co", "float:1234.56", "int:7",
                                   "datetime:2026-03-03 00:00:00", "datetime:2026-03-03 15:30:12", "time:08:05:00",
                                   "bool:True"}));
    EXPECT_EQ(row(3), QStringList({"str:linia 1\nlinia 2\nlinia 3", "float:-0.01", "int:-3", "-", "-", "-",
                                   "bool:False"}));
    EXPECT_EQ(row(4), QStringList({"str:  Tara: <null> (1)"}));
    EXPECT_EQ(row(5), QStringList({"-", "-", "-", "datetime:1999-12-31 00:00:00"}));
    const QJsonObject meta = rows[6].toObject();
    for (const QJsonValue& b : meta["bold"].toArray())
        EXPECT_TRUE(b.toBool());
    EXPECT_GE(meta["widths"].toArray()[0].toDouble(), 20);  // the longest text sets the width
    EXPECT_EQ(meta["formats"].toArray()[0].toString(), "General");
}

TEST(Exporters, CancelledOrFailedExportLeavesNothingAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = test::writeFile(dir, "keep.xlsx", "old");
    for (ExportFormat f : {ExportFormat::Xlsx, ExportFormat::Csv, ExportFormat::Text, ExportFormat::Xml,
                           ExportFormat::Html}) {
        ListSource s = fixture();
        std::atomic<bool> cancel{false};
        ExportOptions o;
        o.cancel = &cancel;
        o.progressEvery = 1;
        o.progress = [&](qint64 rows) {
            if (rows == 2)
                cancel = true;
        };
        const ExportResult r = exportTo(f, s, path, o);
        EXPECT_TRUE(r.cancelled);
        EXPECT_EQ(readAll(path), "old");

        ListSource failing = fixture();
        failing.throwAfter = 3;
        EXPECT_THROW(exportTo(f, failing, path), DbError);
        EXPECT_EQ(readAll(path), "old");
        EXPECT_EQ(leftovers(dir.path()), QStringList{"keep.xlsx"}) << formatExtension(f).toStdString();
    }
}

// An end that cannot wait for the export (a second signal, the watchdog)
// still takes its temporary file: a child process does what the signal
// handler does while the export runs; the file already there is kept.
TEST(Exporters, AForcedEndRemovesTheTemporaryFileOfARunningExport)
{
    QTemporaryDir dir;
    const QString path = test::writeFile(dir, "keep.xlsx", "old");
    for (ExportFormat f : {ExportFormat::Xlsx, ExportFormat::Csv, ExportFormat::Text, ExportFormat::Xml,
                           ExportFormat::Html}) {
        SCOPED_TRACE(formatExtension(f).toStdString());
        ListSource s = fixture();
        std::atomic<bool> cancel{false};
        QStringList running, afterEnd;
        ExportOptions o;
        o.cancel = &cancel;
        o.progressEvery = 1;
        o.progress = [&](qint64 rows) {
            if (rows != 2)
                return;
            running = leftovers(dir.path());
            const pid_t child = ::fork();
            if (child == 0) {
                ForcedEndFiles::removeNow();
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            afterEnd = leftovers(dir.path());
            cancel = true;
        };
        exportTo(f, s, path, o);
        EXPECT_EQ(running.size(), 2) << running.join(' ').toStdString();
        EXPECT_EQ(afterEnd, QStringList{"keep.xlsx"});
        EXPECT_EQ(readAll(path), "old");
    }
}

TEST(Exporters, UnwritableTargetIsAFileCreateError)
{
    ListSource s = fixture();
    try {
        exportTo(ExportFormat::Csv, s, "/nonexistent-folder/a.csv");
        FAIL();
    } catch (const FileCreateError& e) {
        EXPECT_TRUE(e.message().contains("/nonexistent-folder/a.csv")) << e.message().toStdString();
        EXPECT_EQ(exceptionClassName(e), "FileCreateError");
    }
}

TEST(Exporters, ReplaceExtension)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/tmp/liste", "/tmp/liste.xlsx"},         {"/tmp/liste.2024", "/tmp/liste.xlsx"},
        {"/tmp/liste.xlsx", "/tmp/liste.xlsx"},    {"/tmp/a.b/liste", "/tmp/a.b/liste.xlsx"},
        {"/tmp/liste.tar.gz", "/tmp/liste.tar.xlsx"}, {"liste.", "liste.xlsx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replaceExtension(c.in, "xlsx"), c.out) << c.in;
}

namespace {

class SqlExportTest : public test::DatabaseSuite<SqlExportTest> {
public:
    static constexpr const char* kTag = "export";

protected:
    static void SetUpTestSuite()
    {
        DatabaseSuite::SetUpTestSuite();
        auto c = test::connect(db_->name());
        c->exec(R"(create table export_probe as
            select g as id, 'rând ' || g || case when g % 7 = 0 then ' "q"' else '' end as den,
                   (g * 1.25)::numeric(12,2) as suma,
                   date '2026-01-01' + (g % 365) as zi,
                   timestamp '2026-01-01 08:00:00' + g * interval '1 second' as moment,
                   timestamptz '2026-06-01 12:00:00+00' as utc,
                   g % 2 = 0 as par,
                   case when g % 3 = 0 then null else g end as rar
            from generate_series(1, 20000) g)");
    }
};

}  // namespace

TEST_F(SqlExportTest, StreamsInPagesWithTypedValues)
{
    auto c = test::connect(db_->name());
    const struct {
        SqlExportSource::Streaming streaming;
        int pages;  // for 20,000 rows in pages of 1,000
    } cases[] = {{SqlExportSource::Streaming::SingleRow, 20}, {SqlExportSource::Streaming::Cursor, 21}};
    for (const auto& m : cases) {
        SCOPED_TRACE(int(m.streaming));
        SqlExportSource src(*c, "select * from export_probe where id > :de_la and den <> :nu order by id",
                            {{"de_la", 0}, {"nu", "x' or '1'='1"}});
        src.setStreaming(m.streaming);
        src.setFetchSize(1000);
        const QList<ExportColumn> cols = src.columns();
        QStringList kinds;
        for (const ExportColumn& col : cols)
            kinds << col.name + "=" + QString::number(int(col.kind));
        EXPECT_EQ(kinds, QStringList({"id=1", "den=0", "suma=2", "zi=3", "moment=4", "utc=4", "par=6", "rar=1"}));
        qint64 n = 0;
        ExportRow seventh, third;
        const bool done = src.forEachRow([&](const ExportRow& r) {
            ++n;
            if (n == 3)
                third = r;
            if (n == 7)
                seventh = r;
            return true;
        });
        EXPECT_TRUE(done);
        EXPECT_EQ(n, 20000);
        EXPECT_EQ(src.pagesFetched(), m.pages);  // the cursor's last FETCH is the empty one
        ASSERT_EQ(seventh.values.size(), 8);
        EXPECT_EQ(seventh.values[0], QVariant(qlonglong(7)));
        EXPECT_EQ(seventh.values[1], QVariant(QString("rând 7 \"q\"")));
        EXPECT_EQ(seventh.values[2], QVariant(QString("8.75")));
        EXPECT_EQ(seventh.values[3], QVariant(QDate(2026, 1, 8)));
        EXPECT_EQ(seventh.values[4].toDateTime().date(), QDate(2026, 1, 1));
        EXPECT_EQ(seventh.values[4].toDateTime().time(), QTime(8, 0, 7));
        EXPECT_EQ(seventh.values[5].toDateTime().toUTC(), QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC));
        EXPECT_EQ(seventh.values[6], QVariant(false));
        EXPECT_EQ(seventh.values[7], QVariant(qlonglong(7)));
        EXPECT_TRUE(third.values[7].isNull());

        // stopping early ends the statement; the source can run again
        n = 0;
        EXPECT_FALSE(src.forEachRow([&](const ExportRow&) { return ++n < 1500; }));
        EXPECT_LT(src.pagesFetched(), 8);  // the pages in hand and a few read ahead, not all of them
        EXPECT_EQ(c->scalar("select count(*) from pg_stat_activity where application_name = 'KWR System' "
                            "and datname = current_database() and pid <> pg_backend_pid() and state <> 'idle'").toInt(), 0);
    }
}

TEST_F(SqlExportTest, ChosenColumnsInTheirOrderToCsv)
{
    QTemporaryDir dir;
    auto c = test::connect(db_->name());
    SqlExportSource src(*c, "select * from export_probe where id between :a and :b order by id", {{"a", 6}, {"b", 7}},
                        {{"rar", "Rar", CellKind::Integer, 0}, {"den", "Den", CellKind::Text, 0},
                         {"zi", "Zi", CellKind::Date, 0}});
    const QString path = dir.filePath("p.csv");
    EXPECT_EQ(exportTo(ExportFormat::Csv, src, path).rows, 2);
    EXPECT_EQ(QString::fromUtf8(readAll(path)),
              "\"Rar\"\t\"Den\"\t\"Zi\"\n\"\"\t\"rând 6\"\t\"07.01.2026\"\n\"7\"\t\"rând 7 \"\"q\"\"\"\t\"08.01.2026\"\n");

    SqlExportSource bad(*c, "select id from export_probe", {}, {{"nu_exista", "X", CellKind::Text, 0}});
    EXPECT_THROW(exportTo(ExportFormat::Csv, bad, dir.filePath("bad.csv")), Error);
    EXPECT_EQ(leftovers(dir.path()), QStringList{"p.csv"});
}

TEST_F(SqlExportTest, DatasetToXlsxOneColumnPerField)
{
    QTemporaryDir dir;
    auto c = test::connect(db_->name());
    Dataset ds(c.get(), "select id, den, suma, zi, par from export_probe where id <= 3 order by id");
    ds.open();
    ds.setRecNo(1);
    const QString written = exportDatasetToXlsx(ds, dir.filePath("parteneri.2024"));
    EXPECT_EQ(written, dir.filePath("parteneri.xlsx"));
    EXPECT_EQ(ds.recNo(), 1);
    const QJsonArray rows = readXlsx(written);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(cells(rows[0]), QStringList({"str:id", "str:den", "str:suma", "str:zi", "str:par"}));
    EXPECT_EQ(cells(rows[3]),
              QStringList({"int:3", "str:rând 3", "float:3.75", "datetime:2026-01-04 00:00:00", "bool:False"}));

    // a field left out (a password) is not written
    DatasetExportSource without(ds, {"DEN"});
    exportTo(ExportFormat::Csv, without, dir.filePath("fara.csv"));
    EXPECT_TRUE(readAll(dir.filePath("fara.csv")).startsWith("\"id\"\t\"suma\"\t\"zi\"\t\"par\"\n\"1\"\t\"1.25\"\t"));
}
