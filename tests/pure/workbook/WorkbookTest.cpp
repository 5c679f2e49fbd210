#include "support/ChildProcesses.h"
#include "support/TestWorkbooks.h"
#include "data/RunningWork.h"

#include "data/workbook/Workbook.h"
#include "data/workbook/WorkbookFormats.h"
#include "data/workbook/XmlScanner.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace kwr;
using kwr::test::Cell;
using kwr::test::Rows;
using kwr::test::Styled;

namespace {

std::string show(const QVariant& v)
{
    return (QString(v.typeName()) + ":" + cellText(v)).toStdString();
}

QVector<SheetRow> readAll(const QString& path, const QString& sheet = {})
{
    auto book = Workbook::open(path);
    auto reader = sheet.isEmpty() ? book->sheet(book->activeSheet()) : book->sheet(sheet);
    QVector<SheetRow> rows;
    SheetRow r;
    while (reader->next(r))
        rows << r;
    return rows;
}

// The message a file is refused with (a test failure when it is read).
QString refusal(const QString& path, const QString& sheet = {})
{
    try {
        readAll(path, sheet);
    } catch (const Error& e) {
        return e.message();
    }
    ADD_FAILURE() << path.toStdString() << " was read";
    return {};
}

QVariant at(const QVector<SheetRow>& rows, int r, int c)
{
    return r < rows.size() && c < rows[r].size() ? rows[r][c] : QVariant();
}

}  // namespace

