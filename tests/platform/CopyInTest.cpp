#include "data/workbook/CopyIn.h"
#include "support/TestDb.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace kwr;

// Text values go through COPY's escaping unchanged, and a COPY that is
// aborted or refused leaves nothing behind.
TEST(CopyIn, TextSurvivesAndAnAbortLeavesNothing)
{
    test::ScopedDatabase db("copyin");
    auto c = test::connect(db.name());
    c->exec("create table t (n int, s text)");
    {
        CopyIn copy(*c, "copy t (n, s) from stdin");
        copy.addRow({"1", "tab\there"});
        copy.addRow({"2", "line\nbreak\r\\back"});
        copy.addRow({"3", QString()});
        copy.addRow({"4", "\\N"});
        copy.addRow({"5", ""});
        // typed cells: numbers and texts (escapes, non-Latin, outside the BMP)
        const QVariant cells[] = {QVariant(qint64(6)), QVariant(QStringLiteral("ăîșț\t€ 😀\\"))};
        copy.addCells(cells, 2);
        EXPECT_EQ(copy.finish(), 6);
    }
    QSqlQuery q = c->exec("select s from t order by n");
    QStringList got;
    while (q.next())
        got << (q.isNull(0) ? "NULL" : q.value(0).toString());
    EXPECT_EQ(got, QStringList({"tab\there", "line\nbreak\r\\back", "NULL", "\\N", "", "ăîșț\t€ 😀\\"}));

    {
        CopyIn copy(*c, "copy t (n, s) from stdin");
        copy.addRow({"7", "x"});
        copy.abort("stop");
    }
    {
        CopyIn copy(*c, "copy t (n, s) from stdin");
        copy.addRow({"nu e numar", "x"});
        EXPECT_THROW(copy.finish(), DbError);
    }
    EXPECT_EQ(c->scalar("select count(*) from t").toInt(), 6);
}
