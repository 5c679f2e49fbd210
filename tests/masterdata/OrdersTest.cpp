#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "core/menu/WindowRegistry.h"
#include "masterdata/MasterDataWindows.h"
#include "masterdata/MasterWindow.h"
#include "masterdata/orders/OrderSearch.h"
#include "masterdata/orders/OrderTools.h"
#include "platform/grid/KwrGrid.h"
#include "support/ConsoleSuite.h"
#include "support/TestWorkbooks.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kwr;
using namespace kwr::masterdata;

namespace {

class OrdersTest : public test::ConsoleSuite<OrdersTest> {
public:
    static constexpr const char* kTag = "orders";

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
        vDataIncep = QDate();
        ConsoleSuite::TearDown();
    }

    QStringList column(const QString& sql) { return test::firstColumn(*check, sql); }

    static QStringList keys(Dataset& ds)
    {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.value(r, ds.fieldIndex("com_int")).toString();
        return out;
    }
};

TEST_F(OrdersTest, SearchBindsTextAndDate)
{
    using W = OrderSearch::Where;
    struct Case {
        const char* name;
        W where;
        QString text;
        bool openOnly;
        QDate dataIncep;
        QString expectedSql;
    };
    const QList<Case> cases{
        {"begins, upper case typed", W::Inceput, "REZ", false, {}, "select com_int from com_int where com_int like 'REZ%'"},
        {"middle with an apostrophe", W::Mijloc, "'nei", false, {}, "select 'O''NEIL-1'"},
        {"end, empty text: every order", W::Sfarsit, "", false, {}, "select com_int from com_int"},
        {"open at the zero date: ended ones too", W::Sfarsit, "", true, {}, "select com_int from com_int"},
        {"open from a date", W::Inceput, "", true, QDate(2025, 1, 1),
         "select com_int from com_int where data_sf is null or data_sf >= '2025-01-01'"},
        {"an underscore stays a wildcard", W::Inceput, "rez_00", false, {}, "select com_int from com_int where com_int like 'REZ-00%'"},
    };
    Dataset ds(dmKWR->pgConn);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vDataIncep = c.dataIncep;
        setOrderSearch(ds, {"com_int"}, {.column = "com_int", .where = c.where, .text = c.text, .openOnly = c.openOnly});
        ds.open();
        EXPECT_EQ(keys(ds), column(c.expectedSql + " order by 1"));
    }
    EXPECT_EQ(openOrdersDate(), QDate(1899, 12, 30));
    EXPECT_THROW(setOrderSearch(ds, {"com_int"}, {.column = "den_comanda) or (true"}), Error);
}

TEST_F(OrdersTest, TheOrdersWindowSearchesEditsAndPicks)
{
    auto* w = qobject_cast<MasterWindow*>(WindowRegistry::instance().show("TfrmCom_int"));
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->dataset()->isOpen());  // empty until the first search
    EXPECT_TRUE(w->findChild<QRadioButton*>("rbDeschise")->isChecked());
    w->findChild<QLineEdit*>("cxTextEdit_Cauta")->setText("rez");
    w->findChild<QPushButton*>("btnCauta")->click();
    ASSERT_TRUE(w->dataset()->isOpen());
    EXPECT_EQ(keys(*w->dataset()), column("select com_int from com_int where com_int like 'REZ%' order by 1"));
    EXPECT_TRUE(w->findChild<Dataset*>("dsToDoListModTransport")->isOpen());

    // a new order: the user's work point (none: NULL) and the user
    const QVariant workPoint = vEuPunctLucru;
    vEuPunctLucru = QString();
    Dataset* ds = w->dataset();
    ds->append();
    ds->setValue("com_int", "REZ-NOU");
    ds->post();
    vEuPunctLucru = workPoint;
    EXPECT_TRUE(check->scalar("select eu_punct_lucru from com_int where com_int = 'REZ-NOU'").isNull());
    EXPECT_EQ(check->scalar("select emitent_com_int from com_int where com_int = 'REZ-NOU'").toString(), vEmitent);
    w->close();

    // picked through the registry by its name, as the users window does: a
    // closed order is listed with "Toate comenzile" (an inactive one stays
    // hidden and cannot be picked)
    QTimer::singleShot(0, qApp, [] {
        auto* p = qobject_cast<MasterWindow*>(QApplication::activeModalWidget());
        ASSERT_TRUE(p);
        p->findChild<QLineEdit*>("cxTextEdit_Cauta")->setText("");
        p->findChild<QRadioButton*>("rbToate")->click();
        if (!p->dataset()->locate("com_int", "CI-2024-002")) {
            p->reject();
            FAIL() << "the closed order is not listed";
        }
        p->accept();
    });
    const std::optional<QSqlRecord> chosen = WindowRegistry::instance().pick("TfrmCom_int");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->value("com_int").toString(), "CI-2024-002");
    EXPECT_EQ(chosen->value("den_comanda").toString(), "Revizie utilaje");
}

