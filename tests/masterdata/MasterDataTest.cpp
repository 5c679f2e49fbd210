#include "core/TdmKWR.h"
#include "core/menu/WindowRegistry.h"
#include "core/report/GridReport.h"
#include "masterdata/MasterDataWindows.h"
#include "masterdata/MasterWindow.h"
#include "masterdata/Members.h"
#include "data/Settings.h"
#include "platform/grid/KwrGrid.h"
#include "support/ConsoleSuite.h"
#include "support/FakeHttpServer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

using namespace kwr;
using namespace kwr::masterdata;

namespace {

class MasterDataTest : public test::ConsoleSuite<MasterDataTest> {
public:
    static constexpr const char* kTag = "md";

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
        setClock(nullptr);
        ConsoleSuite::TearDown();
    }

    static MasterWindow* open(const QString& name, const PickRequest& request = {})
    {
        return qobject_cast<MasterWindow*>(WindowRegistry::instance().show(name, request));
    }

    // The values of a field in the rows the grid shows, in their order.
    static QStringList shown(MasterWindow* w, const QString& field)
    {
        ClientGridModel* m = w->cxGrid1->clientModel();
        QStringList out;
        for (const QModelIndex& i : m->dataRowsInViewOrder())
            out << m->rowValues(i).value(m->fieldIndex(field)).toString();
        return out;
    }

    // Picks from a member: `inside` runs once its modal window is up and
    // ends the showing (Ok, Cancel); a window still open after it is cancelled.
    static std::optional<QSqlRecord> pickWith(const QString& name, const PickRequest& request,
                                              const std::function<void(MasterWindow&)>& inside)
    {
        QTimer::singleShot(0, qApp, [inside] {
            auto* w = qobject_cast<MasterWindow*>(QApplication::activeModalWidget());
            if (!w) {
                ADD_FAILURE() << "no modal picker";
                return;
            }
            inside(*w);
            if (w->isVisible()) {
                w->dataset()->cancel();
                w->reject();
            }
        });
        return WindowRegistry::instance().pick(name, request);
    }
};

}  // namespace

// Every member against the database: its statement runs, its columns,
// filter columns and key are fields of it, its lookups name members whose
// fields exist on both sides, and its window is built as the member says.
TEST_F(MasterDataTest, EveryDefinitionResolvesAgainstTheDatabase)
{
    auto fieldsOf = [](const Definition& d) {
        MasterData data(d, connectionFor(d.db));
        data.read();
        if (!d.openOnShow)  // read by the member's own search
            data.dataset()->open();
        EXPECT_TRUE(data.dataset()->isOpen()) << d.className.toStdString();
        QStringList f;
        for (const QString& n : data.dataset()->fieldNames())
            f << n.toLower();
        return f;
    };
    ASSERT_EQ(definitions().size(), 59);
    QSet<QString> names;
    QStringList ownWindow;  // lookups whose pickers are windows of their own
    for (const Definition& d : definitions()) {
        SCOPED_TRACE(d.className.toStdString());
        EXPECT_FALSE(names.contains(d.className));
        names.insert(d.className);
        const QStringList fields = fieldsOf(d);
        for (const ColumnSpec& c : d.columns)
            EXPECT_TRUE(fields.contains(c.field)) << c.field.toStdString();
        for (const QString& c : d.filterColumns)
            EXPECT_TRUE(fields.contains(c)) << c.toStdString();
        if (d.inactiveFilter)
            EXPECT_TRUE(fields.contains("discontinued"));
        if (!d.superior.first.isEmpty())
            EXPECT_TRUE(fields.contains(d.superior.first) && fields.contains(d.superior.second));
        if (!d.table.isEmpty()) {
            // a table with a primary key of fields the list holds
            QSqlQuery q = dmKWR->pgConn->exec(
                "select a.attname from pg_index i join pg_attribute a on a.attrelid = i.indrelid "
                "and a.attnum = any(i.indkey) where i.indrelid = to_regclass(:t) and i.indisprimary",
                {{"t", d.table}});
            int keys = 0;
            while (q.next()) {
                ++keys;
                EXPECT_TRUE(fields.contains(q.value(0).toString())) << q.value(0).toString().toStdString();
            }
            EXPECT_GT(keys, 0) << d.table.toStdString();
        }
        for (const Lookup& l : d.lookups) {
            const Definition* picker = definition(l.picker);
            if (!picker && kOwnWindowPickers.contains(l.picker)) {
                ownWindow << d.className + "." + l.columns.first();
                continue;
            }
            ASSERT_NE(picker, nullptr) << l.picker.toStdString();
            const QStringList theirs = fieldsOf(*picker);
            for (const QString& c : l.columns)
                EXPECT_TRUE(fields.contains(c)) << c.toStdString();
            for (const auto& [ours, their] : l.copy) {
                EXPECT_TRUE(fields.contains(ours)) << ours.toStdString();
                EXPECT_TRUE(theirs.contains(their)) << their.toStdString();
            }
        }
        // the window as the member says
        auto* w = open(d.className);
        ASSERT_NE(w, nullptr);
        if (!d.openOnShow) {
            EXPECT_FALSE(w->dataset()->isOpen());  // empty until searched
            w->dataset()->open();
        }
        EXPECT_EQ(w->objectName(), d.className);
        EXPECT_EQ(w->dataset()->objectName(), d.dataset);
        EXPECT_EQ(w->okButton != nullptr, d.okButton);
        EXPECT_EQ(w->cxTextEdit1 != nullptr, d.filter != FilterBox::None);
        EXPECT_EQ(w->cxComboBox1 != nullptr, d.filter == FilterBox::Combo);
        EXPECT_EQ(w->cxGrid1->filterBarTexts().contains(w->cxGrid1->column("discontinued").captionText() + " = False",
                                                        Qt::CaseInsensitive),
                  d.inactiveFilter);
        QStringList visible;
        for (const ColumnSpec& c : d.columns)
            if (c.visible)
                visible << c.field;
        EXPECT_EQ(w->cxGrid1->visibleColumns(), visible);
        for (const Lookup& l : d.lookups)
            EXPECT_EQ(w->cxGrid1->column(l.columns.first()).cellEditor().kind, CellEditor::Kind::Ellipsis);
        w->close();
        EXPECT_FALSE(w->isVisible());
    }
    ownWindow.sort();
    EXPECT_EQ(ownWindow, QStringList({"TfrmCom_int.partener", "TfrmEu_Banca.partener_dividende",
                                    "TfrmObiect_urm_chelt.partener", "TfrmPartener_punct_lucru.partener"}));
}

