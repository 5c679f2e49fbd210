#include "data/export/Exporters.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kwr;

namespace {

class ListSource : public ExportSource {
public:
    QList<ExportColumn> cols;
    QList<QVariantList> rows;
    QList<ExportColumn> columns() const override { return cols; }
    bool forEachRow(const std::function<bool(const ExportRow&)>& cb) override
    {
        ExportRow r;
        for (const QVariantList& v : rows) {
            r.values = v;
            if (!cb(r))
                return false;
        }
        return true;
    }
};

QByteArray quoted(QString s)
{
    return "\"" + s.replace('"', "\"\"").toUtf8() + "\"";
}

}  // namespace

// Quotes and multi-byte characters at every offset of the fast ASCII path,
// and a row larger than the whole write buffer.
TEST(CsvExport, TextAtEveryOffsetAndARowPastTheBuffer)
{
    QTemporaryDir dir;
    ListSource s;
    s.cols = {{"a", "A", CellKind::Text, 0}, {"b", "B", CellKind::Integer, 0}};
    QByteArray want = "\"A\"\t\"B\"\n";
    for (int at = 0; at < 9; ++at) {
        for (const QString& odd : {QStringLiteral("\""), QString::fromUtf8("ț"), QString::fromUtf8("€"),
                                   QString::fromUtf8("😀")}) {
            const QString text = QString(at, 'x') + odd + QString(9 - at, 'y') + odd;
            s.rows.append({text, at});
            want += quoted(text) + "\t\"" + QByteArray::number(at) + "\"\n";
        }
    }
    QString huge;
    for (int i = 0; i < 400000; ++i)
        huge += QString::fromUtf8(i % 3 ? "ab\"" : "șț");
    s.rows.append({huge, QVariant()});
    want += quoted(huge) + "\t\"\"\n";
    s.rows.append({QStringLiteral("after"), -1});
    want += "\"after\"\t\"-1\"\n";

    const QString path = dir.filePath("t.csv");
    EXPECT_EQ(exportTo(ExportFormat::Csv, s, path).rows, s.rows.size());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray got = f.readAll();
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);
}
