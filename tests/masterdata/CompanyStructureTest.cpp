// The own company's structure, cost objects and partner classifications:
// the rules their windows add to the master-data pattern.

#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "core/menu/WindowRegistry.h"
#include "masterdata/MasterDataWindows.h"
#include "masterdata/MasterWindow.h"
#include "platform/grid/KwrGrid.h"
#include "support/ConsoleSuite.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace kwr;
using namespace kwr::masterdata;

namespace {

class CompanyStructureTest : public test::ConsoleSuite<CompanyStructureTest> {
public:
    static constexpr const char* kTag = "mdc";

protected:
    static void SetUpTestSuite()
    {
        ConsoleSuite::SetUpTestSuite();
        registerWindows();
    }
    static void TearDownTestSuite()
    {
        WindowRegistry::instance().clearInstances();
        ConsoleSuite::TearDownTestSuite();
    }
    void TearDown() override
    {
        runAs("KWR");
        setClock(nullptr);
        ConsoleSuite::TearDown();
    }

    // The program as run by another user: its row, work point and rights.
    static void runAs(const QString& user)
    {
        vEmitent = user;
        dmKWR->dsEmitent->setParam("emitent", user);
        dmKWR->dsEmitent->close();
        dmKWR->dsEmitent->open();
        vEuPunctLucru = dmKWR->dsEmitent->value("eu_punct_lucru");
    }

    static MasterWindow* open(const QString& name, const PickRequest& request = {})
    {
        return qobject_cast<MasterWindow*>(WindowRegistry::instance().show(name, request));
    }

    // The next modal picker chooses the row whose field holds value (Ok).
    static void choose(const QString& field, const QVariant& value)
    {
        QTimer::singleShot(0, qApp, [field, value] {
            auto* w = qobject_cast<MasterWindow*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->dataset()->locate(field, value)) << value.toString().toStdString();
            w->accept();
        });
    }

    QString text(const QString& sql) { return check->scalar(sql).toString(); }
};

}  // namespace

// Only a user whose da_nu_schimbare_pl is true changes the work point of a
// cash desk or own bank account, picked or typed; warehouses and locations
// take any work point from anyone.
TEST_F(CompanyStructureTest, TheWorkPointRightByFlagWindowAndPath)
{
    const struct {
        QString window, key, row;
        bool guarded;
    } windows[] = {
        {"TfrmCasa", "casa", "Casa sediu", true},
        {"TfrmEu_Banca", "cont_banca", "RO49AAAA1B31007593840000", true},
        {"TfrmMagazie", "magazie", "MC", false},
        {"TfrmLoc", "loc", "Producție", false},
    };
    const QVariant flags[] = {true, false, QVariant()};
    const QString table[] = {"casa", "eu_banca", "magazie", "loc"};
    int t = 0;
    for (const auto& win : windows) {
        const QString tab = table[t++];
        for (const QVariant& flag : flags) {
            for (bool typed : {false, true}) {
                SCOPED_TRACE((win.window + " " + (flag.isNull() ? "NULL" : flag.toString()) + (typed ? " typed" : " picked"))
                                 .toStdString());
                check->exec("update emitent set da_nu_schimbare_pl = :f where emitent = 'ANA'", {{"f", flag}});
                check->exec(QString("update %1 set eu_punct_lucru = 'SEDIU' where %2 = :k").arg(tab, win.key),
                            {{"k", win.row}});
                runAs("ANA");
                const bool allowed = !win.guarded || flag.toBool();
                MasterWindow* w = open(win.window);
                Dataset* ds = w->dataset();
                ASSERT_TRUE(ds->locate(win.key, win.row));
                EXPECT_EQ(w->cxGrid1->column("eu_punct_lucru").readOnly, !allowed);
                sink.texts.clear();
                if (typed) {
                    ds->edit();
                    ds->setValue("eu_punct_lucru", "DEPOZIT1");
                    if (allowed) {
                        ds->post();
                    } else {
                        try {
                            ds->post();
                            ADD_FAILURE() << "posted";
                        } catch (const Error& e) {
                            EXPECT_EQ(e.message(), "Sunteti utilizator fara drept schimbare punct de lucru!");
                        }
                        EXPECT_TRUE(ds->isEditing());
                        ds->cancel();
                    }
                } else {
                    choose("eu_punct_lucru", "DEPOZIT1");
                    w->lookupButtonClick("eu_punct_lucru");
                    if (allowed) {
                        EXPECT_EQ(ds->value("eu_punct_lucru").toString(), "DEPOZIT1");
                        ds->post();
                    } else {
                        EXPECT_EQ(sink.texts, QStringList{"Sunteti utilizator fara drept schimbare punct de lucru!"});
                        EXPECT_FALSE(ds->isEditing());
                    }
                }
                EXPECT_EQ(text(QString("select eu_punct_lucru from %1 where %2 = '%3'").arg(tab, win.key, win.row)),
                          allowed ? "DEPOZIT1" : "SEDIU");
                w->close();
            }
        }
    }
    check->exec("update emitent set da_nu_schimbare_pl = false where emitent = 'ANA'");
}