TEST(CellText, NumbersDatesAndFlagsAsPlainText)
{
    const struct {
        QVariant v;
        const char* text;
    } cases[] = {
        {QVariant(0.1 + 0.2), "0.30000000000000004"},
        {QVariant(0.1), "0.1"},
        {QVariant(1e6), "1000000"},
        {QVariant(-1234567.5), "-1234567.5"},
        {QVariant(1e21), "1e+21"},
        {QVariant(2.5e-7), "2.5e-07"},
        {QVariant(0.0), "0"},
        {QVariant(qint64(5941234567890)), "5941234567890"},
        {QVariant(qint64(9007199254740993)), "9007199254740993"},
        {QVariant(true), "true"},
        {QVariant(false), "false"},
        {QVariant(QDate(2024, 2, 29)), "2024-02-29"},
        {QVariant(QDateTime(QDate(2024, 3, 1), QTime(7, 5, 9))), "2024-03-01 07:05:09"},
        {QVariant(QTime(23, 59, 58)), "23:59:58"},
        {QVariant(QStringLiteral("1,5")), "1,5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cellText(c.v).toStdString(), c.text);
        QByteArray bulk;  // the bulk load's writer says the same
        appendCellText(bulk, c.v);
        EXPECT_EQ(bulk.toStdString(), c.text);
    }
    EXPECT_TRUE(cellText(QVariant()).isNull());
}

TEST(CellText, SerialDaysOfBothDateSystems)
{
    auto text = [](double serial, bool date1904) {
        return cellText(workbook::serialToDateTime(serial, date1904)).toStdString();
    };
    EXPECT_EQ(text(1, false), "1900-01-01 00:00:00");
    EXPECT_EQ(text(59, false), "1900-02-28 00:00:00");
    EXPECT_EQ(text(61, false), "1900-03-01 00:00:00");
    EXPECT_EQ(text(45000.5, false), "2023-03-15 12:00:00");
    // a time a hair under the second still reads as that second
    EXPECT_EQ(text(45000.5 - 1e-9, false), "2023-03-15 12:00:00");
    EXPECT_EQ(text(0, true), "1904-01-01 00:00:00");
    // an hour that a daylight-saving change skips is kept as written
    const QByteArray tz = qgetenv("TZ");
    qputenv("TZ", "Europe/Bucharest");
    const double gap = QDate(1899, 12, 30).daysTo(QDate(2024, 3, 31)) + 3.5 / 24;
    EXPECT_EQ(text(gap, false), "2024-03-31 03:30:00");
    qputenv("TZ", tz);
}

class WorkbookFiles : public ::testing::Test {
protected:
    QString file(const QString& name) { return dir.filePath(name); }
    QTemporaryDir dir;
};

// What each kind of cell comes back as: a table of cases written through
// one .xlsx with shared strings and one with inline strings.
TEST_F(WorkbookFiles, XlsxCellsAreTypedByTheirStyles)
{
    const struct {
        const char* label;
        Cell cell;
        QVariant expected;
    } cases[] = {
        {"text", QStringLiteral("Caiet A4 ăîșț"), QStringLiteral("Caiet A4 ăîșț")},
        {"text with blanks", QStringLiteral("  x  "), QStringLiteral("  x  ")},
        {"integer", qint64(42), qint64(42)},
        {"long code", qint64(5941234567890), qint64(5941234567890)},
        {"decimal", 0.1, 0.1},
        {"negative", -19.99, -19.99},
        {"zero", 0.0, qint64(0)},
        {"true", true, true},
        {"false", false, false},
        {"date, custom format", QDate(2024, 2, 29), QDate(2024, 2, 29)},
        {"date-time", QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)),
         QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))},
        {"time", QTime(8, 30, 15), QTime(8, 30, 15)},
        {"built-in date 14", Styled{45292, {}, 14}, QDate(2024, 1, 1)},
        {"built-in date-time 22", Styled{45292.75, {}, 22}, QDateTime(QDate(2024, 1, 1), QTime(18, 0))},
        {"built-in percent 10", Styled{0.25, {}, 10}, 0.25},
        {"locale date", Styled{45292, "[$-409]mmmm d, yyyy", -1}, QDate(2024, 1, 1)},
        {"red number (d in a colour)", Styled{45292, "[Red]0.00", -1}, qint64(45292)},
        {"quoted literal", Styled{12.5, "#,##0.00 \"days\"", -1}, 12.5},
        {"elapsed hours", Styled{0.5, "[h]:mm", -1}, QTime(12, 0)},
        {"month only", Styled{45292, "mmm", -1}, QDate(2024, 1, 1)},
        {"minutes and seconds", Styled{0.25, "mm:ss", -1}, QTime(6, 0)},
    };
    Rows rows{{QStringLiteral("eticheta"), QStringLiteral("valoare")}};
    for (const auto& c : cases)
        rows.append({QString::fromUtf8(c.label), c.cell});
    for (bool inlineStrings : {false, true}) {
        const QString path = file(inlineStrings ? "inline.xlsx" : "shared.xlsx");
        test::writeXlsx(path, {{"Sheet1", rows}}, {inlineStrings, 0});
        const auto got = readAll(path);
        ASSERT_EQ(got.size(), rows.size());
        for (int i = 0; i < int(std::size(cases)); ++i)
            EXPECT_EQ(show(at(got, i + 1, 1)), show(cases[i].expected))
                << cases[i].label << (inlineStrings ? " (inline)" : " (shared)");
    }
}

TEST_F(WorkbookFiles, XlsCellsFromXlwt)
{
    const QString path = file("a.xls");
    test::writeXls(path, {{"Foaie", {{QStringLiteral("x")}}},
                          {"Sheet1",
                           {{QStringLiteral("articol"), QStringLiteral("pret"), QStringLiteral("data"),
                             QStringLiteral("cand"), QStringLiteral("stocabil"), QStringLiteral("cod")},
                            {QStringLiteral("Pix ă"), 2.35, QDate(2024, 5, 17),
                             QDateTime(QDate(2024, 5, 17), QTime(10, 11, 12)), true, qint64(5941234567890)},
                            {},
                            {QStringLiteral("Caiet"), {}, {}, {}, false, qint64(7)}}}});
    auto book = Workbook::open(path);
    EXPECT_EQ(book->format(), Workbook::Format::Xls);
    EXPECT_EQ(book->sheetNames(), QStringList({"Foaie", "Sheet1"}));
    const auto rows = readAll(path, "SHEET1");
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(show(at(rows, 1, 0)), show(QStringLiteral("Pix ă")));
    EXPECT_EQ(show(at(rows, 1, 1)), show(2.35));
    EXPECT_EQ(show(at(rows, 1, 2)), show(QDate(2024, 5, 17)));
    EXPECT_EQ(show(at(rows, 1, 3)), show(QDateTime(QDate(2024, 5, 17), QTime(10, 11, 12))));
    EXPECT_EQ(cellText(at(rows, 1, 4)), "1");  // BIFF keeps a boolean as its number
    EXPECT_EQ(cellText(at(rows, 1, 5)), "5941234567890");
    EXPECT_TRUE(at(rows, 2, 0).isNull());
    EXPECT_TRUE(at(rows, 3, 1).isNull());
    EXPECT_EQ(cellText(at(rows, 3, 5)), "7");
}