// The text filter: one LIKE condition on the chosen column, a prefix match
// in any case where "%" and "_" are wildcards, replaced as the text changes,
// and still there at the next showing.
TEST_F(MasterDataTest, TheTextFilterIsOnePrefixPatternKeptAcrossShowings)
{
    check->exec("insert into judet (judet, zona) values ('A%B', 'Sud'), ('A_B', 'Sud'), ('AxB', null), ('aB', 'Nord')");
    MasterWindow* w = open("TfrmJudet");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->cxComboBox1->currentText(), "judet");
    EXPECT_EQ(w->cxTextEdit1->text(), "");
    EXPECT_FALSE(shown(w, "judet").contains("Județ vechi")) << "inactive rows are hidden";

    const struct {
        QString typed;
        QStringList rows;
    } cases[] = {
        {"a", {"A%B", "A_B", "aB", "Argeș", "AxB"}},
        {"ARG", {"Argeș"}},
        {"a%b", {"A%B", "A_B", "aB", "AxB"}},
        {"a_b", {"A%B", "A_B", "AxB"}},
        {"rge", {}},
        {"bistrița-n", {"Bistrița-Năsăud"}},
    };
    for (const auto& c : cases) {
        w->cxTextEdit1->setText(c.typed);
        QStringList rows = shown(w, "judet");
        QStringList expected = c.rows;
        rows.sort(Qt::CaseInsensitive);
        expected.sort(Qt::CaseInsensitive);
        EXPECT_EQ(rows, expected) << c.typed.toStdString();
        EXPECT_EQ(w->cxGrid1->filterBarTexts(),
                  QStringList({"Inactiv = False", "Judet LIKE '" + c.typed + "%'"}));
    }

    // another column: the text empties and the column matches "%" (not a NULL)
    w->cxComboBox1->setCurrentText("zona");
    EXPECT_EQ(w->cxTextEdit1->text(), "");
    EXPECT_EQ(w->cxGrid1->filterBarTexts(), QStringList({"Inactiv = False", "Zona LIKE '%'"}));
    EXPECT_FALSE(shown(w, "judet").contains("AxB"));
    w->cxTextEdit1->setText("n");
    const QStringList zones = shown(w, "zona");
    EXPECT_EQ(QSet<QString>(zones.begin(), zones.end()), QSet<QString>({"Nord"}));

    // the next showing reads the list again and keeps the filter
    w->close();
    check->exec("insert into judet (judet, zona) values ('Maramureș', 'Nord')");
    w = open("TfrmJudet");
    EXPECT_EQ(w->cxComboBox1->currentText(), "zona");
    EXPECT_EQ(w->cxTextEdit1->text(), "n");
    EXPECT_TRUE(shown(w, "judet").contains("Maramureș"));
    EXPECT_FALSE(shown(w, "judet").contains("B"));
    w->cxComboBox1->setCurrentText("judet");
    w->close();
    check->exec("delete from judet where judet in ('A%B', 'A_B', 'AxB', 'aB', 'Maramureș')");
}