// A new cash desk or own bank account takes the user's work point, NULL
// (never '') for a user without one.
TEST_F(CompanyStructureTest, ANewRowsWorkPointIsTheUsersOrNull)
{
    const struct {
        QString user;
        QVariant expected;
    } users[] = {{"KWR", "SEDIU"}, {"ANA", QVariant()}};
    for (const auto& u : users) {
        runAs(u.user);
        for (const QString& window : {QString("TfrmCasa"), QString("TfrmEu_Banca")}) {
            SCOPED_TRACE((u.user + " " + window).toStdString());
            MasterWindow* w = open(window);
            Dataset* ds = w->dataset();
            ds->append();
            const bool casa = window == "TfrmCasa";
            if (casa) {
                ds->setValue("casa", "Casa " + u.user);
            } else {
                ds->setValue("banca", "Banca " + u.user);
                ds->setValue("cont_banca", "RO49AAAA1B31007593840000");
            }
            ds->post();
            const QVariant stored = check->scalar(
                casa ? "select eu_punct_lucru from casa where casa = :k" : "select eu_punct_lucru from eu_banca where banca = :k",
                {{"k", (casa ? "Casa " : "Banca ") + u.user}});
            EXPECT_EQ(stored.isNull(), u.expected.isNull());
            EXPECT_EQ(stored.toString(), u.expected.toString());
            w->close();
        }
    }
    check->exec("delete from casa where casa like 'Casa %' and casa not in ('Casa sediu', 'Casa depozit', 'Casa veche')");
    check->exec("delete from eu_banca where banca like 'Banca %' and banca <> 'Banca Transilvania'");
}

