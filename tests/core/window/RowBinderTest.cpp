// Single-row editors: numbers written one way under any locale, dates
// dd.MM.yyyy with one- or two-digit days and months, text up to the column's
// declared length, as stored in the database.

#include "core/window/RowBinder.h"
#include "data/Dataset.h"
#include "data/Messages.h"
#include "support/DatabaseSuite.h"
#include "support/TestDb.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace kwr;

namespace {

class RowBinderTest : public test::DatabaseSuite<RowBinderTest> {
public:
    static constexpr const char* kTag = "rowbind";

protected:
    static void SetUpTestSuite()
    {
        DatabaseSuite::SetUpTestSuite();
        test::connect(db_->name())
            ->exec("create table rb_t (id int primary key, n numeric, i int, v varchar(50), t text, m varchar(10), "
                   "b boolean, d date);"
                   "insert into rb_t (id, n, i) values (1, 9, 9)");
    }

    void SetUp() override
    {
        conn = test::connect(db_->name());
        ds = std::make_unique<Dataset>(conn.get(), "select * from rb_t");
        ds->open();
        binder = std::make_unique<RowBinder>(ds.get());
        binder->bindDouble(&n, "n");
        binder->bindInt(&i, "i");
        binder->bindText(&v, "v");
        binder->bindText(&t, "t");
        binder->bindText(&m, "m");
        binder->bindDate(&d, "d");
        binder->load();
        setMessageSink(&sink);
    }
    void TearDown() override
    {
        setMessageSink(nullptr);
        QLocale::setDefault(QLocale::c());
    }

    // Types text over an editor, as a user does, and leaves it.
    static void type(QLineEdit& edit, const QString& text)
    {
        edit.selectAll();
        if (text.isEmpty())
            QTest::keyClick(&edit, Qt::Key_Delete);
        else
            QTest::keyClicks(&edit, text);
        emit edit.editingFinished();
    }

    QString stored(const QString& column)
    {
        const QVariant v = conn->scalar(QStringLiteral("select %1::text from rb_t where id = 1").arg(column));
        return v.isNull() ? QStringLiteral("NULL") : v.toString();
    }

    std::unique_ptr<Connection> conn;
    std::unique_ptr<Dataset> ds;
    std::unique_ptr<RowBinder> binder;
    QLineEdit n, i, v, t, d;
    QPlainTextEdit m;
    RecordingSink sink;
};

}  // namespace