// What closing does while a row is new or edited, by guard: refused with
// its text, or (no guard) the row posted first and a refusal shown.
TEST_F(MasterDataTest, TheCloseGuardsByVariantAndState)
{
    enum class State { Browse, EditUnchanged, Edited, Inserted, InsertedDuplicate };
    const struct {
        CloseGuard guard;
        State state;
        bool closes;
        QString message;  // the start of it
    } cases[] = {
        {CloseGuard::Standard, State::Browse, true, {}},
        {CloseGuard::Standard, State::EditUnchanged, false, "Apasati Commit sau RollBack.."},
        {CloseGuard::Standard, State::Inserted, false, "Apasati Commit sau RollBack.."},
        {CloseGuard::Procedures, State::Edited, false, "Tastati Commit sau RollBack.."},
        {CloseGuard::Procedures, State::Browse, true, {}},
        {CloseGuard::Modified, State::EditUnchanged, true, {}},
        {CloseGuard::Modified, State::Edited, false, "Apasati Commit sau RollBack.."},
        {CloseGuard::None, State::Edited, true, {}},
        {CloseGuard::None, State::Inserted, true, {}},
        {CloseGuard::None, State::InsertedDuplicate, false, "duplicate key"},
    };
    Definition def = *definition("TfrmJurnal");
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.guard) * 10 + int(c.state));
        def.guard = c.guard;
        MasterData data(def, dmKWR->pgConn);
        data.read();
        Dataset* ds = data.dataset();
        ASSERT_TRUE(ds->locate("jurnal", "JV"));
        switch (c.state) {
        case State::Browse: break;
        case State::EditUnchanged: ds->edit(); break;
        case State::Edited:
            ds->edit();
            ds->setValue("den_jurnal", "Jurnal de vânzări (nou)");
            break;
        case State::Inserted:
        case State::InsertedDuplicate:
            ds->append();
            ds->setValue("jurnal", c.state == State::Inserted ? "JN" : "JV");
            break;
        }
        sink.texts.clear();
        EXPECT_EQ(data.mayClose(), c.closes);
        if (c.message.isEmpty())
            EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join("|").toStdString();
        else
            EXPECT_TRUE(sink.texts.size() == 1 && sink.texts[0].contains(c.message))
                << sink.texts.join("|").toStdString();
        // nothing was written but what the guard posted
        const bool posted = c.guard == CloseGuard::None && c.closes && c.state != State::Browse;
        EXPECT_EQ(check->scalar("select count(*) from jurnal where jurnal = 'JN' "
                                "or den_jurnal = 'Jurnal de vânzări (nou)'").toInt(),
                  posted ? 1 : 0);
        EXPECT_EQ(ds->isEditing(), !c.closes && c.state != State::Browse);
        ds->cancel();
        check->exec("delete from jurnal where jurnal = 'JN'");
        check->exec("update jurnal set den_jurnal = 'Jurnal de vânzări' where jurnal = 'JV'");
    }
}

// A lookup's button as the caller sees it: Ok copies the chosen key into
// the row (which goes into edit, or stays new); Cancel leaves the row as it
// was; a picker holding an unposted row hands nothing over.
TEST_F(MasterDataTest, OkAndCancelAsTheCallerSeesThem)
{
    MasterWindow* judet = open("TfrmJudet");
    Dataset* ds = judet->dataset();
    ASSERT_TRUE(ds->locate("judet", "Cluj"));

    // Cancel: nothing changes (a picker already choosing is not asked again)
    pickWith("TfrmZona", {}, [](MasterWindow& z) {
        EXPECT_THROW(WindowRegistry::instance().pick("TfrmZona"), Error);
        EXPECT_TRUE(z.isVisible());
        z.reject();
    });
    EXPECT_FALSE(ds->isEditing());
    EXPECT_EQ(ds->value("zona").toString(), "Nord");
    QTimer::singleShot(0, qApp, [] {
        auto* z = qobject_cast<MasterWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(z, nullptr);
        z->reject();
    });
    judet->lookupButtonClick("zona");
    EXPECT_FALSE(ds->isEditing());

    // Ok on "Vest": copied into the edited row, written when it is posted
    QTimer::singleShot(0, qApp, [] {
        auto* z = qobject_cast<MasterWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(z, nullptr);
        ASSERT_TRUE(z->dataset()->locate("zona", "Vest"));
        z->okButton->click();
    });
    judet->lookupButtonClick("zona");
    EXPECT_EQ(ds->state(), Dataset::State::Edit);
    EXPECT_EQ(ds->value("zona").toString(), "Vest");
    EXPECT_EQ(check->scalar("select zona from judet where judet = 'Cluj'").toString(), "Nord");
    ds->post();
    EXPECT_EQ(check->scalar("select zona from judet where judet = 'Cluj'").toString(), "Vest");

    // a new row stays new
    ds->append();
    ds->setValue("judet", "Olt");
    QTimer::singleShot(0, qApp, [] {
        auto* z = qobject_cast<MasterWindow*>(QApplication::activeModalWidget());
        ASSERT_TRUE(z->dataset()->locate("zona", "Sud"));
        z->accept();
    });
    judet->lookupButtonClick("zona");
    EXPECT_EQ(ds->state(), Dataset::State::Insert);
    EXPECT_EQ(ds->value("zona").toString(), "Sud");
    ds->post();
    EXPECT_EQ(check->scalar("select zona from judet where judet = 'Olt'").toString(), "Sud");

    // a guarded picker with an unposted row stays open on Ok and hands nothing over
    sink.texts.clear();
    std::optional<QSqlRecord> got = pickWith("TfrmJudet", {}, [this](MasterWindow& p) {
        p.dataset()->append();
        p.dataset()->setValue("judet", "Dolj");
        p.okButton->click();
        EXPECT_TRUE(p.isVisible());
        EXPECT_EQ(sink.texts, QStringList({"Apasati Commit sau RollBack.."}));
        p.dataset()->cancel();
        ASSERT_TRUE(p.dataset()->locate("judet", "Timiș"));
        p.okButton->click();
        EXPECT_FALSE(p.isVisible());
    });
    ASSERT_TRUE(got);
    EXPECT_EQ(got->value("judet").toString(), "Timiș");
    EXPECT_EQ(check->scalar("select count(*) from judet where judet = 'Dolj'").toInt(), 0);

    // an unguarded picker posts its new row on Ok; a refusal keeps it open
    sink.texts.clear();
    got = pickWith("TfrmZona", {}, [this](MasterWindow& p) {
        p.dataset()->append();
        p.dataset()->setValue("zona", "Nord");  // there already
        p.accept();
        EXPECT_TRUE(p.isVisible());
        ASSERT_EQ(sink.texts.size(), 1);
        EXPECT_TRUE(sink.texts[0].contains("duplicate key")) << sink.texts[0].toStdString();
        EXPECT_EQ(p.dataset()->state(), Dataset::State::Insert);
        p.dataset()->setValue("zona", "Est");
        p.accept();
        EXPECT_FALSE(p.isVisible());
    });
    ASSERT_TRUE(got);
    EXPECT_EQ(got->value("zona").toString(), "Est");
    EXPECT_EQ(check->scalar("select count(*) from zona where zona = 'Est'").toInt(), 1);
    judet->close();
}