// Every account number assigned is checked by the server: a bad one warns
// and stays; the forbidden accounts follow the user running the program,
// whoever the list is opened for.
TEST_F(CompanyStructureTest, IbanCheckAndForbiddenAccounts)
{
    const struct {
        QVariant iban;
        bool valid;
    } cases[] = {
        {"RO49AAAA1B31007593840000", true},
        {"ro49 aaaa 1b31 0075 9384 0000", true},
        {"RO49AAAA1B31007593840001", false},
        {"RO49AAAA1B3100759384000!", false},
        {"", false},
        {QVariant(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(check->scalar("select o_verif_iban(:p)", {{"p", c.iban}}).toBool(), c.valid)
            << c.iban.toString().toStdString();

    MasterWindow* w = open("TfrmEu_Banca");
    Dataset* ds = w->dataset();
    ASSERT_TRUE(ds->locate("cont_banca", "RO09BCYP0000001234567890"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iban.toString().toStdString());
        sink.texts.clear();
        ds->edit();
        ds->setValue("cont_banca", c.iban.isNull() ? QVariant("") : c.iban);
        EXPECT_EQ(sink.texts, c.valid ? QStringList() : QStringList{"IBAN-ul introdus este incorect!"});
        EXPECT_EQ(ds->value("cont_banca").toString(), c.iban.toString());
        ds->cancel();
    }
    // an invalid number is kept and posted
    ds->edit();
    ds->setValue("cont_banca", "RO09BCYP0000001234567891");
    ds->post();
    EXPECT_EQ(text("select count(*) from eu_banca where cont_banca = 'RO09BCYP0000001234567891'"), "1");
    w->close();

    const QString forbidden = "RO66BACX0000001234567890";
    for (const QString& user : {QString("KWR"), QString("ANA")}) {
        runAs(user);
        w = open("TfrmEu_Banca", {.params = {{"puser", "KWR"}}});
        EXPECT_EQ(w->dataset()->locate("cont_banca", forbidden), user == "KWR") << user.toStdString();
        w->close();
    }
}

// Each turnover insert, change and delete writes one action row in the same
// transaction; a delete the server refuses writes none.
TEST_F(CompanyStructureTest, TurnoverChangesAreAuditedWithTheirChange)
{
    FixedClock clock(QDateTime(QDate(2025, 3, 4), QTime(10, 0)));
    setClock(&clock);
    check->exec("delete from actiuni_baza_date where actiune like '%eu_cifra_afaceri'");
    auto audits = [this] {
        QStringList out;
        QSqlQuery q = check->exec("select actiune || '|' || obs || '|' || emitent || '|' || "
                                  "coalesce(eu_punct_lucru, '-') from actiuni_baza_date "
                                  "where actiune like '%eu_cifra_afaceri' order by data_actiune, obs");
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    MasterWindow* w = open("TfrmEuCifraAfaceri");
    EXPECT_EQ(w->okButton, nullptr);
    Dataset* ds = w->dataset();
    ds->append();
    ds->setValue("data_schimbare_plafon", QDate(2025, 2, 1));
    ds->setValue("da_nu_tva_la_incasare", true);
    ds->setValue("cifra_afaceri", qlonglong(9007199254740993));
    ds->post();
    EXPECT_EQ(audits(), QStringList{"adaugare/modificare in eu_cifra_afaceri|01.02.2025 True 9007199254740993|KWR|SEDIU"});
    EXPECT_EQ(vatOnCollection(*check), std::optional<bool>(true));

    clock.set(clock.now().addSecs(60));
    ds->edit();
    ds->setValue("da_nu_tva_la_incasare", false);
    ds->post();
    EXPECT_EQ(audits().size(), 2);
    EXPECT_EQ(audits().value(1), "adaugare/modificare in eu_cifra_afaceri|01.02.2025 False 9007199254740993|KWR|SEDIU");
    EXPECT_EQ(vatOnCollection(*check), std::optional<bool>(false));

    // a delete the server refuses leaves neither the row's absence nor an audit row
    check->exec("create function md_refuz() returns trigger language plpgsql as "
                "$$ begin raise exception 'stergere refuzata'; end $$");
    check->exec("create trigger md_refuz before delete on eu_cifra_afaceri for each row execute function md_refuz()");
    clock.set(clock.now().addSecs(60));
    EXPECT_THROW(ds->remove(), DbError);
    EXPECT_EQ(audits().size(), 2);
    EXPECT_EQ(text("select count(*) from eu_cifra_afaceri where data_schimbare_plafon = '2025-02-01'"), "1");
    check->exec("drop trigger md_refuz on eu_cifra_afaceri");
    ASSERT_TRUE(ds->locate("data_schimbare_plafon", QDate(2025, 2, 1)));
    ds->remove();
    EXPECT_EQ(audits().value(2), "stergere in eu_cifra_afaceri|01.02.2025 False 9007199254740993|KWR|SEDIU");
    EXPECT_EQ(text("select count(*) from eu_cifra_afaceri where data_schimbare_plafon = '2025-02-01'"), "0");
    w->close();
}

// The operator picker is read-only; a pick of commission agents only is
// that pick's alone.
TEST_F(CompanyStructureTest, OperatorPickerRestrictionIsPerPick)
{
    check->exec("insert into emitent (emitent, este_comisionar, proc_comisionar, discontinued, "
                "da_nu_modif_data_livrare, da_nu_stoc_scad_anul) values ('AGENT', true, 3, false, false, false)");
    FilterCondition agents{.field = "este_comisionar", .op = FilterOp::Equal, .value = true};
    QStringList first, second;
    auto rows = [](QStringList& out) {
        return [&out](MasterWindow& w) {
            Dataset* ds = w.dataset();
            EXPECT_TRUE(ds->isReadOnly());
            ClientGridModel* m = w.cxGrid1->clientModel();
            for (const QModelIndex& i : m->dataRowsInViewOrder())
                out << m->rowValues(i).value(m->fieldIndex("emitent")).toString();
            w.reject();
        };
    };
    auto pick = [](const PickRequest& r, const std::function<void(MasterWindow&)>& inside) {
        QTimer::singleShot(0, qApp, [inside] {
            auto* w = qobject_cast<MasterWindow*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            inside(*w);
        });
        WindowRegistry::instance().pick("TfrmEmitenti", r);
    };
    pick({.restrictions = {agents}}, rows(first));
    pick({}, rows(second));
    EXPECT_EQ(first, QStringList{"AGENT"});
    EXPECT_TRUE(second.contains("KWR") && second.contains("AGENT") && second.contains("ANA"));
    check->exec("delete from emitent where emitent = 'AGENT'");
}

// A fixed asset's 19-digit inventory number reaches the cost object exactly;
// assets with an exit document are not offered.
TEST_F(CompanyStructureTest, AnInventoryNumberSurvivesThePick)
{
    MasterWindow* w = open("TfrmObiect_urm_chelt");
    Dataset* ds = w->dataset();
    ds->append();
    ds->setValue("nr_obiect", "OB-2");
    QTimer::singleShot(0, qApp, [] {
        auto* m = qobject_cast<MasterWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(m, nullptr);
        EXPECT_FALSE(m->dataset()->locate("den_mif", "Autoturism vechi"));
        ASSERT_TRUE(m->dataset()->locate("den_mif", "Strung CNC"));
        m->accept();
    });
    w->lookupButtonClick("nr_inv");
    ds->post();
    EXPECT_EQ(text("select nr_inv::text from obiect_urm_chelt where nr_obiect = 'OB-2'"), "9223372036854775807");
    check->exec("delete from obiect_urm_chelt where nr_obiect = 'OB-2'");
    w->close();
}

// A class row records who changed it and when, at each post.
TEST_F(CompanyStructureTest, AClassRecordsItsLastChange)
{
    FixedClock clock(QDateTime(QDate(2025, 5, 6), QTime(7, 8, 9)));
    setClock(&clock);
    MasterWindow* w = open("TfrmTip_obiect_urm_chelt");
    Dataset* ds = w->dataset();
    ASSERT_TRUE(ds->locate("tip_obiect_urm_chelt", "Auto"));
    ds->edit();
    ds->setValue("tarif", 0.9);
    ds->post();
    EXPECT_EQ(text("select emitent_ultima_modif || ' ' || to_char(data_ultima_modif, 'YYYY-MM-DD HH24:MI:SS') "
                   "from tip_obiect_urm_chelt where tip_obiect_urm_chelt = 'Auto'"),
              "KWR 2025-05-06 07:08:09");
    w->close();
}

// Guards: the partner groups and price policies keep a changed row open;
// a period being typed keeps the work-point window open; price policies
// are never added or deleted.
TEST_F(CompanyStructureTest, GuardsKeepUnpostedRows)
{
    const struct {
        QString window, key, row, field, message;
    } cases[] = {
        {"TfrmGr_Partener", "gr_partener", "Retail", "gr_partener_den", "Apasati Commit sau RollBack.."},
        {"TfrmPolitica_Pret", "politica_pret", "P2", "politica_pret_den", "Tastati Commit sau RollBack..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.toStdString());
        MasterWindow* w = open(c.window);
        Dataset* ds = w->dataset();
        ASSERT_TRUE(ds->locate(c.key, c.row));
        ds->edit();
        ds->setValue(c.field, "Schimbat");
        sink.texts.clear();
        EXPECT_FALSE(w->close());
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(sink.texts, QStringList{c.message});
        ds->post();
        EXPECT_TRUE(w->close());
    }

    MasterWindow* pol = open("TfrmPolitica_Pret");
    Dataset* ds = pol->dataset();
    ds->append();
    ds->setValue("politica_pret", "P9");
    EXPECT_THROW(ds->post(), Error);
    ds->cancel();
    ASSERT_TRUE(ds->locate("politica_pret", "P1"));
    EXPECT_THROW(ds->remove(), Error);
    EXPECT_EQ(text("select count(*) from politica_pret"), "3");
    pol->close();

}

// A period being typed does not stop the work-point window closing, nor its
// "Ok" as a picker: it is stored first; a period the server refuses keeps
// the window open with the server's text.
TEST_F(CompanyStructureTest, APendingPeriodIsStoredOnCloseAndOk)
{
    auto periodsOf = [](MasterWindow* w) { return w->findChild<Dataset*>("dsEu_punct_lucru_perioade_covid"); };
    auto stored = [this](const char* day) {
        return text(QString("select emitent from eu_punct_lucru_perioade_covid where eu_punct_lucru = 'DEPOZIT1' "
                            "and data_incep_covid = '%1'").arg(day));
    };

    MasterWindow* pl = open("TfrmEu_punct_lucru");
    ASSERT_TRUE(pl->dataset()->locate("eu_punct_lucru", "DEPOZIT1"));
    Dataset* periods = periodsOf(pl);
    ASSERT_NE(periods, nullptr);
    periods->append();
    periods->setValue("data_sf_covid", QDate(2021, 1, 31));
    sink.texts.clear();
    EXPECT_FALSE(pl->close());  // typed, but no start date: refused by the server
    EXPECT_TRUE(pl->isVisible());
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_TRUE(sink.texts[0].contains("data_incep_covid")) << sink.texts[0].toStdString();
    EXPECT_TRUE(periods->isEditing());
    periods->setValue("data_incep_covid", QDate(2021, 1, 4));
    EXPECT_TRUE(pl->close());
    EXPECT_EQ(stored("2021-01-04"), "KWR");

    // as a picker: "Ok" stores the period and hands over the work point
    QTimer::singleShot(0, qApp, [&] {
        auto* w = qobject_cast<MasterWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->dataset()->locate("eu_punct_lucru", "DEPOZIT1"));
        periodsOf(w)->append();
        periodsOf(w)->setValue("data_incep_covid", QDate(2021, 2, 1));
        w->okButton->click();
    });
    const std::optional<QSqlRecord> chosen = WindowRegistry::instance().pick("TfrmEu_punct_lucru");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->value("eu_punct_lucru").toString(), "DEPOZIT1");
    EXPECT_EQ(stored("2021-02-01"), "KWR");
}

// No location or partner group is its own superior, picked or typed.
TEST_F(CompanyStructureTest, NothingIsItsOwnSuperior)
{
    const struct {
        QString window, key, row, superior;
    } cases[] = {
        {"TfrmLoc", "loc", "Atelier 1", "loc_sup"},
        {"TfrmGr_Partener", "gr_partener", "Retail", "gr_partener_sup"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.toStdString());
        MasterWindow* w = open(c.window);
        Dataset* ds = w->dataset();
        ASSERT_TRUE(ds->locate(c.key, c.row));
        const QString before = ds->value(c.superior).toString();
        choose(c.key, c.row);
        EXPECT_THROW(w->lookupButtonClick(c.superior), Error);
        EXPECT_EQ(ds->value(c.superior).toString(), before);
        ds->edit();
        ds->setValue(c.superior, c.row);
        EXPECT_THROW(ds->post(), Error);
        ds->cancel();
        EXPECT_EQ(text(QString("select count(*) from %1 where %2 = %1").arg(c.key, c.superior)), "0");
        w->close();
    }
}
