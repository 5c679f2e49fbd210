#include "core/TdmKWR.h"
#include "core/menu/WindowRegistry.h"
#include "core/report/GridReport.h"
#include "masterdata/MasterDataWindows.h"
#include "masterdata/MasterWindow.h"
#include "masterdata/Members.h"
#include "masterdata/filters/ReportFilters.h"
#include "masterdata/filters/TfrmMultiSelect.h"
#include "masterdata/orders/OrderTools.h"
#include "masterdata/partner/TfrmPartener.h"
#include "masterdata/partner/details/PartnerFlagTools.h"
#include "platform/Application.h"
#include "data/Settings.h"
#include "platform/grid/KwrGrid.h"
#include "support/ConsoleSuite.h"
#include "support/FakeHttpServer.h"
#include "support/BoxAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSqlField>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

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

// The partial account picker builds its search group, " Cauta " with "Cont"
// and a text box on the synthetic account, and never shows it.
TEST_F(MasterDataTest, ThePartialAccountPickersSearchGroupIsBuiltHidden)
{
    pickWith("TfrmConta_part", {}, [](MasterWindow& w) {
        ASSERT_NE(w.cxGroupBox1, nullptr);
        EXPECT_EQ(w.cxGroupBox1->title(), " Cauta ");
        EXPECT_FALSE(w.cxGroupBox1->isVisible());
        auto* label = w.cxGroupBox1->findChild<QLabel*>("Label1");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), "Cont");
        EXPECT_EQ(w.cxTextEdit1->parentWidget(), static_cast<QWidget*>(w.cxGroupBox1));
        w.cxTextEdit1->setText("40");
        EXPECT_EQ(shown(&w, "conta"), QStringList{"401.01"});
        w.cxTextEdit1->clear();
    });
}

// The older work-point picker: OK and Cancel give their modal results, and
// its navigator's buttons carry their hints.
TEST_F(MasterDataTest, TheOlderWorkPointPickerHasCancelAndHints)
{
    std::optional<QSqlRecord> got = pickWith("TfrmEu_punct_lucru_lookup", {}, [](MasterWindow& w) {
        using B = KwrGrid::NavButton;
        const std::pair<B, QString> hints[] = {
            {B::First, "Prima inregistrare"}, {B::Prior, "Inregistrarea anterioara"},
            {B::Next, "Inregistrarea urmatoare"}, {B::Last, "Ultima inregistrare"},
            {B::Insert, "Adaugare"}, {B::Delete, "Stergere"}, {B::Edit, "Modificare"},
            {B::Post, "Salvare"}, {B::Cancel, "Anulare"}, {B::Refresh, "Refresh"}};
        for (const auto& [button, hint] : hints)
            EXPECT_EQ(w.cxGrid1->navigatorButton(button)->toolTip(), hint);
        EXPECT_EQ(w.okButton->text(), "OK");
        auto* cancel = w.findChild<QPushButton*>("Button2");
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), "Cancel");
        ASSERT_TRUE(w.dataset()->locate("eu_punct_lucru", "DEPOZIT1"));
        cancel->click();
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.result(), QDialog::Rejected);
    });
    EXPECT_FALSE(got);
    got = pickWith("TfrmEu_punct_lucru_lookup", {}, [](MasterWindow& w) {
        ASSERT_TRUE(w.dataset()->locate("eu_punct_lucru", "DEPOZIT1"));
        w.okButton->click();
    });
    ASSERT_TRUE(got);
    EXPECT_EQ(got->value("eu_punct_lucru").toString(), "DEPOZIT1");
}