// Per-pick parameters and restrictions last for one pick.
TEST_F(MasterDataTest, PerPickValuesDoNotLeakIntoTheNextPick)
{
    auto accounts = [](MasterWindow& w) {
        QStringList out = shown(&w, "conta");
        out.sort();
        return out;
    };
    QStringList seen;
    pickWith("TfrmConta_part", {.params = {{"conts", "411%"}, {"moneda", "EUR"}}},
             [&](MasterWindow& w) { seen = accounts(w); });
    EXPECT_EQ(seen, QStringList({"411.01", "411.02", "411.99", "4111.01"})) << "Lei too, inactive ones too";
    pickWith("TfrmConta_part", {}, [&](MasterWindow& w) { seen = accounts(w); });
    EXPECT_EQ(seen, QStringList({"371.01", "401.01", "411.01", "5121.01", "607.01", "623.01", "707.01"}));

    FilterCondition prefix;
    prefix.field = "conts";
    prefix.value = "40%";
    pickWith("TfrmConta", {.restrictions = {prefix}}, [&](MasterWindow& w) { seen = accounts(w); });
    EXPECT_EQ(seen, QStringList({"401.01", "401.02", "4011.01"}));
    pickWith("TfrmConta", {}, [&](MasterWindow& w) {
        seen = accounts(w);
        EXPECT_EQ(w.cxGrid1->filterBarTexts(), QStringList({"Inactiv = False"}));
    });
    EXPECT_EQ(seen.size(), 13);
}

// F2 in the account picker chooses the current account, even from the filter row.
TEST_F(MasterDataTest, F2ChoosesInTheAccountPicker)
{
    std::optional<QSqlRecord> got = pickWith("TfrmConta", {}, [](MasterWindow& w) {
        ASSERT_TRUE(w.dataset()->locate("conta", "5124.01"));
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(focus->objectName().startsWith("filter_")) << focus->objectName().toStdString();
        QTest::keyClick(focus, Qt::Key_F2);
    });
    ASSERT_TRUE(got);
    EXPECT_EQ(got->value("conts").toString(), "5124");
    EXPECT_EQ(got->value("conta").toString(), "5124.01");

    // the pair of columns of the article groups takes both
    MasterWindow* groups = open("TfrmGr_art_contare");
    ASSERT_TRUE(groups->dataset()->locate("gr_art_contare", "Mărfuri"));
    QTimer::singleShot(0, qApp, [] {
        auto* w = qobject_cast<MasterWindow*>(QApplication::activeModalWidget());
        ASSERT_TRUE(w->dataset()->locate("conta", "4011.01"));
        QTest::keyClick(w, Qt::Key_F2);
    });
    groups->lookupButtonClick("conts_cump");
    EXPECT_EQ(groups->dataset()->value("conts_cump").toString(), "4011");
    EXPECT_EQ(groups->dataset()->value("conta_cump").toString(), "4011.01");
    groups->dataset()->cancel();
    groups->close();
}