TEST_F(WorkbookFiles, SheetsByNameOrTheActiveOne)
{
    const QString path = file("s.xlsx");
    test::writeXlsx(path,
                    {{"Intai", {{QStringLiteral("a")}}}, {"Sheet1", {{QStringLiteral("b")}}},
                     {"Activa", {{QStringLiteral("c")}}}},
                    {false, 2});
    auto book = Workbook::open(path);
    EXPECT_EQ(book->sheetNames(), QStringList({"Intai", "Sheet1", "Activa"}));
    EXPECT_EQ(book->activeSheet(), 2);
    EXPECT_EQ(cellText(at(readAll(path), 0, 0)), "c");
    EXPECT_EQ(cellText(at(readAll(path, "sheet1"), 0, 0)), "b");
    try {
        readAll(path, "Foaie2");
        FAIL() << "a missing sheet was read";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("Foaie2")) << e.message().toStdString();
    }
}

TEST_F(WorkbookFiles, GapsKeepRowAndColumnPositions)
{
    const QString path = file("g.xlsx");
    Rows rows(6);
    rows[0] = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    rows[1] = {QStringLiteral("x"), {}, qint64(3)};
    rows[4] = {{}, {}, QStringLiteral("z")};
    test::writeXlsx(path, rows);
    auto book = Workbook::open(path);
    SheetTable t(book->sheet("Sheet1"));
    EXPECT_EQ(t.columns(), QStringList({"a", "b", "c"}));
    QVector<QStringList> got;
    SheetRow r;
    while (t.next(r)) {
        QStringList texts;
        for (const QVariant& v : r)
            texts << (v.isNull() ? "NULL" : cellText(v));
        got << texts;
    }
    EXPECT_EQ(got, (QVector<QStringList>{{"x", "NULL", "3"}, {"NULL", "NULL", "NULL"}, {"NULL", "NULL", "NULL"},
                                          {"NULL", "NULL", "z"}}));
}

TEST_F(WorkbookFiles, CsvFieldsQuotedSeparatedAndEmpty)
{
    const QString path = file("a.csv");
    test::writeFile(path, "\xEF\xBB\xBF" "cod;den;pret\r\n"
                          "1;\"Pix; albastru\";2.5\r\n"
                          "2;\"Doua\nranduri \"\"x\"\"\";\r\n"
                          ";;\r\n");
    const auto rows = readAll(path, "orice");
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(cellText(at(rows, 0, 0)), "cod");
    EXPECT_EQ(cellText(at(rows, 1, 1)), "Pix; albastru");
    EXPECT_EQ(cellText(at(rows, 2, 1)), "Doua\nranduri \"x\"");
    EXPECT_TRUE(at(rows, 2, 2).isNull());
    EXPECT_TRUE(at(rows, 3, 0).isNull() && at(rows, 3, 2).isNull());
}

