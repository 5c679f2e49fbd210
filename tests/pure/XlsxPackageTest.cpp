#include "data/export/Exporters.h"
#include "data/export/ParallelDeflate.h"
#include "data/export/ZipWriter.h"
#include "data/workbook/Workbook.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kwr;

namespace {

class GeneratedSource : public ExportSource {
public:
    QList<ExportColumn> cols;
    qint64 count = 0;
    std::function<QVariantList(qint64)> make;
    QList<ExportColumn> columns() const override { return cols; }
    bool forEachRow(const std::function<bool(const ExportRow&)>& cb) override
    {
        ExportRow r;
        for (qint64 i = 0; i < count; ++i) {
            r.values = make(i);
            if (!cb(r))
                return false;
        }
        return true;
    }
};

// What python's zipfile and XML parser say of an archive: every entry's CRC
// checked, every .xml part parsed; "ok" and the entries' names when sound.
QString zipCheck(const QString& path)
{
    const char* script = R"(
import sys, zipfile, xml.parsers.expat
z = zipfile.ZipFile(sys.argv[1])
bad = z.testzip()
if bad: sys.exit("bad CRC: " + bad)
for n in z.namelist():
    if n.endswith(".xml") or n.endswith(".rels"):
        with z.open(n) as f:
            xml.parsers.expat.ParserCreate().ParseFile(f)
print("ok " + " ".join(z.namelist()))
)";
    QProcess p;
    p.start("/usr/bin/python3", {"-c", script, path});
    p.waitForFinished(300000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

// Text whose multi-byte characters (2, 3 and 4 bytes in UTF-8) and varying
// lengths land on every position of the compression blocks' edges.
QString text(qint64 i)
{
    static const QString parts[] = {QString::fromUtf8("Țară șir ăâî "), QString::fromUtf8("漢字かな "),
                                    QString::fromUtf8("😀🚀 "), QStringLiteral("a & <b> \"c\" ")};
    QString s = QStringLiteral("r%1 ").arg(i);
    for (qint64 k = 0; k < i % 23 + (i % 997 == 0 ? 700 : 0); ++k)
        s += parts[(i + k) % 4];
    return s;
}

}  // namespace

// Values that the package must carry as they are, over many compression
// blocks: multi-byte text across block edges, control characters, a literal
// "_x0041_", blanks at the ends, the XML specials, numbers, dates, booleans.
TEST(XlsxPackage, ManyBlocksReadBackCellForCell)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("mare.xlsx");
    const QStringList special = {QStringLiteral("bell\x07 and vt\x0b"), QStringLiteral("_x0041_ stays"),
                                 QStringLiteral(" blank at both ends\t"), QStringLiteral("a\r\nb\rc"),
                                 QStringLiteral("lone ") + QChar(0xD800) + QStringLiteral(" surrogate")};
    GeneratedSource s;
    s.cols = {{"t", "Text", CellKind::Text, 0},    {"n", "Număr", CellKind::Number, 0},
              {"i", "Id", CellKind::Integer, 0},   {"d", "Data", CellKind::Date, 0},
              {"b", "Bun", CellKind::Boolean, 0}};
    s.count = 40000;
    s.make = [&](qint64 i) {
        const QVariant t = i % 1000 == 5 ? QVariant(special[(i / 1000) % special.size()]) : QVariant(text(i));
        return QVariantList{t, i % 7 == 0 ? QVariant() : QVariant(QString::number(i * 0.25 - 100, 'f', 2)),
                            qlonglong(i * 1000003), QDate(2024, 1, 1).addDays(i % 3000), i % 3 == 0};
    };
    EXPECT_EQ(exportTo(ExportFormat::Xlsx, s, path).rows, s.count);
    EXPECT_TRUE(zipCheck(path).startsWith("ok [Content_Types].xml _rels/.rels")) << zipCheck(path).toStdString();

