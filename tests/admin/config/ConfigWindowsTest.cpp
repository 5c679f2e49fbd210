#include "admin/config/TfrmConfigKWR.h"
#include "admin/config/TfrmConfigVantor.h"
#include "admin/config/TfrmSchema_Name.h"
#include "core/RunTime.h"
#include "core/Startup.h"
#include "core/TdmKWR.h"
#include "core/menu/TfrmMenuSystem.h"
#include "core/window/RowBinder.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "platform/Seams.h"
#include "support/ConsoleSuite.h"
#include "support/TestDb.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QAbstractButton>
#include <gtest/gtest.h>

using namespace kwr;
using namespace kwr::admin;

namespace {

class ConfigWindowsTest : public test::ConsoleSuite<ConfigWindowsTest> {
public:
    static constexpr const char* kTag = "config";
};

// The switch is saved, re-read, and shows the policy button only while on;
// the other fields cannot be changed.
TEST_F(ConfigWindowsTest, VantorSwitchSavedAndFollowedByThePolicyButton)
{
    check->exec("update config_kwr set da_nu_vantor = false, ip_kwr_gen = '10.1.1.1'");
    TfrmConfigKWR w;
    w.show();
    EXPECT_EQ(w.memoIpKwrGen->toPlainText(), "10.1.1.1");
    EXPECT_FALSE(w.chkVantor->isChecked());
    EXPECT_TRUE(w.ConfigurareVantor->isHidden());
    for (QWidget* ro : {static_cast<QWidget*>(w.chkSSL), static_cast<QWidget*>(w.memoIpKwrGen),
                        static_cast<QWidget*>(w.memoPortKwrGen), static_cast<QWidget*>(w.memoVersiuneKwr)})
        EXPECT_FALSE(ro->isEnabled());
    // the switch off: the policy window cannot be reached
    w.ConfigurareVantorClick();
    EXPECT_EQ(w.frmConfigVantor, nullptr);

    w.chkVantor->click();
    EXPECT_EQ(w.dsConfigKwr->state(), Dataset::State::Edit);
    EXPECT_TRUE(w.ConfigurareVantor->isHidden());   // not before it is posted
    w.binder->btnPost->click();
    EXPECT_FALSE(w.ConfigurareVantor->isHidden());
    EXPECT_TRUE(check->scalar("select da_nu_vantor from config_kwr").toBool());

    // re-read after closing
    w.close();
    EXPECT_FALSE(w.dsConfigKwr->isOpen());
    TfrmConfigKWR again;
    again.show();
    EXPECT_TRUE(again.chkVantor->isChecked());
    EXPECT_FALSE(again.ConfigurareVantor->isHidden());
    again.ConfigurareVantorClick();
    ASSERT_NE(again.frmConfigVantor, nullptr);
    EXPECT_TRUE(again.frmConfigVantor->isVisible());

    // nor does it close over a pending change of the policy window it opened
    QTest::keyClicks(again.frmConfigVantor->edNrMaxLoginEsuat, "7");
    EXPECT_FALSE(again.close());
    EXPECT_TRUE(again.frmConfigVantor->isVisible());
    again.frmConfigVantor->binder->cancel();

    // an unposted change keeps the window open, with the change
    again.chkVantor->click();
    EXPECT_FALSE(again.close());
    EXPECT_TRUE(again.isVisible());
    EXPECT_TRUE(check->scalar("select da_nu_vantor from config_kwr").toBool());

    // switching off hides the button at once
    EXPECT_FALSE(again.chkVantor->isChecked());
    again.binder->post();
    EXPECT_TRUE(again.ConfigurareVantor->isHidden());
    EXPECT_FALSE(check->scalar("select da_nu_vantor from config_kwr").toBool());
}

// A pending change keeps either window open, closed by itself or by the
// menu window's closing of all windows, and stays to be posted.
TEST_F(ConfigWindowsTest, APendingChangeKeepsEitherWindowOpen)
{
    const QVariant length = check->scalar("select parola_lungime_minima from config_vantor");
    enum class By { Itself, Menu };
    const struct Case {
        bool policy;
        By by;
        const char* name;
    } cases[] = {{false, By::Itself, "Configurare KWR, X"},
                 {false, By::Menu, "Configurare KWR, menu"},
                 {true, By::Itself, "Configurare Vantor Gate, X"},
                 {true, By::Menu, "Configurare Vantor Gate, menu"}};
    int n = 0;
    for (const Case& k : cases) {
        ++n;
        const QString stored = k.policy ? "select parola_lungime_minima::text from config_vantor"
                                        : "select da_nu_vantor::text from config_kwr";
        const QString before = check->scalar(stored).toString();
        TfrmConfigKWR general;
        TfrmConfigVantor policy;
        QWidget* w = k.policy ? static_cast<QWidget*>(&policy) : &general;
        RowBinder* binder = k.policy ? policy.binder : general.binder;
        w->show();
        if (k.policy) {
            policy.edParolaLungimeMinima->clear();
            QTest::keyClicks(policy.edParolaLungimeMinima, QString::number(20 + n));
        } else {
            general.chkVantor->click();
        }
        sink.texts.clear();
        if (k.by == By::Itself) {
            EXPECT_FALSE(w->close()) << k.name;
        } else {
            TfrmMenuSystem menu;
            menu.show();
            EXPECT_FALSE(menu.close()) << k.name;
            EXPECT_TRUE(menu.isVisible()) << k.name;
        }
        EXPECT_TRUE(w->isVisible()) << k.name;
        EXPECT_EQ(sink.texts, QStringList{"Apasati Commit sau RollBack.."}) << k.name;
        EXPECT_EQ(check->scalar(stored).toString(), before) << k.name;

        // the change is still there to be posted; then the window closes
        binder->post();
        const QString after = check->scalar(stored).toString();
        EXPECT_EQ(after, k.policy ? QString::number(20 + n) : before == "true" ? "false" : "true") << k.name;
        EXPECT_TRUE(w->close()) << k.name;
    }
    check->exec("update config_vantor set parola_lungime_minima = :v", {{"v", length}});
}

TEST_F(ConfigWindowsTest, HelpOpensTheHelpPage)
{
    RecordingOpener rec;
    setOpener(&rec);
    TfrmConfigKWR w;
    qputenv("KWR_HELP_HOST", "https://127.0.0.1/");
    w.HelpClick();
    qunsetenv("KWR_HELP_HOST");
    ASSERT_EQ(rec.opened.size(), 1);
    EXPECT_TRUE(rec.opened[0].endsWith("/help_kwr/frmTavoraConfigKWR.htm"));
    EXPECT_TRUE(rec.opened[0].startsWith("http"));
}

// Policy values typed, posted, cancelled and re-read; an empty table gets its row.
TEST_F(ConfigWindowsTest, PolicyValuesSavedAndReRead)
{
    TfrmConfigVantor w;
    w.show();
    EXPECT_EQ(w.edParolaLungimeMinima->text(), "8");
    QTest::keyClicks(w.edParolaLungimeMinima, "");
    w.edParolaLungimeMinima->clear();
    QTest::keyClicks(w.edParolaLungimeMinima, "12");
    w.edNrMaxLoginEsuat->clear();
    QTest::keyClicks(w.edNrMaxLoginEsuat, "5");
    w.binder->post();
    QSqlQuery q = check->exec("select parola_lungime_minima, nr_max_login_esuat, nr_parole_de_memorat "
                              "from config_vantor");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 12);
    EXPECT_EQ(q.value(1).toInt(), 5);
    EXPECT_EQ(q.value(2).toInt(), 5);