// F2 in the account picker chooses the current account, even from the filter row.
TEST_F(MasterDataTest, F2ChoosesInTheAccountPicker)
{
    std::optional<QSqlRecord> got = pickWith("TfrmConta", {}, [](MasterWindow& w) {
        ASSERT_TRUE(w.dataset()->locate("conta", "5124.01"));
        // the platform activates a shown window through its event queue
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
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
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w, Qt::Key_F2);
    });
    groups->lookupButtonClick("conts_cump");
    EXPECT_EQ(groups->dataset()->value("conts_cump").toString(), "4011");
    EXPECT_EQ(groups->dataset()->value("conta_cump").toString(), "4011.01");
    groups->dataset()->cancel();
    groups->close();

    // typed into the filter row, which hides the current account: F2 picks the first one shown
    got = pickWith("TfrmConta", {}, [](MasterWindow& w) {
        ASSERT_TRUE(w.dataset()->locate("conta", "4011.01"));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && focus->objectName().startsWith("filter_"));
        QTest::keyClicks(focus, "512");
        QTest::keyClick(focus, Qt::Key_F2);
    });
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->value("conts").toString().startsWith("512")) << got->value("conts").toString().toStdString();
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
    // the same day again: the server's key refuses it, told plainly, and no
    // success is told; the rates stay as they were
    sink.texts.clear();
    date->setDate(QDate(2024, 1, 5));
    take->click();
    EXPECT_EQ(sink.texts, QStringList{"Cursurile BNR din 05.01.2024 sunt deja preluate."});
    EXPECT_EQ(rates("2024-01-05").size(), 4);

    // "Curs": the rates of the current currency, oldest first; again with
    // another currency while it is open
    ASSERT_TRUE(w->dataset()->locate("moneda", "EUR"));
    w->findChild<QPushButton*>("cxButton2")->click();
    auto* curs = qobject_cast<MasterWindow*>(WindowRegistry::instance().existing("TfrmCurs"));
    ASSERT_TRUE(curs && curs->isVisible());
    EXPECT_EQ(curs->focusWidget(), curs->cxTextEdit1) << "the filter box takes the keys";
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
        {"TfrmBanca", {{"banca_centrala", "Banca Transilvania"}, {"da_nu_trezorerie", false}}, "null value", "select count(*) from banca",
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
    files.insert("/files/xml/curs_2024_3_9.xml", test::nestedElements(100000));
    files.insert("/files/xml/curs_2024_3_8.xml", jan5);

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
        // a file nested too deep counts as none: the day before
        {QDate(2024, 3, 10), {"/files/xml/curs_2024_3_9.xml", "/files/xml/curs_2024_3_8.xml"},
         {QString::fromUtf8(jan5), "S-au actualizat cursurile valutare pentru data 10.03.2024"}, 2},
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

// Every member's new row: its tick boxes hold what the member names and
// "in use", every other one starts empty.
TEST_F(MasterDataTest, NewRowsTickOnlyWhatTheirMemberNames)
{
    int boxes = 0;
    for (const Definition& d : definitions()) {
        if (d.table.isEmpty() || !d.insertDelete)
            continue;
        SCOPED_TRACE(d.className.toStdString());
        MasterData data(d, connectionFor(d.db));
        data.read();
        Dataset* ds = data.dataset();
        if (!ds->isOpen())
            ds->open();
        ds->append();
        QStringList named{"discontinued"};
        for (const NewRowDefault& n : d.defaults)
            if (n.value == NewValue::False)
                named << n.field;
        const QSqlRecord& fields = ds->fieldDefs();
        for (int i = 0; i < fields.count(); ++i) {
            if (fields.field(i).metaType().id() != QMetaType::Bool)
                continue;
            ++boxes;
            const QString f = fields.fieldName(i);
            if (named.contains(f))
                EXPECT_EQ(ds->value(f), QVariant(false)) << f.toStdString();
            else
                EXPECT_TRUE(ds->isNull(f)) << f.toStdString();
        }
        ds->cancel();
    }
    EXPECT_GT(boxes, 0);
}

// A required tick box left empty is refused before the insert, the row kept
// new; an empty one is not sent, so the table's default is stored, and the
// row shows it; a new row is stored in use.
TEST_F(MasterDataTest, NewRowsStoreTheirTickBoxesAsChosenOrByDefault)
{
    vCanEditTipOpRezervare = true;  // the operation types are editable only so
    const struct {
        const char* window;
        const char* key;
        const char* value;
        const char* required;  // none: nothing to choose
        const char* says;
        bool chosen;
        const char* stored;  // the stored row's tick boxes
        const char* reads;
        const char* shown;  // a box the row shows once stored
        bool shows;
    } cases[] = {
        {"TfrmTara", "tara", "XTB", "da_nu_ue", "Coloana \"UE\" trebuie completata.", true,
         "select format('%s %s', da_nu_ue, discontinued) from tara where tara = 'XTB'", "t f", "da_nu_ue", true},
        {"TfrmBanca", "banca", "Banca Bifa", "da_nu_trezorerie", "Coloana \"Trezorerie\" trebuie completata.", false,
         "select format('%s %s', da_nu_trezorerie, discontinued) from banca where banca = 'Banca Bifa'", "f f",
         "discontinued", false},
        {"TfrmMagazie", "magazie", "MBF", "da_nu_magazie_rezervare",
         "Coloana \"MagazieRezervare\" trebuie completata.", true,
         "select format('%s %s %s', da_nu_magazie_rezervare, discontinued, coalesce(da_nu_pos::text, '-')) "
         "from magazie where magazie = 'MBF'", "t f -", "discontinued", false},
        {"TfrmToDoListTipOpRezervare", "operatie", "Bifa test", "da_nu_operatie_principala",
         "Coloana \"da_nu_operatie_principala\" trebuie completata.", false,
         "select format('%s %s', da_nu_operatie_principala, coalesce(da_nu_referinta_data_incep::text, '-')) "
         "from to_do_list_tip_op_rezervare where operatie = 'Bifa test'", "f -", "da_nu_operatie_principala", false},
        {"TfrmGr_art_contare", "gr_art_contare", "Ambalaje", nullptr, nullptr, false,
         "select format('%s %s', da_nu_stocabil, da_nu_produs) from gr_art_contare where gr_art_contare = 'Ambalaje'",
         "t f", "da_nu_stocabil", true},
        {"TfrmGr_Chelt_Ven_Postc", "gr_chelt_ven_postc", "Grupa Bifa", nullptr, nullptr, false,
         "select format('%s %s', da_nu_chelt_postc, discontinued) from gr_chelt_ven_postc "
         "where gr_chelt_ven_postc = 'Grupa Bifa'", "t f", "da_nu_chelt_postc", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        MasterWindow* w = open(c.window);
        ASSERT_TRUE(w);
        Dataset* ds = w->dataset();
        ds->append();
        ds->setValue(c.key, c.value);
        if (c.required) {
            try {
                ds->post();
                ADD_FAILURE() << "saved";
            } catch (const Error& e) {
                EXPECT_EQ(e.message(), c.says);
            }
            EXPECT_EQ(ds->state(), Dataset::State::Insert);
            EXPECT_FALSE(check->scalar(c.stored).isValid());
            ds->setValue(c.required, c.chosen);
        } else {
            // emptied on purpose, as a pick of an empty value would: still not sent
            ds->setValue(c.shown, QVariant());
        }
        ds->post();
        EXPECT_EQ(check->scalar(c.stored).toString(), c.reads);
        EXPECT_EQ(ds->value(c.shown), QVariant(c.shows));
        ds->remove();
        w->close();
    }
    vCanEditTipOpRezervare = false;
}

// Each master-data member's window title, dataset and statement, as the
// system's own windows have them.
TEST(MasterDataDefinitions, CaptionDatasetAndStatement)
{
    const struct {
        const char* className;
        const char* caption;
        const char* dataset;
        const char* sql;
    } cases[] = {
        {"TfrmZona", "frmZona", "dsZona",
         "select * from zona order by zona"},
        {"TfrmJudet", "Judet", "dsJudet",
         "select * from judet order by judet"},
        {"TfrmLocalitate", "Localitate", "dsLocalit",
         "select * from localit order by localit"},
        {"TfrmStrada", "frmStrada", "dsstrada",
         "select * from strada order by localit,strada"},
        {"TfrmTara", "Tara", "dsTara",
         "select * from  tara order by tara"},
        {"TfrmIsoTara", "frmIsoTara", "dsIsoTara",
         "select tara, cod_tara from iso_tara order by tara ;"},
        {"TfrmMoneda", "Moneda", "dsMoneda",
         "select * from moneda order by moneda"},
        {"TfrmCurs", "Curs", "dsCurs",
         "select * from curs where moneda = :moneda order by data_curs desc"},
        {"TfrmBanca_centrala", "frmBancaCentrala", "dsBanca_centrala",
         "select * from banca_centrala order by banca_centrala ;"},
        {"TfrmBanca", "frmBanca", "dsBanca",
         "select * from banca order by banca"},
        {"TfrmConta", "Conturi Analitice", "dsConta",
         "select * from conta order by conts, conta"},
        {"TfrmConta_part", "frmConta_part", "dsConta",
         "select * from conta where conts like :conts and (moneda = :moneda or moneda = 'Lei') order by conts, conta ;"},
        {"TfrmJurnal", "Jurnal", "dsJurnal",
         "select * from jurnal order by jurnal"},
        {"TfrmTip_cont_banca", "frmTip_cont_banca", "dsTip_cont_banca",
         "select * from tip_cont_banca"},
        {"TfrmGr_art_contare", "frmGr_art_contare", "dsGr_art_contare",
         "select * from  gr_art_contare order by  gr_art_contare"},
        {"TfrmGr_Chelt_Ven_Postc", "frmGr_Chelt_Ven_Postc", "dsGr_Chelt_Ven_Postc",
         "select * from gr_chelt_ven_postc  order by gr_chelt_ven_postc"},
        {"TfrmGr_Chelt_Ven_Postc_Sup", "frmGr_Chelt_Ven_Postc_Sup", "dsGr_Chelt_Ven_Postc",
         "select * from gr_chelt_ven_postc order by gr_chelt_ven_postc"},
        {"TfrmEu_punct_lucru", "frmEuPunctLucru", "dsEu_punct_lucru",
         "select * from eu_punct_lucru order by eu_punct_lucru"},
        {"TfrmTip_punct_lucru", "frmTip_punct_lucru", "dsTip_punct_lucru",
         "select * from tip_punct_lucru order by tip_punct_lucru"},
        {"TfrmEu_Banca", "frmEu_Banca", "dsEu_banca",
         "select * from eu_banca where (banca,cont_banca) not in (select banca,cont_banca from "
         "emitent_eu_banca_interzis where emitent=:puser) order by banca"},
        {"TfrmCasa", "frmCasa", "dsCasa",
         "select * from casa order by casa"},
        {"TfrmMagazie", "frmMagazie", "dsMagazie",
         "select * from magazie  order by magazie"},
        {"TfrmTip_mag", "frmTip_mag", "dsTip_mag",
         "select * from tip_mag order by tip_mag"},
        {"TfrmLoc", "frmLoc", "dsLoc",
         "select * from loc order by loc"},
        {"TfrmLoc_sup", "frmLoc_sup", "dsLoc",
         "select * from loc order by loc"},
        {"TfrmLang", "frmLang", "dsLang",
         "select * from lang order by lang"},
        {"TfrmEmitenti", "frmEmitenti", "dsEmitent",
         "select * from emitent order by emitent ;"},
        {"TfrmEuCifraAfaceri", "frmEuCifraAfaceri", "dsEuCifraAfaceri",
         "select * from eu_cifra_afaceri order by data_schimbare_plafon"},
        {"TfrmObiect_urm_chelt", "frmObiect_urm_chelt", "dsObiect",
         "select * from obiect_urm_chelt order by nr_obiect"},
        {"TfrmTip_obiect_urm_chelt", "frmTip_obiect_urm_chelt", "dsTip_Obiect",
         "select * from tip_obiect_urm_chelt order by tip_obiect_urm_chelt"},
        {"TfrmTip_obiect_urm_chelt_grupa", "frmTip_obiect_urm_chelt_grupa", "dsTip_Obiect_grupa",
         "select * from tip_obiect_urm_chelt_grupa order by tip_obiect_urm_chelt_grupa"},
        {"TfrmTip_obiect_urm_chelt_subgrupa", "frmTip_obiect_urm_chelt_subgrupa", "dsTip_Obiect_subgrupa",
         "select * from tip_obiect_urm_chelt_subgrupa order by tip_obiect_urm_chelt_subgrupa"},
        {"TfrmGr_Partener", "frmGr_Partener", "dsGr_Partener",
         "select * from gr_partener order by gr_partener"},
        {"TfrmTip_Dealer", "frmTip_Dealer", "dsTip_Dealer",
         "select * from tip_dealer order by tip_dealer"},
        {"TfrmTip_Benef_taxe", "frmTip_Benef_taxe", "dsTip_benef_taxe",
         "select * from tip_benef_taxe order by tip_benef_taxe"},
        {"TfrmModLivrareMarfa", "frmModLivrareMarfa", "dsModLivrareMarfa",
         "select * from mod_livrare_marfa order by mod_livrare_marfa ;"},
        {"TfrmPolitica_Pret", "frmPolitica_Pret", "dsPolitica_Pret",
         "select * from politica_pret order by politica_pret"},
        {"TfrmComis_volum_vinz_client", "frmComis_volum_vinz_client", "dsComis_volum_vinz_client",
         "select * from comis_volum_vinz_client order by comis_volum_vinz_client"},
        {"TfrmComisNrZileInt", "frmComisNrZileInt", "dsComis_nr_zile_int",
         "select * from comis_nr_zile_int order by nr_zile_int ;"},
        {"TfrmTip_transfer_marfa", "frmTip_transfer_marfa", "dsTip_transfer_marfa",
         "select * from tip_transfer_marfa order by tip_transfer_marfa"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        const masterdata::Definition* d = masterdata::definition(QString::fromLatin1(c.className));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->caption, QLatin1String(c.caption));
        EXPECT_EQ(d->dataset, QLatin1String(c.dataset));
        EXPECT_EQ(d->sql, QLatin1String(c.sql));
    }
}

// The grids that keep their rows whole (the partner list, the price
// policies, the destination correction, a multi-select list, a read-only
// list) refuse a row added or deleted from the keyboard or the navigator:
// nothing is asked and nothing is written.
TEST_F(MasterDataTest, GridsThatKeepTheirRowsRefuseInsertAndDelete)
{
    MultiSelectList& groups = reportFilters().picker(PickerKind::PartnerGroup);
    const struct {
        const char* name;
        std::function<QWidget*()> open;
        const char* table;
    } cases[] = {
        {"partner list",
         [] {
             auto* w = qobject_cast<TfrmPartener*>(WindowRegistry::instance().show("TfrmPartener"));
             w->cxTextEdit_CautaPartener->clear();
             QTest::keyClick(w->cxTextEdit_CautaPartener, Qt::Key_Return);
             return w;
         },
         "partener"},
        {"price policies", [] { return open("TfrmPolitica_Pret"); }, "politica_pret"},
        {"read-only accounts", [] { return open("TfrmConta"); }, "conta"},
        {"destination correction", [] { return WindowRegistry::instance().show("TfrmCorectieDestinatie"); },
         "temp_cordest"},
        {"multi-select list",
         [&groups] {
             groups.prepare();
             auto* w = new TfrmMultiSelect(&groups);
             w->setAttribute(Qt::WA_DeleteOnClose);
             w->show();
             return w;
         },
         "temp_grupe_partener_listare"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* w = c.open();
        ASSERT_TRUE(w);
        auto* g = w->findChild<KwrGrid*>("cxGrid1");
        ASSERT_TRUE(g && g->dataset());
        Dataset* ds = g->dataset();
        ASSERT_GT(ds->recordCount(), 0);
        // the list's own session: a work table may be a temporary one
        const QString count = QStringLiteral("select count(*) from %1").arg(c.table);
        const int stored = ds->connection()->scalar(count).toInt();
        const int rows = ds->recordCount();
        QApplication::setActiveWindow(w);
        g->view()->setFocus();
        sink.texts.clear();
        QTest::keyClick(g->view(), Qt::Key_Insert);
        EXPECT_FALSE(ds->isEditing());
        QTest::keyClick(g->view(), Qt::Key_Delete, Qt::ControlModifier);
        g->navigate(KwrGrid::NavButton::Insert);
        EXPECT_FALSE(ds->isEditing());
        g->navigate(KwrGrid::NavButton::Delete);
        for (auto b : {KwrGrid::NavButton::Insert, KwrGrid::NavButton::Delete})
            EXPECT_FALSE(g->navigatorButton(b)->isVisibleTo(g) && g->navigatorButton(b)->isEnabled());
        EXPECT_FALSE(g->mayInsertOrDelete());
        EXPECT_EQ(ds->recordCount(), rows);
        EXPECT_EQ(ds->connection()->scalar(count).toInt(), stored);
        EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join("|").toStdString();
        w->close();
    }
    groups.drop();
}

// A value typed into an open cell of the own bank accounts is never lost:
// post and refresh store it; close and Ok take it into the row, where the
// window's guard asks and keeps the window open.
TEST_F(MasterDataTest, AnEditLeftInTheOpenCellIsNeverLost)
{
    enum class Act { Post, Refresh, Close, Ok };
    const QString oldAccount = "RO09BCYP0000001234567890";
    const QString newAccount = "RO79BCYP0000001234567891";
    const QString stored = "select cont_banca || '/' || nr_zile_medie_an_default from eu_banca where banca = 'BCR'";
    for (Act act : {Act::Post, Act::Refresh, Act::Close, Act::Ok}) {
        for (bool rowEdited : {false, true}) {
            SCOPED_TRACE(int(act) * 10 + int(rowEdited));
            MasterWindow* w = open("TfrmEu_Banca");
            ASSERT_TRUE(w && w->isVisible());
            KwrGrid* g = w->cxGrid1;
            Dataset* ds = w->dataset();
            ClientGridModel* m = g->clientModel();
            ASSERT_TRUE(ds->locate("cont_banca", oldAccount));
            if (rowEdited) {
                ASSERT_TRUE(m->setData(m->indexOfSourceRow(ds->recNo(), m->fieldIndex("nr_zile_medie_an_default")),
                                       365));
            }
            const QModelIndex cell = m->indexOfSourceRow(ds->recNo(), m->fieldIndex("cont_banca"));
            g->view()->setCurrentIndex(cell);
            g->view()->edit(cell);
            auto* editor = qobject_cast<QLineEdit*>(g->view()->indexWidget(cell));
            ASSERT_TRUE(editor);
            editor->setText(newAccount);
            sink.texts.clear();
            switch (act) {
            case Act::Post: g->navigatorButton(KwrGrid::NavButton::Post)->click(); break;
            case Act::Refresh: g->navigatorButton(KwrGrid::NavButton::Refresh)->click(); break;
            case Act::Close: w->close(); break;
            case Act::Ok: w->okButton->click(); break;
            }
            const QString days = rowEdited ? "365" : "360";
            if (act == Act::Post || act == Act::Refresh) {
                EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join("|").toStdString();
                EXPECT_EQ(check->scalar(stored).toString(), newAccount + "/" + days);
                EXPECT_FALSE(ds->isEditing());
                EXPECT_EQ(ds->value("cont_banca").toString(), newAccount);
            } else {
                // the guard asks: the row keeps what was typed, nothing stored yet
                EXPECT_EQ(sink.texts, QStringList{"Apasati Commit sau RollBack.."});
                EXPECT_TRUE(w->isVisible());
                EXPECT_TRUE(ds->isEditing());
                EXPECT_EQ(ds->value("cont_banca").toString(), newAccount);
                EXPECT_EQ(check->scalar(stored).toString(), oldAccount + "/360");
            }
            ds->cancel();
            check->exec("update eu_banca set cont_banca = :a, nr_zile_medie_an_default = 360 where banca = 'BCR'",
                        {{"a", oldAccount}});
            ds->refresh();
            w->close();
            ASSERT_FALSE(w->isVisible());
        }
    }
}

// After "+" (by mouse) or Ins the keyboard is in the new row's first cell that
// takes typing, so the first text typed lands there.
TEST_F(MasterDataTest, ANewRowTakesTheKeyboardInItsFirstEditableCell)
{
    // a grid of its own whose first column is read-only
    Dataset banks(connectionFor(Db::Company), "select * from banca_centrala order by banca_centrala");
    banks.open();
    const struct {
        const char* member;  // a member's window, or the grid above
        const char* field;   // the first cell that takes typing
    } cases[] = {
        {"TfrmGr_Partener", "gr_partener"},         // the inactive-row filter
        {"TfrmBanca_centrala", "banca_centrala"},   // the filter row
        {nullptr, "banca_centrala"},
    };
    for (const auto& c : cases) {
        for (bool byMouse : {true, false}) {
            SCOPED_TRACE(std::string(c.member ? c.member : "read-only first column") + (byMouse ? " +" : " Ins"));
            MasterWindow* w = c.member ? open(c.member) : nullptr;
            std::unique_ptr<KwrGrid> fixed;
            if (!w) {
                fixed = std::make_unique<KwrGrid>();
                fixed->setDataset(&banks);
                fixed->setColumns({{.field = "conta_banca_centrala", .readOnly = true}, {.field = "banca_centrala"}});
                fixed->show();
            }
            KwrGrid* g = w ? w->cxGrid1 : fixed.get();
            ASSERT_TRUE(g->isVisible());
            ASSERT_TRUE(QTest::qWaitForWindowActive(g->window()));
            Dataset* ds = g->dataset();
            QAbstractButton* plus = g->navigatorButton(KwrGrid::NavButton::Insert);
            if (byMouse) {
                plus->setFocus();  // where a window manager leaves it after the click
                QTest::mouseClick(plus, Qt::LeftButton);
            } else {
                g->view()->setFocus();
                QTest::keyClick(g->view(), Qt::Key_Insert);
            }
            ASSERT_EQ(ds->state(), Dataset::State::Insert);
            ClientGridModel* m = g->clientModel();
            const QModelIndex cell = m->indexOfSourceRow(ClientGridModel::kInsertRow, m->fieldIndex(c.field));
            EXPECT_EQ(g->view()->currentIndex(), cell);
            QWidget* editor = g->view()->indexWidget(cell);
            ASSERT_TRUE(editor);
            ASSERT_TRUE(QApplication::focusWidget());
            EXPECT_TRUE(QApplication::focusWidget() == editor || editor->isAncestorOf(QApplication::focusWidget()));
            QTest::keyClicks(QApplication::focusWidget(), "Nou");
            g->view()->commitOpenEditor();
            EXPECT_EQ(ds->value(c.field).toString(), "Nou");
            ds->cancel();
            if (w)
                w->close();
        }
    }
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

// A message shown from `w` through the program's message boxes: the box
// belongs to it, and once the box is closed `w` is the active window again.
void aMessageBelongsTo(QWidget* w)
{
    MessageBoxSink boxes;
    MessageSink& before = messages();
    setMessageSink(&boxes);
    test::BoxAnswerer answer(test::BoxAnswerer::press(QMessageBox::Ok), true);
    showMessage(QStringLiteral("Export reusit in test.xlsx"));
    answer.stop();
    setMessageSink(&before);
    ASSERT_FALSE(answer.texts.isEmpty());
    EXPECT_EQ(answer.owners[0], w) << "the box belongs to another window";
    EXPECT_TRUE(QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }))
        << "active after the box: " << (QApplication::activeWindow() ? qPrintable(QApplication::activeWindow()->objectName()) : "none");
}

// `open` run on a waiting picker shows the window `opened` above it, active
// and taking clicks; its messages belong to it.
void opensAboveAndTakesInput(QWidget* picker, const std::function<void(QWidget&)>& open, const char* opened)
{
    ASSERT_TRUE(picker);
    ASSERT_EQ(QApplication::activeModalWidget(), picker) << "the picker is not waiting";
    open(*picker);
    QWidget* w = WindowRegistry::instance().existing(QString::fromLatin1(opened));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    // kept above the picker by the window system (X11 reads the transient
    // parent of dialog-type windows only), and not blocked by it
    ASSERT_TRUE(w->windowHandle());
    EXPECT_EQ(w->windowHandle()->transientParent(), picker->windowHandle());
    EXPECT_EQ(w->windowType(), Qt::Dialog);
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    {
        Presses presses(w);
        // at the window's edge: a button in its middle would start what it does
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, QPoint(1, 1));
        EXPECT_GE(presses.count, 1) << "the click did not reach the window";
    }
    aMessageBelongsTo(w);
}

// The typed state of a window: typed in, and seen still there.
struct Typed {
    std::function<Dataset*(QWidget&)> data;  // what its opening reads
    std::function<void(QWidget&)> type;
    std::function<void(QWidget&)> kept;
};

Dataset* listOf(QWidget& w)
{
    return qobject_cast<MasterWindow*>(&w)->dataset();
}

// Types `value` into `field` of the row where `key` is `at`, left unposted.
Typed typedRow(const char* key, QVariant at, const char* field, QVariant value,
               std::function<Dataset*(QWidget&)> data = listOf)
{
    return {data,
            [=](QWidget& w) {
                Dataset* ds = data(w);
                ASSERT_TRUE(ds->locate(QString::fromLatin1(key), at)) << key;
                ds->edit();
                ds->setValue(QString::fromLatin1(field), value);
            },
            [=](QWidget& w) {
                Dataset* ds = data(w);
                EXPECT_TRUE(ds->isEditing());
                EXPECT_EQ(ds->value(QString::fromLatin1(key)).toString(), at.toString());
                EXPECT_EQ(ds->value(QString::fromLatin1(field)).toString(), value.toString());
            }};
}

// Picks the currency `code` in the currencies picker, then opens its rates.
std::function<void(QWidget&)> ratesOf(const char* code)
{
    return [code](QWidget& picker) {
        ASSERT_TRUE(listOf(picker)->locate(QStringLiteral("moneda"), QString::fromLatin1(code)));
        click("cxButton2")(picker);
    };
}

}  // namespace

