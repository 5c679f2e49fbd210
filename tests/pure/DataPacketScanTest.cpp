#include "data/xml/DataPacket.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include <gtest/gtest.h>

using namespace kwr;

namespace {

// Every row as text, or the error the reader gave.
QStringList readAll(const QString& path)
{
    QStringList out;
    try {
        DataPacketReader r;
        r.open(path);
        QVector<QVariant> row;
        while (r.next(row)) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << (v.isNull() ? QString("NULL") : v.typeName() + QString(":") + v.toString());
            out << QString::number(r.rowNumber()) + " " + cells.join('|');
        }
    } catch (const Error& e) {
        out << "error: " + e.message();
    }
    return out;
}

const QByteArray kHead = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<DATAPACKET Version="2.0">
 <METADATA>
  <FIELDS>
   <FIELD attrname="n" fieldtype="i4"/>
   <FIELD attrname="s" fieldtype="string.uni" WIDTH="40"/>
   <FIELD attrname="f" fieldtype="fixed" WIDTH="18" DECIMALS="4"/>
   <FIELD attrname="d" fieldtype="date"/>
  </FIELDS>
  <PARAMS/>
 </METADATA>
 <ROWDATA>
)";
const QByteArray kTail = "\n </ROWDATA>\n</DATAPACKET>\n";

}  // namespace

