#include "TestPaths.h"
#include "admin/AdminWindows.h"
#include "core/menu/WindowRegistry.h"
#include "support/TestDb.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace kwr;
using namespace kwr::admin;

// The README names exactly the menu leaves of the demo menu that open no
// window yet, so it stays true as windows land.
TEST(Readme, NamesTheLeavesWithoutAWindow)
{
    QFile f(KWR_SOURCE_DIR "/README.md");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString readme = QString::fromUtf8(f.readAll());
    const QString marker = "- Menu leaves without a window yet";
    const qsizetype at = readme.indexOf(marker);
    ASSERT_GE(at, 0) << qPrintable(marker);
    const QString line = readme.mid(at, readme.indexOf("\n\n", at) - at);
    QSet<QString> listed;
    for (const auto& m : QRegularExpression("\"([^\"]+)\"").globalMatch(line))
        listed << m.captured(1);

    admin::registerWindows();
    test::ScopedDatabase db("leaves");
    auto conn = test::connect(db.name());
    QSqlQuery q = conn->exec(
        "select m.menukwr from menukwr m where m.aplicatie = 'System' and m.menukwr <> 'AutoUpdate' "
        "and not exists (select 1 from menukwr c where c.aplicatie_sup = m.aplicatie and c.menukwr_sup = m.menukwr)");
    QSet<QString> missing;
    while (q.next())
        if (!WindowRegistry::instance().has(q.value(0).toString()))
            missing << q.value(0).toString();
    auto sorted = [](const QSet<QString>& s) {
        QStringList l(s.begin(), s.end());
        l.sort();
        return l.join(", ").toStdString();
    };
    EXPECT_EQ(sorted(listed), sorted(missing)) << "README: " << qPrintable(line);
}