TEST_F(OrdersTest, DestinationCorrectionOnItsOwnSession)
{
    DestinationCorrection c(*dmKWR->pgConn);
    c.prepare();
    Dataset* ds = c.dstemp_cordest();
    QStringList listed;
    for (int r = 0; r < ds->recordCount(); ++r)
        listed << ds->value(r, ds->fieldIndex("tara_destinatie")).toString() + "/"
                      + ds->value(r, ds->fieldIndex("oras_destinatie")).toString();
    // both blank or both missing are left out; one blank or missing stays
    EXPECT_EQ(listed, (QStringList{"Italia/", "Turcia/Antalya", "turcia/Antalia", "/Viena"}));
    // the work table is this session's alone
    EXPECT_TRUE(check->scalar("select to_regclass('temp_cordest')").isNull());

    ASSERT_TRUE(ds->locate("oras_destinatie", "Antalia"));
    ds->edit();
    ds->setValue("tara_destinatie_corectat", "Turcia");
    ds->setValue("oras_destinatie_corectat", "Antalya");
    try {
        ds->post();
        ADD_FAILURE() << "a partial correction was saved";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(),
                  "Trebuie sa corectati toate informatiile (DestinatieCorectata,TaraCorectata,OrasCorectat) !");
    }
    ds->setValue("gr_com_int_corectat", "Turism");
    ds->post();
    ASSERT_TRUE(ds->locate("oras_destinatie", "Viena"));  // no group, no country: nulls match nulls
    ds->edit();
    ds->setValue("gr_com_int_corectat", "Turism");
    ds->setValue("tara_destinatie_corectat", "Austria");
    ds->setValue("oras_destinatie_corectat", "Viena");
    // left in edit: "Corecteaza" posts it first
    EXPECT_EQ(c.corecteaza(), 2);
    EXPECT_EQ(column("select com_int || ':' || gr_com_int || '/' || tara_destinatie || '/' || oras_destinatie "
                     "from com_int where com_int in ('REZ-002', 'O''NEIL-1') order by 1"),
              (QStringList{"O'NEIL-1:Turism/Austria/Viena", "REZ-002:Turism/Turcia/Antalya"}));
    EXPECT_EQ(check->scalar("select tara_destinatie from com_int where com_int = 'REZ-004'").toString(), "");
}

TEST_F(OrdersTest, ToDoRowsBelongToTheShownOrder)
{
    auto show = [](const QVariant& order) {
        return qobject_cast<MasterWindow*>(WindowRegistry::instance().show(
            "TfrmToDoListAgTurismRezervare", PickRequest{.params = {{"com_int", order}}}));
    };
    MasterWindow* w = show("REZ-002");
    ASSERT_TRUE(w);
    Dataset* ds = w->dataset();
    EXPECT_EQ(ds->recordCount(), 0);
    // the operation picked into the empty list starts its first row
    const Lookup* lookup = w->data()->lookupFor("operatie");
    ASSERT_TRUE(lookup);
    QSqlQuery q = check->exec("select * from to_do_list_tip_op_rezervare where operatie = 'Emitere bilete'");
    ASSERT_TRUE(q.next());
    w->data()->applyPick(*lookup, q.record());
    EXPECT_EQ(ds->state(), Dataset::State::Insert);
    ds->setValue("data_limita_rezolvare", QDate(2025, 6, 20));
    ds->post();
    EXPECT_EQ(check->scalar("select count(*) from to_do_list_ag_turism_rezervare where com_int = 'REZ-002' "
                            "and operatie = 'Emitere bilete'").toInt(), 1);
    EXPECT_EQ(ds->value("scv").toInt(), 2);

    // no order shown: a clear message, nothing written
    w = show(QVariant());
    ds = w->dataset();
    ds->append();
    ds->setValue("operatie", "Confirmare hotel");
    ds->setValue("data_limita_rezolvare", QDate(2025, 6, 20));
    EXPECT_THROW(ds->post(), Error);
    ds->cancel();
    EXPECT_EQ(check->scalar("select count(*) from to_do_list_ag_turism_rezervare").toInt(), 3);
    w->close();

    // operation types are editable only with the right to
    vCanEditTipOpRezervare = false;
    auto* types = qobject_cast<MasterWindow*>(WindowRegistry::instance().show("TfrmToDoListTipOpRezervare"));
    ASSERT_TRUE(types);
    EXPECT_TRUE(types->dataset()->isReadOnly());
    types->close();
    vCanEditTipOpRezervare = true;
    types = qobject_cast<MasterWindow*>(WindowRegistry::instance().show("TfrmToDoListTipOpRezervare"));
    EXPECT_FALSE(types->dataset()->isReadOnly());
    types->close();
    vCanEditTipOpRezervare = false;
}