// A group cannot become its own superior, picked or typed.
TEST_F(MasterDataTest, AGroupIsNeverItsOwnSuperior)
{
    MasterWindow* w = open("TfrmGr_Chelt_Ven_Postc");
    Dataset* ds = w->dataset();
    ASSERT_TRUE(ds->locate("gr_chelt_ven_postc", "Protocol"));
    sink.texts.clear();
    QTimer::singleShot(0, qApp, [] {
        auto* p = qobject_cast<MasterWindow*>(QApplication::activeModalWidget());
        ASSERT_TRUE(p->dataset()->locate("gr_chelt_ven_postc", "Protocol"));
        p->accept();
    });
    guarded([&] { w->lookupButtonClick("gr_chelt_ven_postc_sup"); });
    EXPECT_EQ(sink.texts, QStringList({"Protocol nu poate fi propriul sau superior."}));
    EXPECT_FALSE(ds->isEditing());
    EXPECT_EQ(ds->value("gr_chelt_ven_postc_sup").toString(), "Cheltuieli");

    ds->edit();
    ds->setValue("gr_chelt_ven_postc_sup", "Protocol");
    EXPECT_THROW(ds->post(), Error);
    EXPECT_EQ(ds->state(), Dataset::State::Edit);
    ds->cancel();
    EXPECT_EQ(check->scalar("select gr_chelt_ven_postc_sup from gr_chelt_ven_postc where gr_chelt_ven_postc = "
                            "'Protocol'").toString(), "Cheltuieli");
    w->close();
}

