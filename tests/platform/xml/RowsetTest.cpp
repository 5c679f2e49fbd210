#include "TestPaths.h"
#include "data/Error.h"
#include "data/xml/RowsetReader.h"
#include "data/xml/RowsetWriter.h"
#include "support/DatabaseSuite.h"
#include "support/TestDb.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

using namespace kwr;

namespace {

// Every type the transfer files carry, a repeated column name, names that
// are not XML names, NULLs and text that needs escaping.
const char* kFixture = R"(
create table rowset_fixture (
    articol  varchar(50),
    cant     numeric(18,4),
    nr       integer,
    mic      smallint,
    mare     bigint,
    pret     float8,
    activ    boolean,
    data_doc date,
    moment   timestamp,
    ora      time,
    obs      text,
    cod      char(3),
    poza     bytea,
    valoare  numeric
);
insert into rowset_fixture values
 ('A1', 1.5000, 7, -3, 9007199254740993, 0.1, true, '2026-03-03', '2026-03-03 15:30:12', '08:05:00',
  E'doua\nlinii <&> "ghilimele" ''apostrof'' ăîșț', 'AB', '\x00ff10', 12345678901234567890.123456789),
 ('B 2', -0.0100, null, null, null, 1e20, false, null, '2026-12-31 23:59:59.250', null, null, null, null, 0),
 (null, null, null, null, null, null, null, null, null, null, '', null, '', null);
)";

const char* kQuery =
    "select articol, cant, nr, mic, mare, pret, activ, data_doc, moment, ora, obs, cod, poza, valoare, "
    "articol, nr as \"2nr\", obs as \"o b\", cod as \"xmlns\" from rowset_fixture order by articol nulls last";

QByteArray readFile(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
    return f.readAll();
}

}  // namespace

class RowsetDb : public test::DatabaseSuite<RowsetDb> {
public:
    static constexpr const char* kTag = "rowset";

protected:
    static void SetUpTestSuite()
    {
        DatabaseSuite::SetUpTestSuite();
        conn_ = test::connect(db_->name()).release();
        conn_->exec(kFixture);
    }
    static void TearDownTestSuite()
    {
        delete conn_;
        DatabaseSuite::TearDownTestSuite();
    }
    static Connection* conn_;
};
Connection* RowsetDb::conn_ = nullptr;

TEST_F(RowsetDb, WritesTheGoldenFile)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    EXPECT_EQ(writeQueryAsRowset(*conn_, kQuery, &buf), 3);
    const QString golden = QStringLiteral(KWR_SOURCE_DIR "/tests/platform/xml/Rowset_golden.xml");
    if (qEnvironmentVariableIsSet("KWR_WRITE_GOLDEN")) {
        QFile f(golden);
        f.open(QIODevice::WriteOnly);
        f.write(buf.data());
    }
    EXPECT_EQ(buf.data().toStdString(), readFile(golden).toStdString());
}

TEST_F(RowsetDb, RoundTripThroughTheReaderKeepsNamesTypesAndNulls)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    writeQueryAsRowset(*conn_, kQuery, &buf);
    buf.close();
    buf.open(QIODevice::ReadOnly);
    RowsetReader r(&buf, "fixture");
    r.open();
    EXPECT_EQ(r.columnNames(),
              QStringList({"articol", "cant", "nr", "mic", "mare", "pret", "activ", "data_doc", "moment", "ora",
                           "obs", "cod", "poza", "valoare", "articol", "2nr", "o b", "xmlns"}));

    QVariantList v;
    ASSERT_TRUE(r.next(v));
    EXPECT_EQ(v[0], QVariant("A1"));
    EXPECT_EQ(v[1].toString(), "1.5");
    EXPECT_EQ(v[2].toLongLong(), 7);
    EXPECT_EQ(v[3].toLongLong(), -3);
    EXPECT_EQ(v[4].toLongLong(), 9007199254740993LL);  // past a double's integers
    EXPECT_DOUBLE_EQ(v[5].toDouble(), 0.1);
    EXPECT_EQ(v[6], QVariant(true));
    EXPECT_EQ(v[7], QVariant(QDate(2026, 3, 3)));
    EXPECT_EQ(v[8].toDateTime(), QDateTime(QDate(2026, 3, 3), QTime(15, 30, 12)));
    EXPECT_EQ(v[9].toTime(), QTime(8, 5));
    EXPECT_EQ(v[10].toString(), "doua\nlinii <&> \"ghilimele\" 'apostrof' ăîșț");
    EXPECT_EQ(v[12].toByteArray(), QByteArray::fromHex("00ff10"));
    EXPECT_EQ(v[13].toString(), "12345678901234567890.123456789");
    EXPECT_EQ(v[14], QVariant("A1"));

    ASSERT_TRUE(r.next(v));
    EXPECT_EQ(v[1].toString(), "-0.01");
    EXPECT_TRUE(v[2].isNull());
    EXPECT_EQ(v[6], QVariant(false));
    EXPECT_EQ(v[8].toDateTime(), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 250)));

    ASSERT_TRUE(r.next(v));
    EXPECT_TRUE(v[0].isNull());
    EXPECT_FALSE(v[10].isNull());  // empty text is not NULL
    EXPECT_EQ(v[10].toString(), "");
    EXPECT_FALSE(r.next(v));
    EXPECT_FALSE(r.next(v));
}