TEST_F(OrdersTest, FlightLoadAndInsert)
{
    using test::Cell;
    QTemporaryDir dir;
    const QString good = dir.filePath("curse.xlsx");
    test::writeXlsx(good, test::Rows{
        {QString("zi"), QString("avion"), QString("nrcursa"), QString("ruta"), QString("plecare"), QString("sosire")},
        {QDate(2025, 7, 1), QString("A320"), QString("RO123"), QString("OTP-AYT"), QString("06:10"), QString("08:40")},
        {},  // a blank row between is skipped
        {QDate(2025, 7, 2), Cell{}, QString("RO125"), QString("OTP-AYT"), Cell{}, QString("09:00")},
    });
    const QString headerOnly = dir.filePath("gol.xlsx");
    test::writeXlsx(headerOnly, test::Rows{{QString("zi"), QString("avion"), QString("nrcursa")}});
    const QString wide = dir.filePath("lat.xlsx");
    test::writeXlsx(wide, test::Rows{{QString("zi"), QString("avion"), QString("nrcursa"), QString("ruta"),
                                      QString("plecare"), QString("sosire"), QString("pret")}});

    FlightImport imp(*dmKWR->pgConn);
    EXPECT_THROW(imp.insertOrders(vEmitent), Error);  // nothing loaded here
    EXPECT_EQ(imp.load(headerOnly), 0);
    EXPECT_EQ(imp.load(good), 2);
    EXPECT_EQ(column("select coalesce(avion, '<null>') || '|' || coalesce(plecare, '<null>') from acurse_avion "
                     "order by nrcursa"),
              (QStringList{"A320|06:10", "<null>|<null>"}));
    // a sheet wider than the table is refused and the loaded rows stay
    EXPECT_THROW(imp.load(wide), Error);
    EXPECT_EQ(check->scalar("select count(*) from acurse_avion").toInt(), 2);
    EXPECT_THROW(imp.load(dir.filePath("missing.xlsx")), Error);

    // another console cannot take the work table meanwhile
    FlightImport other(*dmKWR->pgConn);
    EXPECT_THROW(other.load(good), Error);

    imp.insertOrders(vEmitent);
    EXPECT_EQ(column("select com_int || '|' || aeroport_plecare || '|' || aeroport_destinatie from com_int "
                     "where com_int like 'RO12%' order by 1"),
              (QStringList{"RO123 2025-07-01|OTP|AYT", "RO125 2025-07-02|OTP|AYT"}));
    EXPECT_THROW(imp.insertOrders(vEmitent), Error);  // once per load
    EXPECT_EQ(other.load(good), 2);  // free again
    other.close();
}

}  // namespace