// The bank's rates of a chosen date: the rows of our currencies, or that
// there are none, or the server's refusal; never a success that is not one.
TEST_F(MasterDataTest, RatesOfTheBankForADate)
{
    FixedClock today(QDateTime(QDate(2024, 1, 9), QTime(10, 0)));
    setClock(&today);
    MasterWindow* w = open("TfrmMoneda");
    auto* date = w->findChild<QDateEdit*>("cxDataCurs");
    auto* take = w->findChild<QPushButton*>("cxButton4");
    ASSERT_TRUE(date && take);
    EXPECT_EQ(date->date(), QDate(2024, 1, 9)) << "today at each showing";
    EXPECT_FALSE(w->findChild<QPushButton*>("cxButton1")->isVisible());
    EXPECT_EQ(w->okButton->objectName(), "cxButton3");

    auto rates = [this](const QString& day) {
        QStringList out;
        QSqlQuery q = check->exec("select moneda || '=' || curs_bnr::text from curs where data_curs = :d "
                                  "order by moneda", {{"d", QDate::fromString(day, Qt::ISODate)}});
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    const struct {
        QDate day;
        QStringList messages;
        QStringList rows;
    } cases[] = {
        {QDate(2024, 1, 5), {"S-au actualizat cursurile valutare pentru data 05.01.2024"},
         {"CHF=5.349000", "EUR=4.971200", "GBP=5.768800", "USD=4.536600"}},
        {QDate(2024, 1, 6), {"Pentru 06.01.2024 nu exista curs valutar BNR."}, {}},
        {QDate(1900, 1, 1), {"Data curs trebuie completata."}, {}},
    };
    for (const auto& c : cases) {
        sink.texts.clear();
        date->setDate(c.day);
        take->click();
        EXPECT_EQ(sink.texts, c.messages);
        EXPECT_EQ(rates(c.day.toString(Qt::ISODate)), c.rows);
    }
    // the same day again: the server refuses, and no success is told
    sink.texts.clear();
    date->setDate(QDate(2024, 1, 5));
    take->click();
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_TRUE(sink.texts[0].contains("duplicate key")) << sink.texts[0].toStdString();

    // "Curs": the rates of the current currency, oldest first; again with
    // another currency while it is open
    ASSERT_TRUE(w->dataset()->locate("moneda", "EUR"));
    w->findChild<QPushButton*>("cxButton2")->click();
    auto* curs = qobject_cast<MasterWindow*>(WindowRegistry::instance().existing("TfrmCurs"));
    ASSERT_TRUE(curs && curs->isVisible());
    EXPECT_EQ(shown(curs, "data_curs"), QStringList({"2024-01-03", "2024-01-04", "2024-01-05"}));
    ASSERT_TRUE(w->dataset()->locate("moneda", "USD"));
    w->findChild<QPushButton*>("cxButton2")->click();
    EXPECT_EQ(shown(curs, "moneda"), QStringList({"USD", "USD"}));
    curs->close();
    w->close();
}

// A locality takes the code of one active county of its name in any case,
// the same one every time.
TEST_F(MasterDataTest, ALocalityTakesOneCountyWhateverItsCase)
{
    check->exec("insert into judet (judet, cod_judet, discontinued) values ('CLUJ', 'C1', false), "
                "('cluj', 'C2', true)");
    check->exec("insert into localitate_judet_tara (localitate, judet) values ('Dej', 'cLuJ')");
    for (int i = 0; i < 3; ++i) {
        std::optional<QSqlRecord> got = pickWith("Tfrmlocalitate_judet_tara", {}, [](MasterWindow& w) {
            EXPECT_TRUE(w.dataset()->locate("localitate", "Localitate veche"));
            EXPECT_TRUE(w.dataset()->value("cod_judet").isNull()) << "an inactive county gives no code";
            ASSERT_TRUE(w.dataset()->locate("localitate", "Dej"));
            w.accept();
        });
        ASSERT_TRUE(got);
        EXPECT_EQ(got->value("cod_judet").toString(), "C1");
        EXPECT_EQ(got->value("judet").toString(), "cLuJ");
    }
    check->exec("delete from localitate_judet_tara where localitate = 'Dej'");
    check->exec("delete from judet where judet in ('CLUJ', 'cluj')");
}

// "Deschide" opens the last exported file through the desktop opener and
// reports what the opener answers; the country window's links report a failure.
TEST_F(MasterDataTest, OpenerResultsAreReported)
{
    RecordingOpener rec;
    setOpener(&rec);
    Definition def = *definition("TfrmJudet");
    def.exportButtons = true;
    MasterWindow w(def);
    ASSERT_NE(w.exportButtons, nullptr);
    rec.result = 2;
    w.exportButtons->btnOpen->click();
    EXPECT_EQ(rec.opened, QStringList({"----"}));
    EXPECT_EQ(sink.texts, QStringList({"Fisier Inexistent!"}));

    Settings::instance().setValue("help/host", "help.example.test");
    MasterWindow* tara = open("TfrmTara");
    rec.opened.clear();
    sink.texts.clear();
    rec.result = 42;
    QTest::mouseClick(tara->findChild<QLabel*>("labelKWRhelp"), Qt::LeftButton);
    QTest::mouseClick(tara->findChild<QLabel*>("cxLabel2"), Qt::LeftButton);
    EXPECT_EQ(rec.opened, QStringList({"https://help.example.test/help_kwr/frmTara.htm",
                                       "https://en.wikipedia.org/wiki/ISO_3166-1"}));
    EXPECT_TRUE(sink.texts.isEmpty());
    rec.result = 31;
    QTest::mouseClick(tara->findChild<QLabel*>("labelKWRhelp"), Qt::LeftButton);
    EXPECT_EQ(sink.texts, QStringList({"Adresa https://help.example.test/help_kwr/frmTara.htm nu a putut fi deschisa."}));
    tara->close();
    Settings::instance().setValue("help/host", "");
}

// The ISO country list lives in the general database: read only, and a
// clear message (no empty window) while that database is down.
TEST_F(MasterDataTest, TheIsoCountryListNeedsTheGeneralDatabase)
{
    std::optional<QSqlRecord> got = pickWith("TfrmIsoTara", {}, [](MasterWindow& w) {
        EXPECT_TRUE(w.dataset()->isReadOnly());
        ASSERT_TRUE(w.dataset()->locate("tara", "Côte d'Ivoire"));
        w.okButton->click();
    });
    ASSERT_TRUE(got);
    EXPECT_EQ(got->value("cod_tara").toString(), "CI");

    Connection* gen = dmKWR->pgConKwrGen;
    const int port = gen->port();
    WindowRegistry::instance().clearInstances();
    gen->close();
    gen->setPort(1);
    sink.texts.clear();
    got = WindowRegistry::instance().pick("TfrmIsoTara");
    EXPECT_FALSE(got);
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_TRUE(sink.texts[0].startsWith("Baza de date generala (kwr_gen) nu este accesibila"))
        << sink.texts[0].toStdString();
    EXPECT_FALSE(WindowRegistry::instance().existing("TfrmIsoTara")->isVisible());
    gen->setPort(port);
}

// A row the server refuses (a key that exists, a key that is missing, an
// empty required column) is not written: its text is shown and the row
// stays new, so the window keeps it until it is corrected or cancelled.
TEST_F(MasterDataTest, RefusedRowsStayInEditWithTheServersText)
{
    const struct {
        QString member;
        QList<std::pair<QString, QVariant>> values;
        QString refusal;
        QString count;  // rows of the table before and after
        std::pair<QString, QVariant> fix;
    } cases[] = {
        {"TfrmZona", {{"zona", "Sud"}}, "duplicate key", "select count(*) from zona", {"zona", "Sud-Est"}},
        {"TfrmStrada", {{"localit", "Brasov"}, {"strada", "Strada d'Arc"}}, "foreign key",
         "select count(*) from strada", {"localit", "Ploiesti"}},
        {"TfrmBanca", {{"banca_centrala", "Banca Transilvania"}}, "null value", "select count(*) from banca",
         {"banca", "BT Pitești"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member.toStdString());
        MasterWindow* w = open(c.member);
        ASSERT_NE(w, nullptr);
        const int before = check->scalar(c.count).toInt();
        w->cxGrid1->navigate(KwrGrid::NavButton::Insert);
        for (const auto& [field, value] : c.values)
            w->dataset()->setValue(field, value);
        sink.texts.clear();
        w->cxGrid1->navigate(KwrGrid::NavButton::Post);
        ASSERT_EQ(sink.texts.size(), 1);
        EXPECT_TRUE(sink.texts[0].contains(c.refusal)) << sink.texts[0].toStdString();
        EXPECT_EQ(w->dataset()->state(), Dataset::State::Insert);
        EXPECT_EQ(check->scalar(c.count).toInt(), before);
        w->close();
        EXPECT_TRUE(w->isVisible()) << "the guard keeps the new row";
        w->dataset()->setValue(c.fix.first, c.fix.second);
        w->cxGrid1->navigate(KwrGrid::NavButton::Post);
        EXPECT_EQ(w->dataset()->state(), Dataset::State::Browse);
        EXPECT_EQ(check->scalar(c.count).toInt(), before + 1);
        w->close();
        EXPECT_FALSE(w->isVisible());
    }
}

// The older import fetches the bank's daily file of the days before the
// chosen one from a loopback stand-in of the bank's site.
TEST_F(MasterDataTest, TheOlderRateImportFetchesTheLatestFileBeforeTheDay)
{
    test::FakeHttpServer bank;
    QHash<QByteArray, QByteArray> files;
    bank.handler = [&](const test::FakeRequest& r) {
        return files.contains(r.target) ? test::FakeReply::ok(files.value(r.target), "text/xml")
                                        : test::FakeReply::error(404, "Not Found", "<h1>Not Found</h1>");
    };
    Settings::instance().setValue("masterdata/bnr_host", bank.url().toString());
    const QByteArray jan5 = R"(<?xml version="1.0" encoding="utf-8"?>
<DataSet xmlns="http://www.bnr.ro/xsd"><Body><OrigCurrency>RON</OrigCurrency>
<Cube date="2024-01-05"><Rate currency="EUR">4.9712</Rate><Rate currency="USD">4.5366</Rate>
<Rate currency="HUF" multiplier="100">1.3010</Rate></Cube></Body></DataSet>)";
    files.insert("/files/xml/curs_2024_1_5.xml", jan5);
    files.insert("/files/xml/curs_2024_1_19.xml",
                 R"(<DataSet xmlns="http://www.bnr.ro/xsd"><Body><Cube date="2024-01-19"/></Body></DataSet>)");
    files.insert("/files/xml/curs_2024_1_29.xml", "<html>maintenance</html");

    MasterWindow* w = open("TfrmMoneda");
    auto* date = w->findChild<QDateEdit*>("cxDataCurs");
    auto* old = w->findChild<QPushButton*>("cxButton1");
    ASSERT_TRUE(date && old);
    const QDate future = check->scalar("select current_date + 2").toDate();
    const struct {
        QDate day;
        QStringList targets;  // asked, in order
        QStringList messages;
        int stored;
    } cases[] = {
        // a gap of two days: the Friday's file is valid on Monday
        {QDate(2024, 1, 8),
         {"/files/xml/curs_2024_1_7.xml", "/files/xml/curs_2024_1_6.xml", "/files/xml/curs_2024_1_5.xml"},
         {QString::fromUtf8(jan5), "S-au actualizat cursurile valutare pentru data 08.01.2024"}, 2},
        // seven days without a file (the one that is not XML counts as none): said so
        {QDate(2024, 2, 3),
         {"/files/xml/curs_2024_2_2.xml", "/files/xml/curs_2024_2_1.xml", "/files/xml/curs_2024_1_31.xml",
          "/files/xml/curs_2024_1_30.xml", "/files/xml/curs_2024_1_29.xml", "/files/xml/curs_2024_1_28.xml",
          "/files/xml/curs_2024_1_27.xml"},
         {"Nu s-a gasit niciun fisier de curs BNR pentru zilele 27.01.2024 - 02.02.2024; cursurile nu au fost "
          "actualizate.\nServiciul "},
         0},
        // a file the server refuses: its text, no success
        {QDate(2024, 1, 20), {"/files/xml/curs_2024_1_19.xml"},
         {QString::fromUtf8(files.value("/files/xml/curs_2024_1_19.xml")), "Fisierul de curs BNR nu contine cursuri."},
         0},
        // a day after tomorrow: no rates yet, nothing asked
        {future, {}, {"Pentru " + future.toString("dd.MM.yyyy") + " nu exista curs valutar BNR."}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        bank.requests.clear();
        sink.texts.clear();
        date->setDate(c.day);
        old->click();
        QStringList targets;
        for (const test::FakeRequest& r : bank.requests)
            targets << QString::fromLatin1(r.target);
        EXPECT_EQ(targets, c.targets);
        ASSERT_EQ(sink.texts.size(), c.messages.size()) << sink.texts.join("\n|").toStdString();
        for (int i = 0; i < c.messages.size(); ++i)
            EXPECT_TRUE(sink.texts[i].startsWith(c.messages[i])) << sink.texts[i].toStdString();
        EXPECT_EQ(check->scalar("select count(*) from curs where data_curs = :d", {{"d", c.day}}).toInt(), c.stored);
    }
    EXPECT_EQ(check->scalar("select curs_bnr from curs where data_curs = '2024-01-08' and moneda = 'USD'").toString(),
              "4.536600");
    Settings::instance().setValue("masterdata/bnr_host", "");
    w->close();
}

// A new row starts with the member's defaults: the user's work point, the
// user, today and "not inactive".
TEST_F(MasterDataTest, NewRowsStartWithTheirDefaults)
{
    check->exec("create table md_defaults (k text primary key, eu_punct_lucru text, emitent text, data_ins date, "
                "discontinued boolean)");
    FixedClock today(QDateTime(QDate(2024, 3, 4), QTime(9, 30)));
    setClock(&today);
    const Definition def{.className = "TfrmDefaults",
                         .dataset = "dsDefaults",
                         .sql = "select * from md_defaults",
                         .table = "md_defaults",
                         .defaults = {{"eu_punct_lucru", NewValue::WorkPoint},
                                      {"emitent", NewValue::Author},
                                      {"data_ins", NewValue::Today},
                                      {"discontinued", NewValue::False}}};
    MasterData data(def, dmKWR->pgConn);
    data.read();
    data.dataset()->append();
    data.dataset()->setValue("k", "x");
    data.dataset()->post();
    QSqlQuery q = check->exec("select eu_punct_lucru, emitent, data_ins, discontinued from md_defaults");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).isNull(), vEuPunctLucru.isNull());
    EXPECT_EQ(q.value(0).toString(), vEuPunctLucru.toString());
    EXPECT_EQ(q.value(1).toString(), "KWR");
    EXPECT_EQ(q.value(2).toDate(), QDate(2024, 3, 4));
    EXPECT_FALSE(q.value(3).isNull());
    EXPECT_FALSE(q.value(3).toBool());
}

namespace {

// Counts the mouse presses that reach a window's widgets.
class Presses : public QObject {
public:
    explicit Presses(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~Presses() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress && o->isWidgetType()
            && static_cast<QWidget*>(o)->window() == window_)
            ++count;
        return false;
    }
    int count = 0;

private:
    QWidget* window_;
};

std::function<void(QWidget&)> click(const char* button)
{
    return [button](QWidget& picker) {
        auto* b = picker.findChild<QAbstractButton*>(QString::fromLatin1(button));
        ASSERT_TRUE(b) << button;
        b->click();
    };
}

// An entry of the partner list's " Meniu Alte Functiuni".
std::function<void(QWidget&)> otherFunction(const char* text)
{
    return [text](QWidget& picker) {
        auto* menu = picker.findChild<QMenu*>(QStringLiteral("PopupMenu1"));
        ASSERT_TRUE(menu);
        for (QAction* a : menu->actions())
            if (a->text() == QLatin1String(text))
                return a->trigger();
        FAIL() << text;
    };
}

// `open` run on a waiting picker shows the window `opened` above it, active
// and taking clicks.
void opensAboveAndTakesInput(QWidget* picker, const std::function<void(QWidget&)>& open, const char* opened)
{
    ASSERT_TRUE(picker);
    ASSERT_EQ(QApplication::activeModalWidget(), picker) << "the picker is not waiting";
    open(*picker);
    QWidget* w = WindowRegistry::instance().existing(QString::fromLatin1(opened));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    // kept above the picker by the window system, and not blocked by it
    ASSERT_TRUE(w->windowHandle());
    EXPECT_EQ(w->windowHandle()->transientParent(), picker->windowHandle());
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    Presses presses(w);
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    EXPECT_GE(presses.count, 1) << "the click did not reach the window";
}

}  // namespace

