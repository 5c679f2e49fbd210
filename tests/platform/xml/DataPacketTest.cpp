#include "data/xml/DataPacket.h"
#include "support/TestFiles.h"
#include "support/TestDb.h"

#include <QFile>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kwr;

namespace {

// All rows of a packet as "field=value" lists (NULL for absent values).
QStringList readRows(const QString& path)
{
    DataPacketReader r;
    r.open(path);
    QStringList rows;
    QVector<QVariant> row;
    while (r.next(row)) {
        QStringList cells;
        for (int i = 0; i < row.size(); ++i)
            cells << r.fields()[i].name + "=" + (row[i].isNull() ? QString("NULL") : row[i].toString());
        rows << cells.join(',');
    }
    return rows;
}

qint64 residentKb()
{
    QFile f("/proc/self/status");
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

}  // namespace

// What other writers of the format put in their files is read as well.
TEST(DataPacketReader, IsLenient)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        const char* xml;
        QStringList rows;
    } cases[] = {
        {"the canonical shape",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS>
<FIELD attrname="a" fieldtype="string" WIDTH="7"/><FIELD attrname="n" fieldtype="i4"/>
</FIELDS><PARAMS/></METADATA><ROWDATA><ROW a="x" n="1"/><ROW n="2"/></ROWDATA></DATAPACKET>)",
         {"a=x,n=1", "a=NULL,n=2"}},
        {"single quotes, attribute order, white space, no declaration",
         "<DATAPACKET   Version='2.0' >\n\t<METADATA>\n <FIELDS>\n  <FIELD fieldtype='i4'   attrname='n' />\n"
         "  <FIELD WIDTH='20' attrname='a' fieldtype='string.uni'/>\n </FIELDS>\n</METADATA>\n<ROWDATA>\n"
         "  <ROW   a = 'y'  n='3' />\n</ROWDATA>\n</DATAPACKET>\n",
         {"n=3,a=y"}},
        {"another encoding declared",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
         "<FIELD attrname=\"a\" fieldtype=\"string\" WIDTH=\"9\"/></FIELDS></METADATA>"
         "<ROWDATA><ROW a=\"\xe3\xba\"/></ROWDATA></DATAPACKET>",
         {QString::fromUtf8("a=ăş")}},
        {"extra metadata attributes, params and change log",
         R"(<DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname="a" fieldtype="string" WIDTH="5" required="true" fieldname="A label"><PARAM Name="ORIGIN" Value="t.a"/></FIELD></FIELDS>
<PARAMS CHANGE_LOG="1 0 4 2 1 8" LCID="1033" DATASET_DELTA="1"/></METADATA><ROWDATA><ROW a="k" extra="?"/></ROWDATA></DATAPACKET>)",
         {"a=k"}},
        {"unknown types are read as text",
         R"(<DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname="g" fieldtype="guid" WIDTH="38"/><FIELD attrname="m" fieldtype="bin.hex" SUBTYPE="WideText"/></FIELDS></METADATA><ROWDATA><ROW g="{0A}" m="line1&#010;line2"/></ROWDATA></DATAPACKET>)",
         {"g={0A},m=line1\nline2"}},
        {"rows marked deleted are skipped",
         R"(<DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname="n" fieldtype="i8"/></FIELDS></METADATA><ROWDATA><ROW RowState="4" n="1"/><ROW RowState="2" n="2"/><ROW n="3"/><ROW RowState="8" n="4"/></ROWDATA></DATAPACKET>)",
         {"n=1", "n=3", "n=4"}},
        {"a packet with no rows",
         R"(<DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname="n" fieldtype="i2"/></FIELDS><PARAMS/></METADATA><ROWDATA/></DATAPACKET>)",
         {}},
        {"typed values",
         R"(<DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname="d" fieldtype="date"/><FIELD attrname="t" fieldtype="time"/><FIELD attrname="s" fieldtype="SQLdateTime"/><FIELD attrname="b" fieldtype="boolean"/><FIELD attrname="f" fieldtype="fixed" WIDTH="18" DECIMALS="4"/><FIELD attrname="r" fieldtype="r8"/></FIELDS></METADATA><ROWDATA><ROW d="20260303" t="15:30:12250" s="20260303T15:30:12000" b="TRUE" f="-1.5000" r="2.5"/></ROWDATA></DATAPACKET>)",
         {"d=2026-03-03,t=15:30:12.250,s=2026-03-03T15:30:12.000,b=true,f=-1.5000,r=2.5"}},
    };
    int i = 0;
    for (const auto& c : cases) {
        const QString path = test::writeFile(dir, QString("p%1.xml").arg(++i), QByteArray(c.xml));
        try {
            const QStringList rows = readRows(path);
            EXPECT_EQ(rows, c.rows) << c.name << "\n" << rows.join(" | ").toStdString();
        } catch (const Error& e) {
            ADD_FAILURE() << c.name << ": " << e.message().toStdString();
        }
    }
}