namespace {

// The loaded sheet shows whole, header row too, in a read-only grid whose
// current row follows the load: every 1000th row, then the last.
TEST_F(OrdersTest, FlightSheetShowsAndFollowsTheLoad)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("multe.xlsx");
    test::Rows sheet{{QString("zi"), QString("avion"), QString("nrcursa"), QString("ruta"), QString("plecare"),
                      QString("sosire")}};
    for (int i = 1; i <= 2500; ++i)
        sheet.push_back({QDate(2025, 8, 1), QString("A320"), QString("RO%1").arg(i), QString("OTP-AYT"),
                         QString("06:10"), QString("08:40")});
    test::writeXlsx(path, sheet);
    RecordingFileDialogs dialogs;
    setFileDialogs(&dialogs);
    dialogs.answers = {path};
    auto* imp = qobject_cast<TfrmImportCurseAvioaneExcel*>(
        WindowRegistry::instance().show("TfrmImportCurseAvioaneExcel"));
    ASSERT_TRUE(imp);
    QList<int> current;
    const QMetaObject::Connection follow =
        QObject::connect(imp->cxSpreadSheet->selectionModel(), &QItemSelectionModel::currentRowChanged, imp,
                         [&](const QModelIndex& i) { current << i.row(); });
    imp->cxButton1->click();
    QObject::disconnect(follow);  // the window outlives this test
    setFileDialogs(nullptr);
    EXPECT_EQ(sink.texts, QStringList({"Fisierul a fost importat!"}));
    EXPECT_EQ(current, QList<int>({1000, 2000, 2500}));
    EXPECT_EQ(check->scalar("select count(*) from acurse_avion").toInt(), 2500);

    const QAbstractItemModel* m = imp->cxSpreadSheet->model();
    EXPECT_EQ(m->rowCount(), 2501);
    EXPECT_EQ(m->columnCount(), 6);
    EXPECT_EQ(m->index(0, 2).data().toString(), "nrcursa");
    EXPECT_EQ(m->index(1, 0).data().toString(), "2025-08-01");
    EXPECT_EQ(m->index(2500, 2).data().toString(), "RO2500");
    EXPECT_EQ(m->headerData(5, Qt::Horizontal).toString(), "F");
    EXPECT_FALSE(m->flags(m->index(1, 1)) & Qt::ItemIsEditable);
    EXPECT_EQ(imp->cxSpreadSheet->editTriggers(), QAbstractItemView::NoEditTriggers);
    imp->close();
}

TEST_F(OrdersTest, ToolButtonsOfTheOrdersWindow)
{
    auto* w = qobject_cast<MasterWindow*>(WindowRegistry::instance().show("TfrmCom_int"));
    ASSERT_TRUE(w);
    w->findChild<QLineEdit*>("cxTextEdit_Cauta")->setText("rez-001");
    w->findChild<QPushButton*>("btnCauta")->click();
    ASSERT_EQ(w->dataset()->recordCount(), 1);
    // the to-do list of the order shown, named after the agent
    w->findChild<QPushButton*>("btnToDoList")->click();
    auto* todo = qobject_cast<MasterWindow*>(WindowRegistry::instance().existing("TfrmToDoListAgTurismRezervare"));
    ASSERT_TRUE(todo);
    EXPECT_EQ(todo->dataset()->recordCount(), 2);
    EXPECT_EQ(todo->findChild<QLabel*>("lblAgent")->text(), "Agent " + vEmitent);
    todo->close();

    // the flight import: no file chosen, a file that loads, a failing insert
    RecordingFileDialogs dialogs;
    setFileDialogs(&dialogs);
    QTemporaryDir dir;
    const QString bad = dir.filePath("rau.xlsx");
    test::writeXlsx(bad, test::Rows{{QString("zi"), QString("avion"), QString("nrcursa")},
                                    {QString("nu e data"), QString("A320"), QString("RO9")}});
    dialogs.answers = {QString(), bad};
    w->findChild<QPushButton*>("btnImportCurseAvioane")->click();
    auto* imp = qobject_cast<TfrmImportCurseAvioaneExcel*>(
        WindowRegistry::instance().existing("TfrmImportCurseAvioaneExcel"));
    ASSERT_TRUE(imp);
    imp->cxButton1->click();
    imp->cxButton1->click();
    imp->OK->click();
    setFileDialogs(nullptr);
    ASSERT_EQ(sink.texts.size(), 3);
    EXPECT_EQ(sink.texts[0], "Nu s-a ales niciun fisier...");
    EXPECT_EQ(sink.texts[1], "Fisierul a fost importat!");
    EXPECT_TRUE(sink.texts[2].startsWith("Nu s-au inserat comenzileCursa RO9")) << sink.texts[2].toStdString();
    EXPECT_EQ(check->scalar("select count(*) from com_int where com_int like 'RO9%'").toInt(), 0);
    imp->close();
    w->close();
}

}  // namespace