TEST_F(RowsetDb, EmptyResultStillHasItsSchema)
{
    QBuffer buf;
    buf.open(QIODevice::ReadWrite);
    EXPECT_EQ(writeQueryAsRowset(*conn_, "select articol, cant from rowset_fixture where false;", &buf), 0);
    buf.seek(0);
    RowsetReader r(&buf);
    r.open();
    EXPECT_EQ(r.columnNames(), QStringList({"articol", "cant"}));
    QVariantList v;
    EXPECT_FALSE(r.next(v));
}

TEST(Rowset, ReaderIsLenientAboutTheWriterOfTheFile)
{
    // single quotes, extra attributes, rows in a batch-update section, an
    // unknown type, a deleted row and an attribute not in the schema
    const QByteArray file = R"(<?xml version="1.0" encoding="utf-8"?>
<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'
  xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>
<s:Schema id='RowsetSchema'>
 <s:ElementType name='row' content='eltOnly' rs:CommandTimeout='30'>
  <s:AttributeType name='um' rs:number='1' rs:basetable='um' rs:basecolumn='um'>
   <s:datatype dt:type='string' rs:dbtype='str' dt:maxLength='4'/>
  </s:AttributeType>
  <s:AttributeType name='c1' rs:name='um' rs:number='2'><s:datatype dt:type='uuid'/></s:AttributeType>
  <s:AttributeType name='x' rs:number='3'><s:datatype dt:type='boolean'/></s:AttributeType>
  <s:extends type='rs:rowbase'/>
 </s:ElementType>
</s:Schema>
<rs:data>
 <z:row um='BUC' c1='{ab}' x='true' other='1'/>
 <rs:insert><z:row um='KG' x='0'/></rs:insert>
 <rs:delete><z:row um='L'/></rs:delete>
</rs:data>
</xml>)";
    QBuffer buf;
    buf.setData(file);
    buf.open(QIODevice::ReadOnly);
    RowsetReader r(&buf);
    r.open();
    EXPECT_EQ(r.columnNames(), QStringList({"um", "um", "x"}));
    QVariantList v;
    ASSERT_TRUE(r.next(v));
    EXPECT_EQ(v, QVariantList({"BUC", "{ab}", true}));
    ASSERT_TRUE(r.next(v));
    EXPECT_EQ(v[0], QVariant("KG"));
    EXPECT_TRUE(v[1].isNull());
    EXPECT_EQ(v[2], QVariant(false));
    EXPECT_FALSE(r.next(v));
}

TEST(Rowset, FilesThatAreNotRowsetsAreRefusedWithTheirName)
{
    const struct {
        const char* content;
        const char* expected;  // part of the message
    } cases[] = {
        {"", "articol.xml"},
        {"not xml at all", "articol.xml"},
        {"<DATAPACKET Version='2.0'><METADATA/></DATAPACKET>", "<xml>"},
        {"<xml><rs:data xmlns:rs='urn:schemas-microsoft-com:rowset'/></xml>", "schema"},
        {"<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' "
         "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'><s:Schema><s:ElementType>"
         "<s:AttributeType name='n'><s:datatype dt:type='int'/></s:AttributeType></s:ElementType></s:Schema>"
         "<rs:data><z:row n='12x'/></rs:data></xml>",
         "randul 1, coloana n"},
        {"<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:rs='urn:schemas-microsoft-com:rowset' "
         "xmlns:z='#RowsetSchema'><s:Schema><s:ElementType><s:AttributeType name='n'/></s:ElementType></s:Schema>"
         "<rs:data><z:row n='1'/>",
         "articol.xml"},
    };
    for (const auto& c : cases) {
        QBuffer buf;
        buf.setData(c.content);
        buf.open(QIODevice::ReadOnly);
        RowsetReader r(&buf, "articol.xml");
        try {
            QVariantList v;
            while (r.next(v)) {
            }
            ADD_FAILURE() << "accepted: " << c.content;
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(c.expected)) << qPrintable(e.message());
        }
    }
}

TEST(Rowset, AttributeNamesForColumnsThatCannotBeXmlNames)
{
    const struct {
        QStringList names;
        QStringList attributes;
    } cases[] = {
        {{"articol", "den", "articol"}, {"articol", "den", "c2"}},
        {{"a b", "1x", "", "xmlns", "XmlCol", "ok-1.2_é"}, {"c0", "c1", "c2", "c3", "c4", "ok-1.2_é"}},
        {{"a", "a", "c1"}, {"a", "c1", "c2"}},  // a real name equal to a made-up one
        {{"x:y", "_u", "Ă"}, {"c0", "_u", "Ă"}},
    };
    for (const auto& c : cases) {
        QVector<RowsetColumn> cols;
        for (const QString& n : c.names) {
            RowsetColumn col;
            col.name = n;
            cols.append(col);
        }
        assignRowsetAttributeNames(cols);
        QStringList got;
        for (const auto& col : cols)
            got << col.attributeName;
        EXPECT_EQ(got, c.attributes) << qPrintable(c.names.join(','));
    }
}