// Windows that a picker opens while it waits modally: each above the picker
// and its own messages above it; one open already moves under the picker
// without being opened again: what was typed stays, and only the rates
// window reads the list the picker asks for, once.
TEST_F(MasterDataTest, AWindowOpenedFromAPickerIsAboveItAndTakesInput)
{
    const QDate start(2021, 2, 3), end(2021, 4, 5);
    const Typed dates{[](QWidget& w) { return static_cast<TfrmCorectareDaNuPersoanaJuridica&>(w).dsCorectiePJ; },
                      [=](QWidget& w) {
                          auto& c = static_cast<TfrmCorectareDaNuPersoanaJuridica&>(w);
                          c.DataInceput->setDate(start);
                          c.DataSfarsit->setDate(end);
                      },
                      [=](QWidget& w) {
                          auto& c = static_cast<TfrmCorectareDaNuPersoanaJuridica&>(w);
                          EXPECT_EQ(c.DataInceput->date(), start);
                          EXPECT_EQ(c.DataSfarsit->date(), end);
                      }};
    const Typed rates{listOf, {}, [](QWidget& w) {
                          const QStringList shown = MasterDataTest::shown(qobject_cast<MasterWindow*>(&w), "moneda");
                          EXPECT_FALSE(shown.isEmpty());
                          EXPECT_EQ(shown.filter("USD").size(), shown.size()) << shown.join(',').toStdString();
                      }};
    const struct {
        const char* picker;
        std::function<void(QWidget&)> open;
        const char* opened;
        std::optional<Typed> typed;            // opened on its own first, with this typed in
        std::optional<PickRequest> ownOpening;  // how it is opened on its own
        int reads = 0;                         // lists the picker's opening reads
    } cases[] = {
        {"TfrmMoneda", ratesOf("USD"), "TfrmCurs", rates, PickRequest{.params = {{"moneda", "EUR"}}}, 1},
        {"TfrmPartener", otherFunction("Corectare da_nu_persoana_juridica"), "TfrmCorectareDaNuPersoanaJuridica", dates},
        {"TfrmPartener", otherFunction("ComisioanePeZileIntarziere"), "TfrmComisNrZileInt",
         typedRow("nr_zile_int", 30, "proc_comis", 2.25)},
        {"TfrmPartener", click("cxButton7"), "TfrmPartenerExportDate"},
        {"TfrmCom_int", click("btnCorectiiDestinatii"), "TfrmCorectieDestinatie",
         typedRow("scv", 1, "oras_destinatie_corectat", "Antalya",
                  [](QWidget& w) { return static_cast<TfrmCorectieDestinatie&>(w).data()->dstemp_cordest(); })},
        {"TfrmCom_int", click("btnToDoList"), "TfrmToDoListAgTurismRezervare",
         typedRow("operatie", "Emitere bilete", "obs", "de sunat"), PickRequest{.params = {{"com_int", "REZ-001"}}}},
        {"TfrmCom_int", click("btnImportCurseAvioane"), "TfrmImportCurseAvioaneExcel"},
    };
    WindowRegistry& r = WindowRegistry::instance();
    QWidget caller;
    caller.setObjectName("caller");
    caller.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opened);
        QPointer<QWidget> own;
        std::optional<QSignalSpy> reads;
        if (c.typed) {
            own = c.ownOpening ? r.show(c.opened, *c.ownOpening) : r.show(c.opened);
            ASSERT_TRUE(own);
            ASSERT_TRUE(QTest::qWaitForWindowActive(own));
            if (c.typed->type)
                c.typed->type(*own);
            reads.emplace(c.typed->data(*own), &Dataset::rowsReset);
        }
        // the picker is asked for by another window's cell, as the user works there
        ASSERT_TRUE(QTest::qWaitFor([&] {
            if (QApplication::activeWindow() != &caller)
                caller.activateWindow();
            return QApplication::activeWindow() == &caller;
        }));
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
            QWidget* w = r.existing(c.opened);
            if (c.typed && w) {
                EXPECT_EQ(w, own.data()) << "another window";
                c.typed->kept(*w);
                EXPECT_EQ(reads->count(), c.reads) << "lists read by the picker's opening";
            }
            if (w && !c.typed)
                w->close();
            if (picker && !picker->close()) {
                ADD_FAILURE() << "the picker stayed open";
                picker->hide();
            }
        });
        waiting.start();
        EXPECT_FALSE(r.pick(c.picker));
        EXPECT_TRUE(ran);
        if (c.typed && own) {
            if (Dataset* ds = c.typed->data(*own); ds->isEditing())
                ds->cancel();
            EXPECT_TRUE(own->close());
        }
        sink.texts.clear();
    }
}