    // cancel restores the stored value in the field
    QTest::keyClicks(w.edNrMaxLoginEsuat, "9");
    EXPECT_EQ(w.edNrMaxLoginEsuat->text(), "59");
    w.binder->cancel();
    EXPECT_EQ(w.edNrMaxLoginEsuat->text(), "5");

    // refresh shows a change made elsewhere
    check->exec("update config_vantor set nr_minute_pentru_login = 20");
    w.binder->refresh();
    EXPECT_EQ(w.edNrMinutePentruLogin->text(), "20");
    w.close();

    check->exec("delete from config_vantor");
    TfrmConfigVantor fresh;
    fresh.show();
    EXPECT_EQ(fresh.edParolaLungimeMinima->text(), "");
    QTest::keyClicks(fresh.edParolaLungimeMinima, "10");
    fresh.binder->post();
    EXPECT_EQ(check->scalar("select parola_lungime_minima from config_vantor where id = 1").toInt(), 10);
}

// The management database's company list, read-only, filtered at once.
TEST_F(ConfigWindowsTest, SchemaListFromTheManagementDatabase)
{
    TfrmSchema_Name w;
    w.show();
    ASSERT_TRUE(w.dsFirme->isOpen()) << qPrintable(sink.texts.join("\n"));
    EXPECT_EQ(w.dsFirme->connection()->database(), "kwr_mgm");
    EXPECT_GE(w.dsFirme->recordCount(), 3);
    EXPECT_TRUE(w.dsFirme->isReadOnly());
    EXPECT_THROW(w.dsFirme->edit(), Error);
    const int all = w.cxGrid1->model()->rowCount();
    // the filter row: a case-insensitive prefix with "%" as wildcard
    w.cxGrid1->setFilterRowText("firma", "%arhiva");
    EXPECT_EQ(w.cxGrid1->model()->rowCount(), 1);
    w.cxGrid1->setFilterRowText("firma", "");
    EXPECT_EQ(w.cxGrid1->model()->rowCount(), all);
    EXPECT_TRUE(w.cxGrid1->navigatorButton(KwrGrid::NavButton::Insert)->isHidden());
    EXPECT_FALSE(w.cxGrid1->model()->flags(w.cxGrid1->model()->index(0, 0)) & Qt::ItemIsEditable);
}

}  // namespace