TEST(DataPacketReader, RefusesWhatIsNoPacketNamingFileAndRow)
{
    QTemporaryDir dir;
    const QByteArray good = R"(<?xml version="1.0"?><DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname="d" fieldtype="date"/></FIELDS></METADATA><ROWDATA><ROW d="20250101"/><ROW d="20250102"/></ROWDATA></DATAPACKET>)";
    const struct {
        const char* name;
        QByteArray bytes;
        const char* expected;
    } cases[] = {
        {"empty file", "", "nu este un pachet"},
        {"plain text", "hello", "nu este un pachet"},
        {"other XML", "<html><body/></html>", "DATAPACKET"},
        {"no field list", "<DATAPACKET><ROWDATA/></DATAPACKET>", "FIELDS"},
        {"cut in the metadata", good.left(60), "incomplet"},
        {"cut in the rows", good.left(good.indexOf("<ROW d=\"20250102") + 8), "dupa randul 1"},
        {"cut before the end tag", good.left(good.size() - 13), "dupa randul 2"},
        {"a value not of its type", QByteArray(good).replace("20250102", "2025-02-30"), "randul 2"},
    };
    int i = 0;
    for (const auto& c : cases) {
        const QString path = test::writeFile(dir, QString("bad%1.XML").arg(++i), c.bytes);
        try {
            readRows(path);
            ADD_FAILURE() << c.name << ": read";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(path)) << c.name << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.expected)) << c.name << ": " << e.message().toStdString();
        }
    }
    try {
        DataPacketReader r;
        r.open(dir.filePath("missing.xml"));
        ADD_FAILURE() << "a missing file opened";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("missing.xml"));
    }
}

TEST(DataPacketWriter, WritesTheFormatAndReadsItBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.XML");
    const QList<PacketField> fields{
        PacketField::make("den", PacketType::StringUni, 400), PacketField::make("cant", PacketType::Fixed, 18, 4),
        PacketField::make("n", PacketType::I8),               PacketField::make("d", PacketType::Date),
        PacketField::make("s", PacketType::DateTime),         PacketField::make("b", PacketType::Boolean),
        PacketField::make("bin", PacketType::Binary),         PacketField::make("t", PacketType::Time)};
    const QString text = QString::fromUtf8("\"q\" 'a' <b> & c\r\nd\te ăîșțâ ĂÎȘȚÂ €");
    {
        DataPacketWriter w;
        w.open(path, fields);
        w.writeRow({text, QString("12345678901234.5678"), qlonglong(-9007199254740993LL), QDate(2026, 3, 3),
                    QDateTime(QDate(2026, 3, 3), QTime(15, 30, 12, 7)), true, QByteArray("\x00\xff", 2),
                    QTime(23, 59, 59, 999)});
        w.writeRow({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), false, QVariant(), QVariant()});
        w.finish();
    }
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray xml = f.readAll();
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"));
    for (const char* part : {"<DATAPACKET Version=\"2.0\">", "<FIELD attrname=\"den\" fieldtype=\"string.uni\" WIDTH=\"400\"/>",
                             "<FIELD attrname=\"cant\" fieldtype=\"fixed\" WIDTH=\"18\" DECIMALS=\"4\"/>",
                             "fieldtype=\"SQLdateTime\"", "fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"",
                             "d=\"20260303\"", "s=\"20260303T15:30:12007\"", "b=\"TRUE\"", "t=\"23:59:59999\"",
                             "bin=\"00ff\"", "<ROW b=\"FALSE\"/>"})
        EXPECT_TRUE(xml.contains(part)) << part << "\n" << xml.toStdString();

    DataPacketReader r;
    r.open(path);
    ASSERT_EQ(r.fields().size(), fields.size());
    QVector<QVariant> row;
    ASSERT_TRUE(r.next(row));
    EXPECT_EQ(row[0].toString(), text);
    EXPECT_EQ(row[1].toString(), "12345678901234.5678");
    EXPECT_EQ(row[2].toLongLong(), -9007199254740993LL);
    EXPECT_EQ(row[3].toDate(), QDate(2026, 3, 3));
    EXPECT_EQ(row[4].toDateTime(), QDateTime(QDate(2026, 3, 3), QTime(15, 30, 12, 7)));
    EXPECT_EQ(row[5].toBool(), true);
    EXPECT_EQ(row[6].toByteArray(), QByteArray("\x00\xff", 2));
    EXPECT_EQ(row[7].toTime(), QTime(23, 59, 59, 999));
    ASSERT_TRUE(r.next(row));
    EXPECT_TRUE(row[0].isNull());
    EXPECT_FALSE(row[5].toBool());
    EXPECT_FALSE(r.next(row));
}