// Rows in the usual shape are scanned from the bytes; whatever else a file
// holds is read by the XML reader. Both must give the same rows and the
// same errors: each file is read as written and again with a comment in its
// header, which leaves it all to the XML reader.
TEST(DataPacketScan, GivesWhatTheXmlReaderGives)
{
    const QByteArray good = R"(  <ROW n="1" s="a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;" f="1.5000" d="20250101"/>
  <ROW n="2" s="ţară €" d="20250102"/>
  <ROW n="3" s="tab&#9;nl&#10;cr&#13;x&#x41;" f="-0.25"/>
  <ROW s=""/>)";
    struct Case {
        const char* name;
        QByteArray rows;
    } cases[] = {
        {"usual", good},
        {"no rows", ""},
        {"attributes in another order", R"(<ROW d="20250101" n="7"/><ROW n="8" d="20250102"/>)"},
        {"deleted rows", good + R"(<ROW RowState="4" n="9"/><ROW RowState="2" n="10"/><ROW n="11"/>)"},
        {"single quotes", R"(<ROW n="1"/><ROW n='2' s='x"y'/><ROW n="3"/>)"},
        {"spaces around =", R"(<ROW n = "1"  s="a" />)"},
        {"raw line end in a value", "<ROW n=\"1\"/><ROW s=\"a\nb\"/>"},
        {"non-ASCII reference", R"(<ROW n="1"/><ROW s="&#355;&#x20AC;&#128512;"/>)"},
        {"comment between rows", R"(<ROW n="1"/><!-- x --><ROW n="2"/>)"},
        {"row with content", R"(<ROW n="1"/><ROW n="2"></ROW><ROW n="3"/>)"},
        {"unknown attribute", R"(<ROW n="1"/><ROW n="2" extra="x"/><ROW n="3"/>)"},
        {"other case of a name", R"(<ROW N="1"/><row n="2"/>)"},
        {"bad value", R"(<ROW n="1"/><ROW n="1"/><ROW n="x"/>)"},
        {"bad decimal", R"(<ROW f="1.2.3"/>)"},
        {"repeated attribute", R"(<ROW n="1"/><ROW n="1" n="2"/>)"},
        {"unknown entity", R"(<ROW n="1"/><ROW s="&nbsp;"/>)"},
        {"lone less-than", R"(<ROW n="1"/><ROW s="a<b"/>)"},
        {"no space between attributes", R"(<ROW n="1"s="a"/>)"},
        {"invalid reference", R"(<ROW n="1"/><ROW s="&#1;"/>)"},
        {"invalid UTF-8", "<ROW n=\"1\"/><ROW s=\"\xc3\x28\"/>"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = kHead + c.rows + kTail;
        QByteArray lenient = file;
        lenient.replace("<PARAMS/>", "<PARAMS/><!-- read by the XML reader -->");
        const QStringList fast = readAll(test::writeFile(dir, "fast.xml", file));
        const QStringList slow = readAll(test::writeFile(dir, "slow.xml", lenient));
        QStringList slowRenamed = slow;
        slowRenamed.replaceInStrings("slow.xml", "fast.xml");
        EXPECT_EQ(fast, slowRenamed);
        EXPECT_FALSE(fast.isEmpty() && QByteArray(c.name) != "no rows");
    }
    // cut files: every length past the header gives what the XML reader says
    const QByteArray whole = kHead + good + kTail;
    for (qsizetype n = kHead.size(); n < whole.size(); n += 7) {
        SCOPED_TRACE(n);
        QByteArray lenient = whole.left(n);
        lenient.replace("<PARAMS/>", "<PARAMS/><!-- read by the XML reader -->");
        QStringList slow = readAll(test::writeFile(dir, "slow.xml", lenient));
        slow.replaceInStrings("slow.xml", "fast.xml");
        // the line number in the message counts the same lines
        EXPECT_EQ(readAll(test::writeFile(dir, "fast.xml", whole.left(n))), slow);
    }
}

// The writer lays the file out as the XML stream writer does, byte for byte.
TEST(DataPacketScan, WriterWritesWhatTheXmlStreamWriterWrites)
{
    const QList<PacketField> fields = {PacketField::make("n", PacketType::I4),
                                       PacketField::make("s", PacketType::StringUni, 40),
                                       PacketField::make("t", PacketType::Text),
                                       PacketField::make("f", PacketType::Fixed, 18, 4)};
    QString all;
    for (char16_t u = 0x20; u < 0x80; ++u)
        all += QChar(u);
    const QList<QVector<QVariant>> rows = {
        {1, "a & b <c> \"d\" 'e'", "tab\tnl\ncr\rend", "1.5"},
        {2, QString::fromUtf8("ţară € \xF0\x9F\x98\x80 \xC2\xA0 \xE2\x80\xA8"), QVariant(), QVariant()},
        {QVariant(), "", all, "-0.25"},
    };
    for (int n : {0, 1, 3}) {
        SCOPED_TRACE(n);
        QTemporaryDir dir;
        DataPacketWriter w;
        w.open(dir.filePath("p.xml"), fields);
        for (int i = 0; i < n; ++i)
            w.writeRow(rows[i]);
        w.finish();
        QFile f(dir.filePath("p.xml"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));

        QByteArray expected;
        QXmlStreamWriter x(&expected);
        x.setAutoFormatting(true);
        x.setAutoFormattingIndent(1);
        x.writeStartDocument("1.0", true);
        x.writeStartElement("DATAPACKET");
        x.writeAttribute("Version", "2.0");
        x.writeStartElement("METADATA");
        x.writeStartElement("FIELDS");
        x.writeEmptyElement("FIELD");
        x.writeAttribute("attrname", "n");
        x.writeAttribute("fieldtype", "i4");
        x.writeEmptyElement("FIELD");
        x.writeAttribute("attrname", "s");
        x.writeAttribute("fieldtype", "string.uni");
        x.writeAttribute("WIDTH", "40");
        x.writeEmptyElement("FIELD");
        x.writeAttribute("attrname", "t");
        x.writeAttribute("fieldtype", "bin.hex");
        x.writeAttribute("SUBTYPE", "Text");
        x.writeEmptyElement("FIELD");
        x.writeAttribute("attrname", "f");
        x.writeAttribute("fieldtype", "fixed");
        x.writeAttribute("WIDTH", "18");
        x.writeAttribute("DECIMALS", "4");
        x.writeEndElement();
        x.writeEmptyElement("PARAMS");
        x.writeEndElement();
        x.writeStartElement("ROWDATA");
        for (int i = 0; i < n; ++i) {
            x.writeEmptyElement("ROW");
            for (int k = 0; k < fields.size(); ++k)
                if (!rows[i][k].isNull())
                    x.writeAttribute(fields[k].name, packetValueText(fields[k], rows[i][k]));
        }
        x.writeEndElement();
        x.writeEndElement();
        x.writeEndDocument();
        EXPECT_EQ(QString::fromUtf8(f.readAll()), QString::fromUtf8(expected));
    }
}