// Windows that a picker opens while it waits modally.
TEST_F(MasterDataTest, DISABLED_AWindowOpenedFromAPickerIsAboveItAndTakesInput)
{
    const struct {
        const char* picker;
        std::function<void(QWidget&)> open;
        const char* opened;
    } cases[] = {
        {"TfrmMoneda", click("cxButton2"), "TfrmCurs"},
        {"TfrmPartener", otherFunction("Corectare da_nu_persoana_juridica"), "TfrmCorectareDaNuPersoanaJuridica"},
        {"TfrmPartener", otherFunction("ComisioanePeZileIntarziere"), "TfrmComisNrZileInt"},
        {"TfrmPartener", click("cxButton7"), "TfrmPartenerExportDate"},
        {"TfrmCom_int", click("btnCorectiiDestinatii"), "TfrmCorectieDestinatie"},
        {"TfrmCom_int", click("btnToDoList"), "TfrmToDoListAgTurismRezervare"},
        {"TfrmCom_int", click("btnImportCurseAvioane"), "TfrmImportCurseAvioaneExcel"},
    };
    WindowRegistry& r = WindowRegistry::instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opened);
        bool ran = false;
        // once the picker waits (reading its list may run the loop before that)
        QTimer waiting;
        waiting.setInterval(20);
        QObject::connect(&waiting, &QTimer::timeout, qApp, [&] {
            QWidget* picker = r.existing(c.picker);
            if (!picker || QApplication::activeModalWidget() != picker)
                return;
            waiting.stop();
            ran = true;
            opensAboveAndTakesInput(picker, c.open, c.opened);
            if (QWidget* w = r.existing(c.opened))
                w->close();
            if (picker && !picker->close()) {
                ADD_FAILURE() << "the picker stayed open";
                picker->hide();
            }
        });
        waiting.start();
        EXPECT_FALSE(r.pick(c.picker));
        EXPECT_TRUE(ran);
        sink.texts.clear();
    }
}