TEST(DataPacketWriter, RefusesCharactersXmlCannotCarry)
{
    QTemporaryDir dir;
    DataPacketWriter w;
    w.open(dir.filePath("c.XML"), {PacketField::make("den", PacketType::StringUni, 40)});
    w.writeRow({QString("tab\tand\nbreaks are fine")});
    try {
        w.writeRow({QString("bell\x07")});
        ADD_FAILURE() << "written";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("randul 2, coloana den")) << e.message().toStdString();
    }
}

// The server's column types become the packet's types.
TEST(DataPacketWriter, FieldsComeFromTheQuery)
{
    test::ScopedDatabase db("packetfields");
    auto c = test::connect(db.name());
    QSqlQuery q = c->exec(
        "select 1::int2 a, 1::int4 b, 1::int8 c, 1.5::float8 d, 1.5::numeric(18,4) e, 1::numeric f, true g, "
        "current_date h, localtime(0)::time i, localtimestamp j, 'x'::varchar(7) k, 'x'::char(3) l, 'x'::text m, "
        "'\\x00'::bytea n, now() o");
    const QSqlRecord rec = q.record();
    QStringList got;
    for (int i = 0; i < rec.count(); ++i) {
        const PacketField f = packetFieldForSql(rec.field(i));
        got << QString("%1:%2:%3:%4:%5").arg(f.name, f.typeName).arg(f.width).arg(f.decimals).arg(f.subtype);
    }
    EXPECT_EQ(got, QStringList({"a:i2:0:0:", "b:i4:0:0:", "c:i8:0:0:", "d:r8:0:0:", "e:fixed:18:4:",
                                "f:fixed:32:8:", "g:boolean:0:0:", "h:date:0:0:", "i:time:0:0:",
                                "j:SQLdateTime:0:0:", "k:string.uni:14:0:", "l:string.uni:6:0:",
                                "m:bin.hex:0:0:Text", "n:bin.hex:0:0:Binary", "o:SQLdateTime:0:0:"}));
}

// A million rows go through in constant memory both ways.
TEST(DataPacket, StreamsInConstantMemory)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.XML");
    const qint64 n = 1000000;
    const QList<PacketField> fields{PacketField::make("id", PacketType::I8),
                                    PacketField::make("den", PacketType::StringUni, 200),
                                    PacketField::make("cant", PacketType::Fixed, 18, 4)};
    const qint64 before = residentKb();
    {
        DataPacketWriter w;
        w.open(path, fields);
        QVector<QVariant> row(3);
        for (qint64 i = 0; i < n; ++i) {
            row[0] = i;
            row[1] = QStringLiteral("Articol de test cu un nume lung %1").arg(i);
            row[2] = QStringLiteral("%1.2500").arg(i % 1000);
            w.writeRow(row);
        }
        w.finish();
    }
    const qint64 afterWrite = residentKb();
    DataPacketReader r;
    r.open(path);
    QVector<QVariant> row;
    qint64 rows = 0, sum = 0;
    while (r.next(row)) {
        ++rows;
        sum += row[0].toLongLong();
    }
    const qint64 afterRead = residentKb();
    const qint64 fileKb = QFileInfo(path).size() / 1024;
    EXPECT_EQ(rows, n);
    EXPECT_EQ(sum, n * (n - 1) / 2);
    EXPECT_GT(fileKb, 60 * 1024);
    // far below the file's size: nothing of it is held
    EXPECT_LT(afterWrite - before, 16 * 1024) << "file " << fileKb << " kB";
    EXPECT_LT(afterRead - before, 16 * 1024) << "file " << fileKb << " kB";
}