TEST_F(RowBinderTest, NumbersTakeOneDecimalPointWrittenEitherWay)
{
    const struct {
        const char* column;  // n: a decimal number, i: a whole one
        const char* typed;
        const char* stored;  // nullptr: refused
    } cases[] = {
        {"n", "1,25", "1.25"}, {"n", "1.25", "1.25"},    {"n", "-0,5", "-0.5"}, {"n", "1.234", "1.234"},
        {"n", "12,", "12"},    {"n", ",5", "0.5"},       {"n", "", "NULL"},     {"n", "1.234,56", nullptr},
        {"n", "1 000", nullptr}, {"n", "abc", nullptr}, {"n", "1e3", nullptr}, {"n", "1,2,3", nullptr},
        {"i", "1,5", nullptr}, {"i", "-20", "-20"},      {"i", "", "NULL"},
    };
    for (const char* locale : {"C", "ro_RO"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        for (const auto& c : cases) {
            const QString column = QString::fromLatin1(c.column);
            QLineEdit& edit = column == "n" ? n : i;
            SCOPED_TRACE(std::string(locale) + " " + column.toStdString() + " '" + c.typed + "'");
            conn->exec("update rb_t set n = 9, i = 9 where id = 1");
            binder->refresh();
            sink.texts.clear();
            type(edit, QString::fromUtf8(c.typed));
            binder->post();
            if (!c.stored) {
                ASSERT_EQ(sink.texts.size(), 1);
                EXPECT_TRUE(sink.texts[0].startsWith(column + ":")) << sink.texts[0].toStdString();
                EXPECT_EQ(edit.text(), "9");
                EXPECT_EQ(stored(column), "9");
                continue;
            }
            EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
            EXPECT_EQ(stored(column), c.stored);
        }
    }

    // opened without group separators, a number left as it is stays exact
    QLocale::setDefault(QLocale(QStringLiteral("ro_RO")));
    conn->exec("update rb_t set n = 1234567.89 where id = 1");
    binder->refresh();
    EXPECT_EQ(n.text(), "1234567.89");
    n.setModified(true);
    emit n.editingFinished();
    type(v, "x");
    binder->post();
    EXPECT_EQ(stored("n"), "1234567.89");
}

// A refresh stores what was typed first; a value it refuses keeps the row,
// every other typed value with it, instead of reading over it.
TEST_F(RowBinderTest, ARefusedValueKeepsTheRowThroughARefresh)
{
    type(v, "pastrat");
    n.setText("abc");  // still in its editor
    n.setModified(true);
    sink.texts.clear();
    binder->refresh();
    EXPECT_EQ(sink.texts.size(), 1);
    EXPECT_TRUE(ds->isEditing());
    EXPECT_EQ(ds->text("v"), "pastrat");
    EXPECT_EQ(v.text(), "pastrat");
    ds->cancel();
}

// Once ticked or unticked, an empty box has no way back to empty.
TEST_F(RowBinderTest, AChosenTickBoxStaysTwoState)
{
    QCheckBox box;
    binder->bind(&box, "b");
    conn->exec("update rb_t set b = null where id = 1");
    binder->refresh();
    ASSERT_EQ(box.checkState(), Qt::PartiallyChecked);
    box.click();
    box.click();
    box.click();
    EXPECT_EQ(box.checkState(), Qt::Checked);
    EXPECT_EQ(ds->value("b"), QVariant(true));
    ds->cancel();
}

TEST_F(RowBinderTest, TextKeepsToTheDeclaredLength)
{
    conn->exec("update rb_t set v = null, t = repeat('t', 10000), m = 'ab' where id = 1");
    binder->refresh();
    EXPECT_EQ(t.text().size(), 10000);
    type(v, QString(60, QLatin1Char('v')));
    t.end(false);
    QTest::keyClicks(&t, "x");
    m.moveCursor(QTextCursor::Start);
    m.insertPlainText("0123456789");  // pasted at the start: what does not fit is dropped
    binder->post();
    EXPECT_EQ(conn->scalar("select length(v) || '/' || length(t) || '/' || m from rb_t where id = 1").toString(),
              "50/10001/01234567ab");
}

TEST_F(RowBinderTest, AnEmptyTickBoxIsNeitherTickedNorUnticked)
{
    QCheckBox box;
    binder->bind(&box, "b");
    binder->load();
    EXPECT_EQ(box.checkState(), Qt::PartiallyChecked);
    // a click chooses: ticked, stored true, and no way back to empty
    box.click();
    EXPECT_EQ(ds->value("b"), QVariant(true));
    ds->post();
    EXPECT_EQ(stored("b"), "true");
    binder->load();
    EXPECT_EQ(box.checkState(), Qt::Checked);
    EXPECT_FALSE(box.isTristate());
    box.click();
    EXPECT_EQ(box.checkState(), Qt::Unchecked);
    ds->post();
    EXPECT_EQ(stored("b"), "false");
}

// A date is taken whole as typed; an impossible one is refused with a
// message and the editor shows the row's date again.
TEST_F(RowBinderTest, DatesTakeOneOrTwoDigitDaysAndMonths)
{
    const struct {
        const char* typed;
        const char* stored;
        const char* message;
    } cases[] = {
        {"05.01.2024", "2024-01-05", nullptr},
        {"5.1.2024", "2024-01-05", nullptr},
        {" 9.11.2023 ", "2023-11-09", nullptr},
        {"31.02.2024", "2023-11-09", "'31.02.2024' nu este o data valida (zz.ll.aaaa)."},
        {"2024-01-05", "2023-11-09", "'2024-01-05' nu este o data valida (zz.ll.aaaa)."},
        {"", "NULL", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        sink.texts.clear();
        const QString before = d.text();
        type(d, QString::fromLatin1(c.typed));
        if (ds->isEditing())
            ds->post();
        EXPECT_EQ(stored("d"), c.stored);
        if (c.message) {
            EXPECT_EQ(sink.texts, QStringList{c.message});
            EXPECT_EQ(d.text(), before);
        } else {
            EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
        }
    }
}