// A .csv file that is not UTF-8 is read in the Windows code page when all of
// it reads that way; a file mixing the two, or with bytes the page lacks, is
// refused naming its first bad line.
TEST_F(WorkbookFiles, CsvInTheWindowsCodePageOrRefused)
{
    test::writeFile(file("cp.csv"), "cod;den\r\n1;\xAAurub\r\n2;\xDE" "eav\xE3\r\n");
    const auto rows = readAll(file("cp.csv"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(cellText(at(rows, 1, 1)), QStringLiteral("Şurub"));
    EXPECT_EQ(cellText(at(rows, 2, 1)), QStringLiteral("Ţeavă"));

    const struct {
        const char* name;
        QByteArray bytes;
        const char* line;
    } refused[] = {
        {"mixed.csv", "cod;den\n1;\xC5\x9Eurub\n2;ok\n3;\xDE" "eav\xE3\n", "randul 4"},
        {"undefined.csv", "cod;den\n1;a\x81z\n", "randul 2"},
    };
    for (const auto& c : refused) {
        test::writeFile(file(c.name), c.bytes);
        const QString m = refusal(file(c.name));
        EXPECT_TRUE(m.contains(c.line) && m.contains(c.name)) << m.toStdString();
    }
}

// Files that are not what they claim: a clear message naming the file.
TEST_F(WorkbookFiles, BadFilesAreRefusedWithAClearMessage)
{
    const QString good = file("good.xlsx");
    Rows rows{{QStringLiteral("a")}};
    for (int i = 0; i < 3000; ++i)
        rows.append({QStringLiteral("rand %1 cu ceva text ca sa nu fie mic").arg(i)});
    test::writeXlsx(good, rows);
    const QByteArray bytes = test::readFile(good);

    test::writeFile(file("text.xlsx"), "nu sunt un registru\n");
    test::writeFile(file("half.xlsx"), bytes.left(bytes.size() / 2));
    test::writeFile(file("ole.xls"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, 'x'));
    test::writeFile(file("binary.csv"), QByteArray("a,b\0c\n", 6));

    const struct {
        const char* file;
        const char* says;
    } cases[] = {
        {"text.xlsx", "nu este un registru"},
        {"half.xlsx", "deteriorat"},
        {"ole.xls", "nu poate fi citit"},
        {"binary.csv", "nu este un fisier .csv"},
        {"lipsa.xlsx", "nu exista"},
    };
    for (const auto& c : cases) {
        try {
            readAll(file(c.file), "Sheet1");
            ADD_FAILURE() << c.file << " was read";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(c.says)) << c.file << ": " << e.message().toStdString();
        }
    }
}

TEST_F(WorkbookFiles, DamageInsideTheSheetStopsTheReading)
{
    const QString path = file("d.xlsx");
    Rows rows{{QStringLiteral("a"), QStringLiteral("b")}};
    for (int i = 0; i < 20000; ++i)
        rows.append({qint64(i), QStringLiteral("x%1").arg(i)});
    test::writeXlsx(path, rows, "Sheet1");
    const auto whole = readAll(path, "Sheet1");  // more than one buffer of each part
    ASSERT_EQ(whole.size(), rows.size());
    EXPECT_EQ(cellText(whole.last()[1]), "x19999");
    QByteArray bytes = test::readFile(path);
    // the sheet is the biggest part: spoil bytes in the middle of the file
    const int mid = bytes.size() / 2;
    for (int i = 0; i < 64; ++i)
        bytes[mid + i] = char(bytes[mid + i] ^ 0x5A);
    test::writeFile(path, bytes);
    EXPECT_THROW(readAll(path, "Sheet1"), Error);
}

// Hostile packages stop with an error naming the file: damaged compressed
// parts (never an endless loop), rows and columns beyond the format, texts
// beyond a cell's length and runs of text that would fill the memory.
TEST_F(WorkbookFiles, HostileXlsxFilesStopWithAnError)
{
    const QByteArray row1 = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
    const QByteArray sst = "<si><t>cod</t></si>";
    const struct {
        const char* name;
        QByteArray sheet;
        QByteArray strings;
        const char* spoil;
        const char* says;
    } cases[] = {
        {"rels.xlsx", row1, sst, "_rels/.rels", "_rels/.rels"},
        {"workbook.xlsx", row1, sst, "xl/workbook.xml", "xl/workbook.xml"},
        {"styles.xlsx", row1, sst, "xl/styles.xml", "xl/styles.xml"},
        {"strings.xlsx", row1, sst, "xl/sharedStrings.xml", "xl/sharedStrings.xml"},
        {"sheet.xlsx", row1, sst, "xl/worksheets/sheet1.xml", "sheet1.xml"},
        {"rows.xlsx", row1 + "<row r=\"2000000000\"><c r=\"A2000000000\"><v>1</v></c></row>", sst, nullptr,
         "randul 2000000000 depaseste limita formatului (1048576 randuri)"},
        {"columns.xlsx", "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>", sst, nullptr,
         "celula XFE1 depaseste limita formatului (16384 coloane)"},
        {"long.xlsx", row1, "<si><t>" + QByteArray(40000, 'a') + "</t></si>", nullptr,
         "un text are 40000 caractere, peste limita de 32767"},
        {"runs.xlsx", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><t>" + QByteArray(30000, 'b')
             + "</t></r><r><t>" + QByteArray(3000, 'c') + "</t></r></is></c></row>",
         sst, nullptr, "un text are 33000 caractere"},
        {"bomb.xlsx", row1, "<si><t>" + QByteArray(8 << 20, 'a') + "</t></si>", nullptr, "MB de text fara marcaj"},
        {"blanks.xlsx", row1 + QByteArray(6 << 20, ' '), sst, nullptr, "MB de text fara marcaj"},
    };
    for (const auto& c : cases) {
        test::writeRawXlsx(file(c.name), c.sheet, c.strings, c.spoil ? QString(c.spoil) : QString());
        const QString m = refusal(file(c.name), "Sheet1");
        EXPECT_TRUE(m.contains(c.name) && m.contains(c.says)) << c.name << ": " << m.toStdString();
    }

    // the same package undamaged reads; rows without values after the last
    // value are not handed out, those between values are
    test::writeRawXlsx(file("ok.xlsx"),
                       row1 + "<row r=\"3\"><c r=\"B3\"><v>7</v></c></row><row r=\"4\"><c r=\"A4\"/></row>"
                              "<row r=\"1048576\"/>",
                       sst);
    const auto rows = readAll(file("ok.xlsx"), "Sheet1");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(cellText(at(rows, 0, 0)), "cod");
    EXPECT_TRUE(rows[1].isEmpty());
    EXPECT_EQ(show(at(rows, 2, 1)), "qlonglong:7");
}

// .xls files are read by a program of its own: a good file reads through
// it, a sheet declaring more rows than the format holds is refused, and a
// reader that dies on a file is reported as a file that cannot be read.
TEST_F(WorkbookFiles, XlsReaderOutsideTheConsole)
{
    const QString path = file("r.xls");
    test::writeXls(path, {{"Sheet1", {{QStringLiteral("cod"), QStringLiteral("den")}, {qint64(1), QStringLiteral("Şurub")}}}});
    const auto rows = readAll(path, "Sheet1");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(cellText(at(rows, 1, 1)), QStringLiteral("Şurub"));

    // the sheet's dimensions record (id 0x0200) made to declare 100,000 rows
    QByteArray bytes = test::readFile(path);
    const QByteArray dims("\x00\x02\x0e\x00\x00\x00\x00\x00", 8);
    const qsizetype at = bytes.indexOf(dims);
    ASSERT_GE(at, 0);
    const quint32 rows100k = 100000;
    std::memcpy(bytes.data() + at + 8, &rows100k, 4);
    test::writeFile(file("many.xls"), bytes);
    const QString many = refusal(file("many.xls"), "Sheet1");
    EXPECT_TRUE(many.contains("many.xls") && many.contains("100000 randuri") && many.contains("65536 x 256"))
        << many.toStdString();

    const struct {
        const char* script;
        const char* says;
    } readers[] = {
        {"kill -SEGV $$", "semnalul 11"},
        {"kill -KILL $$", "semnalul 9"},
        {"printf B; exit 0", "s-a oprit inainte de sfarsit"},
    };
    const QByteArray saved = qgetenv("KWR_WORKBOOK_XLS_READER");
    for (const auto& r : readers) {
        const QString reader = file("reader.sh");
        test::writeFile(reader, QByteArray("#!/bin/sh\n") + r.script + "\n");
        QFile::setPermissions(reader, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("KWR_WORKBOOK_XLS_READER", QFile::encodeName(reader));
        const QString m = refusal(path, "Sheet1");
        EXPECT_TRUE(m.contains("r.xls nu poate fi citit") && m.contains(r.says)) << r.script << ": " << m.toStdString();
    }
    qputenv("KWR_WORKBOOK_XLS_READER", saved);
}

// An end of the console kills an .xls reader still running; the read it
// served ends as a reader that was killed.
TEST_F(WorkbookFiles, AnEndOfTheConsoleKillsItsXlsReader)
{
    const QString path = file("w.xls");
    test::writeXls(path, {{"Sheet1", {{QStringLiteral("cod")}}}});
    const QString reader = file("reader.sh"), pidFile = file("reader.pid");
    test::writeFile(reader, "#!/bin/sh\necho $$ > '" + QFile::encodeName(pidFile) + ".new' && mv '"
                                + QFile::encodeName(pidFile) + ".new' '" + QFile::encodeName(pidFile)
                                + "'\nexec sleep 600\n");
    QFile::setPermissions(reader, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray saved = qgetenv("KWR_WORKBOOK_XLS_READER");
    qputenv("KWR_WORKBOOK_XLS_READER", QFile::encodeName(reader));

    QString message;
    std::thread read([&] { message = refusal(path, "Sheet1"); });
    const bool started = test::eventually([&] { return QFile::exists(pidFile); });
    const qint64 pid = started ? test::readFile(pidFile).trimmed().toLongLong() : 0;
    RunningWork::stopAll();
    read.join();
    qputenv("KWR_WORKBOOK_XLS_READER", saved);

    ASSERT_TRUE(started);
    EXPECT_TRUE(test::ended(pid));
    EXPECT_TRUE(message.contains("w.xls nu poate fi citit") && message.contains("semnalul 9")) << message.toStdString();
}

// The sheet scanner on the XML forms a workbook part may use, with one text
// long enough to cross the scanner's read blocks.
TEST(XmlScanner, TokensOfTheFormsAPartMayUse)
{
    const QByteArray longText(300000, 'z');
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<!DOCTYPE x>"
                     "<x:sheet xmlns:x=\"urn:x\"><!-- a > comment -->"
                     "<c r=\"A1\" t='s' f=\"a>b\"/>"
                     "<v>1 &amp; 2 &lt;3&gt; &#x41;&#66; &quot;&apos;</v>"
                     "<t><![CDATA[<raw & text>]]></t>"
                     "<is><t>a</t><rPh><t>skip</t></rPh><r><t>b</t></r></is>"
                     "<long>" + longText + "</long>"
                     "</x:sheet>";
    QBuffer buf(&xml);
    buf.open(QIODevice::ReadOnly);
    workbook::XmlScanner x(&buf);
    QStringList seen;
    while (true) {
        const auto t = x.next();
        if (t == workbook::XmlScanner::Eof)
            break;
        if (t == workbook::XmlScanner::Start) {
            QString s = "<" + QString::fromUtf8(x.name().toByteArray());
            for (const char* a : {"r", "t", "f"})
                if (!x.attribute(a).isEmpty())
                    s += QString(" %1=%2").arg(a, QString::fromUtf8(x.attribute(a).toByteArray()));
            if (x.is("v") || x.is("is") || x.is("long")) {
                const QByteArray text = x.is("is") ? x.elementText("rPh") : x.elementText();
                seen << s + ">" + (text.size() > 100 ? QString("%1 chars").arg(text.size()) : QString::fromUtf8(text));
                continue;
            }
            seen << s;
        } else if (t == workbook::XmlScanner::End) {
            seen << "/" + QString::fromUtf8(x.name().toByteArray());
        } else if (!x.text().trimmed().isEmpty()) {
            seen << "text:" + QString::fromUtf8(x.text());
        }
    }
    EXPECT_EQ(seen, QStringList({"<sheet", "<c r=A1 t=s f=a>b", "/c", "<v>1 & 2 <3> AB \"'", "<t",
                                 "text:<raw & text>", "/t", "<is>ab", "<long>300000 chars", "/sheet"}));

    for (const QByteArray& bad : {QByteArray("<a><b>&nope;</b></a>"), QByteArray("<a><b x=\"1>"),
                                 QByteArray("<a><!-- open")}) {
        QByteArray copy = bad;
        QBuffer b(&copy);
        b.open(QIODevice::ReadOnly);
        workbook::XmlScanner s(&b);
        EXPECT_THROW(
            {
                while (s.next() != workbook::XmlScanner::Eof)
                    if (s.is("b"))
                        s.elementText();
            },
            std::runtime_error)
            << bad.toStdString();
    }
}