    auto book = Workbook::open(path);
    auto sheet = book->sheet(0);
    EXPECT_EQ(sheet->rowCountHint(), s.count + 1);
    SheetRow row;
    ASSERT_TRUE(sheet->next(row));
    EXPECT_EQ(row, SheetRow({"Text", QString::fromUtf8("Număr"), "Id", "Data", "Bun"}));
    qint64 i = 0;
    for (; sheet->next(row); ++i) {
        const QVariantList want = s.make(i);
        ASSERT_EQ(row.size(), 5) << i;
        QString t = want[0].toString();
        if (t.startsWith("a\r\n"))
            t = "a\nb\nc";  // line breaks are LF in a cell
        t.replace(QChar(0xD800), QChar(0xFFFD));
        ASSERT_EQ(row[0].toString(), t) << i;
        if (want[1].isNull())
            ASSERT_TRUE(row[1].isNull()) << i;
        else
            ASSERT_EQ(row[1].toDouble(), want[1].toString().toDouble()) << i;
        ASSERT_EQ(row[2].toLongLong(), want[2].toLongLong()) << i;
        ASSERT_EQ(row[3].toDate(), want[3].toDate()) << i;
        ASSERT_EQ(row[4], want[4]) << i;
    }
    EXPECT_EQ(i, s.count);
}

// Past a sheet's 1,048,576 rows the export goes on in a second sheet; both
// sheets' data sit in the package in order.
TEST(XlsxPackage, RowsPastOneSheetGoOnInTheNext)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("doua.xlsx");
    GeneratedSource s;
    s.cols = {{"i", "Id", CellKind::Integer, 0}};
    s.count = 1048575 + 10;
    s.make = [](qint64 i) { return QVariantList{qlonglong(i + 1)}; };
    ExportOptions o;
    o.title = "Lista";
    EXPECT_EQ(exportTo(ExportFormat::Xlsx, s, path, o).rows, s.count);
    EXPECT_TRUE(zipCheck(path).startsWith("ok ")) << zipCheck(path).toStdString();

    auto book = Workbook::open(path);
    EXPECT_EQ(book->sheetNames(), QStringList({"Lista", "Lista2"}));
    qint64 expected = 1;
    for (int sh = 0; sh < 2; ++sh) {
        auto sheet = book->sheet(sh);
        SheetRow row;
        ASSERT_TRUE(sheet->next(row));
        EXPECT_EQ(row, SheetRow({"Id"}));
        qint64 rows = 0;
        while (sheet->next(row)) {
            ASSERT_EQ(row.value(0).toLongLong(), expected) << sh << " " << rows;
            ++expected;
            ++rows;
        }
        EXPECT_EQ(rows, sh == 0 ? 1048575 : 10);
    }
}

// An entry past 4 GiB gets ZIP64 sizes; a small entry after it stays readable.
TEST(XlsxPackage, EntryPastFourGigabytesIsZip64)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("mare.zip");
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    {
        std::string compressed;
        ParallelDeflate d([&](const char* p, size_t n) { compressed.append(p, n); });
        std::string rows;
        while (rows.size() < 64 * 1024)
            rows += "<row><c><v>1234567</v></c></row>\n";
        const quint64 total = (quint64(1) << 32) + 1000003;
        for (quint64 n = 0; n < total;) {
            const size_t take = size_t(qMin<quint64>(rows.size(), total - n));
            d.buffer().append(rows, 0, take);
            n += take;
            d.pump();
        }
        const ParallelDeflate::Piece p = d.finish();
        EXPECT_EQ(p.rawSize, total);
        EXPECT_EQ(p.size, compressed.size());
        ZipWriter zip(fd, path);
        zip.begin("big.xml", p.crc, p.rawSize, p.size);
        zip.write(compressed.data(), compressed.size());
        zip.add("small.txt", "after the big one");
        zip.finish();
    }
    ::close(fd);
    const char* script = R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print(*[(i.filename, i.file_size) for i in z.infolist()])
print(z.read("small.txt").decode())
with z.open("big.xml") as f:  # the CRC is checked at the end
    while f.read(1 << 24): pass
print("read to the end")
)";
    QProcess py;
    py.start("/usr/bin/python3", {"-c", script, path});
    py.waitForFinished(600000);
    EXPECT_EQ((py.readAllStandardOutput() + py.readAllStandardError()).trimmed().toStdString(),
              "('big.xml', 4295967299) ('small.txt', 17)\nafter the big one\nread to the end");
}
