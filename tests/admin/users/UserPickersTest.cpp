#include "PickerSuite.h"

#include "admin/users/TfrmUtilizatori.h"
#include "admin/users/Utilizatori.h"
#include "core/menu/WindowRegistry.h"
#include "core/report/GridReport.h"
#include "masterdata/MasterWindow.h"
#include "masterdata/partner/details/PartnerDetails.h"
#include "platform/Application.h"
#include "platform/DateEdit.h"
#include "platform/grid/KwrGrid.h"

#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string_view>

using namespace kwr;
using namespace kwr::admin;
using test::cancelPick;
using test::pickRow;

namespace {

class UserPickersTest : public test::PickerSuite<UserPickersTest> {
public:
    static constexpr const char* kTag = "userpick";

protected:
    static void SetUpTestSuite()
    {
        PickerSuite::SetUpTestSuite();
        ASSERT_TRUE(WindowRegistry::instance().has("TfrmCom_int"));
    }

    // The work points' window, shown, and its periods grid.
    static void openWorkPoints(masterdata::MasterWindow*& points, KwrGrid*& periods)
    {
        points = qobject_cast<masterdata::MasterWindow*>(WindowRegistry::instance().show("TfrmEu_punct_lucru"));
        ASSERT_NE(points, nullptr);
        periods = points->findChild<KwrGrid*>("cxGrid2");
        ASSERT_NE(periods, nullptr);
    }

    // An order the picker lists, located in Atelier 1.
    void addOrder(const QString& key)
    {
        check->exec("insert into com_int (com_int, loc) values (:k, 'Atelier 1')", {{"k", key}});
    }
    void addUser(const QString& code)
    {
        check->exec("insert into emitent (emitent, operator_parola, da_nu_modif_data_livrare, da_nu_stoc_scad_anul) "
                    "values (:e, 'x', false, false)",
                    {{"e", code}});
    }
    QVariant stored(const QString& user, const QString& column)
    {
        return check->scalar(QString("select %1 from emitent where emitent = :e").arg(column), {{"e", user}});
    }
    // As fieldsOf(), from the stored row.
    QStringList storedFields(const QString& user, const QStringList& fields)
    {
        QStringList out;
        for (const QString& f : fields) {
            const QVariant v = stored(user, f);
            out << f + "=" + (v.isNull() ? QStringLiteral("NULL") : v.toString());
        }
        return out;
    }
};

// One row per value: "field=value", nulls as "field=NULL".
QStringList fieldsOf(const Dataset& ds, const QStringList& fields)
{
    QStringList out;
    for (const QString& f : fields)
        out << f + "=" + (ds.isNull(f) ? QStringLiteral("NULL") : ds.text(f));
    return out;
}

// Types value into the cell of the detail's current (or new) row and leaves
// its editor open, as a user who never pressed Enter.
void typeIntoOpenCell(KwrGrid* g, const QString& field, const QVariant& value)
{
    ClientGridModel* m = g->clientModel();
    Dataset* ds = g->dataset();
    const int row = ds->state() == Dataset::State::Insert ? ClientGridModel::kInsertRow : ds->recNo();
    const QModelIndex i = m->indexOfSourceRow(row, m->fieldIndex(field));
    ASSERT_TRUE(i.isValid()) << qPrintable(field);
    g->view()->setCurrentIndex(i);
    g->view()->edit(i);
    QWidget* e = g->view()->indexWidget(i);
    ASSERT_NE(e, nullptr) << qPrintable(field);
    const int type = value.metaType().id();
    if (auto* box = qobject_cast<QComboBox*>(e)) {
        const int at = box->findText(value.toString());
        ASSERT_GE(at, 0) << qPrintable(value.toString());
        box->setCurrentIndex(at);
    } else if (auto* wall = qobject_cast<DateTimeEdit*>(e)) {
        wall->setWallTime(value.toDateTime());
    } else if (auto* dt = qobject_cast<QDateTimeEdit*>(e)) {
        if (type == QMetaType::QDate)
            dt->setDate(value.toDate());
        else
            dt->setDateTime(value.toDateTime());
    } else {
        auto* line = qobject_cast<QLineEdit*>(e);
        if (!line)
            line = e->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr) << qPrintable(field);
        line->setText(type == QMetaType::QDateTime ? value.toDateTime().toString("dd.MM.yyyy HH:mm:ss")
                      : type == QMetaType::QDate   ? value.toDate().toString("dd.MM.yyyy")
                                                   : value.toString());
    }
    ASSERT_TRUE(g->view()->isEditing());
}

// Says each message in the program's own modal box and keeps its text; the
// box is answered Ok once it holds the focus, after the deletions its event
// loop runs meanwhile (no user answers before those).
class AnsweredBoxes : public MessageSink {
public:
    void show(Kind kind, const QString& text) override
    {
        texts << text;
        QElapsedTimer waited;
        waited.start();
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // a box is active at once: 10 s only guards against a hang
            const bool active = QApplication::activeWindow() == box;
            if (!active && waited.elapsed() < 10000)
                return;
            if (!active)
                ADD_FAILURE() << "the message box did not take the focus in 10 s";
            answer.stop();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            box->button(QMessageBox::Ok)->click();
        });
        answer.start();
        boxes_.show(kind, text);
    }
    bool ask(const QString& text) override
    {
        ADD_FAILURE() << "unexpected question: " << qPrintable(text);
        return false;
    }

    QStringList texts;

private:
    MessageBoxSink boxes_;
};

// Puts the row `c.row` of `c.master` (or the current row of its detail
// grid) in edit by a value set in code, and opens the cell `c.field` of that
// row with the keyboard's focus in its window.
template <class Cell>
void openEditedCell(const Cell& c, QModelIndex* cell, QPointer<QWidget>* editor)
{
    Dataset* ds = c.grid->dataset();
    ASSERT_TRUE(c.master->dataset()->locate(c.key, c.row));
    ASSERT_GT(ds->recordCount(), 0);
    ds->edit();
    ds->setValue(c.edited, c.value);
    ASSERT_EQ(ds->state(), Dataset::State::Edit);

    c.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(c.window));
    ClientGridModel* m = c.grid->clientModel();
    const QModelIndex i = *cell = m->indexOfSourceRow(ds->recNo(), m->fieldIndex(c.field));
    ASSERT_TRUE(i.isValid());
    c.grid->view()->setFocus();
    c.grid->view()->setCurrentIndex(i);
    c.grid->view()->scrollTo(i);
    c.grid->view()->edit(i);
    *editor = c.grid->view()->indexWidget(i);
    ASSERT_TRUE(*editor);
}

}  // namespace

// Each picker cell of the users grid: Cancel leaves the row as it was and
// not in edit; Ok copies the chosen row's fields into it, in edit until
// the user saves it.
TEST_F(UserPickersTest, EachPickerCellCopiesTheChosenRowOrNothing)
{
    addUser("ALEGERI");
    addOrder("CI-ALES");
    TfrmUtilizatori w;
    w.show();
    Dataset& d = *w.dsemitent;

    const struct {
        const char* column;
        const char* list;
        const char* key;
        QVariant value;
        QList<std::pair<QString, QString>> copied;  // user field, picker field
    } cells[] = {
        {"banca_eu_default", "dsEu_banca", "cont_banca", "RO66BACX0000001234567890",
         {{"banca_eu_default", "banca"}, {"cont_banca_eu_default", "cont_banca"}, {"moneda", "moneda"}}},
        {"casa", "dsCasa", "casa", "Casa depozit", {{"casa", "casa"}, {"moneda", "moneda"}}},
        {"lang", "dsLang", "lang", "DE", {{"lang", "lang"}}},
        {"eu_punct_lucru", "dsEu_punct_lucru", "eu_punct_lucru", "DEPOZIT1", {{"eu_punct_lucru", "eu_punct_lucru"}}},
        {"com_int", "dsCom_int", "com_int", "CI-ALES", {{"com_int", "com_int"}, {"loc", "loc"}}},
        {"loc", "dsLoc", "loc", "Producție", {{"loc", "loc"}}},
        {"nr_obiect", "dsObiect", "nr_obiect", "OB-1", {{"nr_obiect", "nr_obiect"}}},
        {"rol_win", "dsrol_win", "rol_win", "DEPOZIT", {{"rol_win", "rol_win"}}},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.column);
        ASSERT_TRUE(d.locate("emitent", "ALEGERI"));
        QStringList fields;
        for (const auto& [ours, theirs] : c.copied)
            fields << ours;
        const QStringList before = fieldsOf(d, fields);

        cancelPick();
        w.pickerButtonClick(w.cxGrid1, c.column);
        EXPECT_EQ(d.state(), Dataset::State::Browse);
        EXPECT_EQ(fieldsOf(d, fields), before);

        QStringList expected;
        test::whenPickerShows(c.list, [&](QDialog& p, Dataset& list) {
            ASSERT_TRUE(list.locate(c.key, c.value));
            for (const auto& [ours, theirs] : c.copied)
                expected << ours + "=" + (list.isNull(theirs) ? QStringLiteral("NULL") : list.text(theirs));
            p.accept();
        });
        w.pickerButtonClick(w.cxGrid1, c.column);
        EXPECT_EQ(d.state(), Dataset::State::Edit);
        EXPECT_EQ(fieldsOf(d, fields), expected);
        EXPECT_NE(expected, before) << "the chosen row should differ from the user's";
        // nothing is written until the user saves
        EXPECT_EQ(storedFields("ALEGERI", fields), before);
        d.post();
        EXPECT_EQ(storedFields("ALEGERI", fields), expected);
    }
}

// The cash desk's currency replaces the one the bank account set; an order
// sets the default location too; a value too long for the user's column is
// refused by the server with the row kept in edit and nothing written.
TEST_F(UserPickersTest, LaterPicksOverwriteAndBadValuesStayInEdit)
{
    addUser("MONEDE");
    addOrder("CI-FOARTE-LUNG-2025");
    TfrmUtilizatori w;
    w.show();
    Dataset& d = *w.dsemitent;
    ASSERT_TRUE(d.locate("emitent", "MONEDE"));

    pickRow("dsEu_banca", "cont_banca", "RO66BACX0000001234567890");
    w.pickerButtonClick(w.cxGrid1, "banca_eu_default");
    EXPECT_EQ(d.text("moneda"), "EUR");
    pickRow("dsCasa", "casa", "Casa sediu");
    w.pickerButtonClick(w.cxGrid1, "casa");
    EXPECT_EQ(d.text("moneda"), "Lei");
    EXPECT_EQ(d.text("banca_eu_default"), "Banca Transilvania");
    d.post();
    EXPECT_EQ(stored("MONEDE", "moneda").toString(), "Lei");

    // the order's key is longer than the user's column takes
    pickRow("dsCom_int", "com_int", "CI-FOARTE-LUNG-2025");
    w.pickerButtonClick(w.cxGrid1, "com_int");
    EXPECT_EQ(d.text("loc"), "Atelier 1");
    try {
        d.post();
        ADD_FAILURE() << "a 19-character order saved";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("character varying(12)")) << qPrintable(e.message());
        EXPECT_TRUE(e.message().contains("com_int")) << qPrintable(e.message());
    }
    EXPECT_EQ(d.state(), Dataset::State::Edit);
    EXPECT_TRUE(stored("MONEDE", "com_int").isNull());
    EXPECT_TRUE(stored("MONEDE", "loc").isNull());

    // closing now would drop the row: refused until it is saved or cancelled
    sink.texts.clear();
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(sink.texts, QStringList({"Apasati Commit sau RollBack.."}));
    EXPECT_TRUE(d.isOpen());
    d.cancel();
    EXPECT_TRUE(w.close());
}

// A forbidden account picked for a user with none begins that user's row;
// picking on an existing row replaces its account; a new user not saved
// yet gets none; an edited forbidden row keeps the window open.
TEST_F(UserPickersTest, ForbiddenAccountsArePickedForTheUserShown)
{
    addUser("FARACONT");
    TfrmUtilizatori w;
    w.show();
    Dataset& d = *w.dsemitent;
    Dataset& f = *w.dsemitent_eu_banca_interzis;
    ASSERT_TRUE(d.locate("emitent", "FARACONT"));
    ASSERT_TRUE(f.isEmpty());

    cancelPick();
    w.pickerButtonClick(w.gridInterzis, "banca");
    EXPECT_EQ(f.state(), Dataset::State::Browse);
    EXPECT_TRUE(f.isEmpty());

    pickRow("dsEu_banca", "cont_banca", "RO09BCYP0000001234567890");
    w.pickerButtonClick(w.gridInterzis, "banca");
    EXPECT_EQ(f.state(), Dataset::State::Insert);
    EXPECT_EQ(fieldsOf(f, {"emitent", "banca", "cont_banca"}),
              QStringList({"emitent=FARACONT", "banca=BCR", "cont_banca=RO09BCYP0000001234567890"}));
    sink.texts.clear();
    EXPECT_FALSE(w.close());
    EXPECT_EQ(sink.texts, QStringList({"Apasati Commit sau RollBack.."}));
    f.post();

    pickRow("dsEu_banca", "cont_banca", "RO49AAAA1B31007593840000");
    w.pickerButtonClick(w.gridInterzis, "cont_banca");
    EXPECT_EQ(f.state(), Dataset::State::Edit);
    f.post();
    QSqlQuery q = check->exec("select banca || '/' || cont_banca from emitent_eu_banca_interzis where emitent = 'FARACONT'");
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString();
    EXPECT_EQ(rows, QStringList({"Banca Transilvania/RO49AAAA1B31007593840000"}));

    // a user being added, or whose code is being changed, has no stored
    // code to forbid an account to yet: the picker does not open
    const struct {
        const char* what;
        std::function<void()> begin;
    } unstored[] = {{"added", [&] { d.append(); }},
                    {"renamed", [&] {
                         d.edit();
                         d.setValue("emitent", "FARACONT2");
                     }}};
    QStringList opened;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, qApp, [&] {
        if (auto* picker = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened << picker->objectName();
            picker->reject();
        }
    });
    watch.start();
    for (const auto& u : unstored) {
        u.begin();
        sink.texts.clear();
        w.cxGrid1->setFocus();
        guarded([&] { w.pickerButtonClick(w.gridInterzis, "banca"); });
        EXPECT_EQ(opened, QStringList()) << u.what;
        ASSERT_EQ(sink.texts.size(), 1) << u.what;
        EXPECT_TRUE(sink.texts[0].contains("utilizatorul")) << u.what << ": " << qPrintable(sink.texts[0]);
        EXPECT_EQ(f.state(), Dataset::State::Browse) << u.what;
        d.cancel();
    }
    EXPECT_TRUE(w.close());
}

// Every master-detail window: the details follow the master row the grid
// shows. A filter that hides it (or a partner window opened with no
// partner) empties them and refuses a new detail row with a message,
// writing nothing; with the row shown again its details come back.
TEST_F(UserPickersTest, DetailsFollowTheMasterRowShown)
{
    TfrmUtilizatori users;
    users.show();
    masterdata::MasterWindow* points = nullptr;
    KwrGrid* periods = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWorkPoints(points, periods));
    auto turnover = [](const QVariant& partner) {
        masterdata::openPartnerDetail("TfrmPartenerCifraAfaceri", partner);
        return qobject_cast<masterdata::MasterWindow*>(WindowRegistry::instance().window("TfrmPartenerCifraAfaceri"));
    };
    const QString alfa = QString::fromUtf8("Alfa Distribuție SRL");
    auto filterMaster = [](KwrGrid* grid, const char* field) {
        return [grid, field](const QString& text) { grid->setFilterRowText(field, text); };
    };
    auto locate = [](KwrGrid* grid, const char* field, QString key) {
        return [grid, field, key] { ASSERT_TRUE(grid->dataset()->locate(field, key)); };
    };

    const struct {
        const char* name;
        std::function<void()> choose;              // the master row
        std::function<void(const QString&)> hide;  // "zzz" hides it, "" shows it again
        std::function<KwrGrid*()> detail;
        QString count;  // the detail rows stored for the master row
    } cases[] = {
        {"users: Aplicatii", locate(users.cxGrid1, "emitent", "ANA"), filterMaster(users.cxGrid1, "emitent"),
         [&] { return users.gridDreptOp; }, "select count(*) from drept_op where operator = 'ANA'"},
        {"users: forbidden accounts", locate(users.cxGrid1, "emitent", "ANA"), filterMaster(users.cxGrid1, "emitent"),
         [&] { return users.gridInterzis; }, "select count(*) from emitent_eu_banca_interzis where emitent = 'ANA'"},
        {"work points: periods", locate(points->cxGrid1, "eu_punct_lucru", "SEDIU"),
         filterMaster(points->cxGrid1, "eu_punct_lucru"), [&] { return periods; },
         "select count(*) from eu_punct_lucru_perioade_covid where eu_punct_lucru = 'SEDIU'"},
        {"partner: turnover", [] {}, [&](const QString& text) { turnover(text.isEmpty() ? QVariant(alfa) : QVariant()); },
         [&] { return turnover(alfa)->cxGrid1; },
         QString("select count(*) from partener_cifra_afaceri where partener = '%1'").arg(alfa)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.choose();
        KwrGrid* detail = c.detail();
        Dataset* ds = detail->dataset();
        const int stored = check->scalar(c.count).toInt();
        ASSERT_GT(stored, 0);
        EXPECT_EQ(ds->recordCount(), stored);

        c.hide("zzz");
        EXPECT_TRUE(ds->isEmpty());
        sink.texts.clear();
        detail->navigate(KwrGrid::NavButton::Insert);
        EXPECT_EQ(sink.texts.size(), 1);
        EXPECT_FALSE(ds->isEditing());
        EXPECT_THROW(ds->append(), Error);
        EXPECT_FALSE(ds->isEditing());
        EXPECT_EQ(check->scalar(c.count).toInt(), stored);

        c.hide("");
        c.choose();
        EXPECT_EQ(ds->recordCount(), stored);
    }
    // with no user shown, no rights are granted or copied onto a hidden one
    users.cxGrid1->setFilterRowText("emitent", "zzz");
    EXPECT_THROW(users.users->grantAllApplications(), Error);
    EXPECT_THROW(users.users->copyRightsFrom("KWR"), Error);
    EXPECT_EQ(check->scalar("select count(*) from drept_op where operator = 'ANA'").toInt(), 2);
    users.cxGrid1->setFilterRowText("emitent", "");
    turnover(alfa)->close();
    points->close();
    EXPECT_TRUE(users.close());
}

// A master row stored new, or one deleted, makes another row current: the
// details then belong to that row, not to the one current before. A new
// master row takes detail rows only once it is stored.
TEST_F(UserPickersTest, DetailsFollowAMasterRowStoredOrDeleted)
{
    check->exec("insert into emitent (emitent, operator_parola, da_nu_modif_data_livrare, da_nu_stoc_scad_anul) "
                "values ('ZED', 'x', false, false)");
    TfrmUtilizatori users;
    users.show();
    masterdata::MasterWindow* points = nullptr;
    KwrGrid* periods = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWorkPoints(points, periods));

    const struct {
        const char* name;
        Dataset* master;
        const char* key;
        QString stored;  // a master row with details, current before the new one
        Dataset* detail;
        const char* count;  // the detail rows of the master row :m
        std::function<void(Dataset&)> fill;  // a new master row's values
    } cases[] = {
        {"users", users.cxGrid1->dataset(), "emitent", "ANA", users.gridDreptOp->dataset(),
         "select count(*) from drept_op where operator = :m",
         [](Dataset& d) {
             d.setValue("emitent", "NOUL");
             d.setValue("da_nu_modif_data_livrare", false);
             d.setValue("da_nu_stoc_scad_anul", false);
         }},
        {"work points", points->cxGrid1->dataset(), "eu_punct_lucru", "SEDIU", periods->dataset(),
         "select count(*) from eu_punct_lucru_perioade_covid where eu_punct_lucru = :m",
         [](Dataset& d) { d.setValue("eu_punct_lucru", "NOUL"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto count = [&](const QVariant& m) { return check->scalar(c.count, {{"m", m}}).toInt(); };
        ASSERT_TRUE(c.master->locate(c.key, c.stored));
        ASSERT_GT(c.detail->recordCount(), 0);
        c.master->append();
        c.fill(*c.master);
        // no detail row for a master row not stored yet
        EXPECT_THROW(c.detail->append(), Error);
        EXPECT_FALSE(c.detail->isEditing());
        c.master->post();
        EXPECT_EQ(c.master->text(c.key), "NOUL");
        EXPECT_EQ(c.detail->recordCount(), 0);
        // deleted: the details are those of the row current after it
        c.master->remove();
        const QVariant now = c.master->value(c.key);
        EXPECT_NE(now.toString(), "NOUL");
        EXPECT_EQ(c.detail->recordCount(), count(now));
    }
    // a user with no rights deleted: the next user's rights are shown
    Dataset* master = users.cxGrid1->dataset();
    ASSERT_TRUE(master->locate("emitent", "ZED"));
    EXPECT_EQ(users.gridDreptOp->dataset()->recordCount(), 0);
    master->remove();
    EXPECT_EQ(users.gridDreptOp->dataset()->recordCount(),
              check->scalar("select count(*) from drept_op where operator = :m", {{"m", master->value("emitent")}})
                  .toInt());
    points->close();
    EXPECT_TRUE(users.close());
}

// "-" on a master row whose detail row is begun, typed and not posted, is
// refused at once, before any question, with nothing deleted or cancelled;
// an untouched new detail row lets the question come as usual.
TEST_F(UserPickersTest, ADeleteThatWillBeRefusedIsRefusedBeforeTheQuestion)
{
    TfrmUtilizatori users;
    users.show();
    masterdata::MasterWindow* points = nullptr;
    KwrGrid* periods = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWorkPoints(points, periods));

    const struct {
        const char* name;
        KwrGrid* master;
        const char* key;
        QString row;
        const char* table;
        KwrGrid* detail;
        std::function<void(Dataset&)> begin;  // the detail row begun
        const char* said;
    } cases[] = {
        {"work points, a period's end changed", points->cxGrid1, "eu_punct_lucru", "SEDIU", "eu_punct_lucru",
         periods,
         [](Dataset& d) {
             d.edit();
             d.setValue("data_sf_covid", QDate(2026, 2, 28));
         },
         "Salvati sau anulati intai randul inceput."},
        {"users, a right changed", users.cxGrid1, "emitent", "ANA", "emitent", users.gridDreptOp,
         [](Dataset& d) {
             d.edit();
             d.setValue("da_nu_scriere", !d.value("da_nu_scriere").toBool());
         },
         "Salvati sau anulati intai randul inceput in \"Aplicatii\"."},
        {"work points, a new period untouched", points->cxGrid1, "eu_punct_lucru", "SEDIU", "eu_punct_lucru",
         periods, [](Dataset& d) { d.append(); }, "Stergeti inregistrarea?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dataset* master = c.master->dataset();
        Dataset* detail = c.detail->dataset();
        ASSERT_TRUE(master->locate(c.key, c.row));
        ASSERT_GT(detail->recordCount(), 0);
        c.begin(*detail);
        ASSERT_TRUE(detail->isEditing());
        sink.texts.clear();
        sink.answer = false;  // a question, if one comes, is answered No
        c.master->navigate(KwrGrid::NavButton::Delete);
        sink.answer = true;
        EXPECT_EQ(sink.texts, QStringList({c.said}));
        EXPECT_TRUE(detail->isEditing());
        EXPECT_EQ(master->text(c.key), c.row);
        EXPECT_EQ(check->scalar(QString("select count(*) from %1 where %2 = :k").arg(c.table, c.key), {{"k", c.row}})
                      .toInt(),
                  1);
        detail->cancel();
    }
    points->close();
    EXPECT_TRUE(users.close());
}

// Scrolled to a column on the right, a cell typed into (or picked: the
// value lands in the row the same way), then "✓" or "✗": the grid keeps the
// current column and where it was scrolled.
TEST_F(UserPickersTest, PostAndCancelKeepTheColumnAndTheScroll)
{
    TfrmUtilizatori users;
    users.resize(500, 700);
    users.show();
    masterdata::MasterWindow* points = nullptr;
    KwrGrid* periods = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWorkPoints(points, periods));
    points->resize(400, 600);

    const struct {
        const char* name;
        KwrGrid* master;
        const char* key;
        QString row;
        KwrGrid* grid;  // scrolled and edited: the master's or a detail's
        const char* field;
        QVariant typed;
        const char* written;  // counts the rows holding the typed value
    } grids[] = {
        {"users", users.cxGrid1, "emitent", "ANA", users.cxGrid1, "ci_nume", "Loc",
         "select count(*) from emitent where ci_nume = 'Loc'"},
        {"work points", points->cxGrid1, "eu_punct_lucru", "SEDIU", points->cxGrid1, "bloc", "B9",
         "select count(*) from eu_punct_lucru where bloc = 'B9'"},
        {"work point periods", points->cxGrid1, "eu_punct_lucru", "SEDIU", periods, "data_sf_covid",
         QDate(2031, 5, 6), "select count(*) from eu_punct_lucru_perioade_covid where data_sf_covid = '2031-05-06'"},
    };
    for (const auto& g : grids)
        for (const auto b : {KwrGrid::NavButton::Post, KwrGrid::NavButton::Cancel}) {
            const bool post = b == KwrGrid::NavButton::Post;
            SCOPED_TRACE(std::string(g.name) + (post ? ", Post" : ", Cancel"));
            ASSERT_TRUE(g.master->dataset()->locate(g.key, g.row));
            QTreeView* v = g.grid->view();
            ClientGridModel* m = g.grid->clientModel();
            Dataset* ds = g.grid->dataset();
            ASSERT_GT(ds->recordCount(), 0);
            const QModelIndex row = m->indexOfSourceRow(ds->recNo());
            const QString last = g.grid->visibleColumns().last();
            v->setCurrentIndex(row.siblingAtColumn(m->fieldIndex(last)));
            v->scrollTo(v->currentIndex());
            const int scrolled = v->horizontalScrollBar()->value();
            ASSERT_GT(scrolled, 0);
            const QVariant was = ds->value(g.field);
            ASSERT_TRUE(m->setData(row.siblingAtColumn(m->fieldIndex(g.field)), g.typed));
            ASSERT_TRUE(ds->isEditing());

            g.grid->navigate(b);
            EXPECT_TRUE(sink.texts.isEmpty()) << qPrintable(sink.texts.join('\n'));
            EXPECT_FALSE(ds->isEditing());
            EXPECT_EQ(check->scalar(g.written).toInt(), post ? 1 : 0);
            EXPECT_EQ(m->fieldNames().value(v->currentIndex().column()), last);
            EXPECT_EQ(v->horizontalScrollBar()->value(), scrolled);
            if (post) {
                ds->edit();
                ds->setValue(g.field, was);
                ds->post();
            }
            sink.texts.clear();
        }
    points->close();
    EXPECT_TRUE(users.close());
}

// A detail row being typed is stored before the details follow another
// master row, whether another row is chosen, the navigator moves or a filter
// would hide the one shown; what sits in the cell's open editor (a "..."
// cell, a list, a date) is taken into the row first. A refusal keeps the
// detail row in edit with the server's text, and the master row and filter
// as they were; a new row nothing was typed into is dropped, whatever cells
// were opened in it. The same before a new master row begins (whose details
// are then empty and take no rows until it is stored) and before a master
// row is deleted (a typed detail row refuses it, naming its grid). The same
// for every editable detail grid.
TEST_F(UserPickersTest, APendingDetailRowIsStoredBeforeTheMasterRowChanges)
{
    check->exec("update config_kwr set da_nu_vantor = true");
    check->exec("insert into vantor_esuat (emitent, data_login_esuat) values ('ANA', '2024-05-06 07:08:00')");
    TfrmUtilizatori users;
    users.show();
    check->exec("update config_kwr set da_nu_vantor = false");
    masterdata::MasterWindow* points = nullptr;
    KwrGrid* periods = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWorkPoints(points, periods));

    using Values = QList<std::pair<const char*, QVariant>>;
    const auto newUser = [](Dataset& d) {
        d.setValue("emitent", "NOUL");
        d.setValue("operator_parola", "x");
        d.setValue("da_nu_modif_data_livrare", false);
        d.setValue("da_nu_stoc_scad_anul", false);
    };
    const auto newPoint = [](Dataset& d) { d.setValue("eu_punct_lucru", "NOUL"); };
    const struct {
        const char* name;  // the detail grid's caption
        KwrGrid* master;
        const char* key;
        QString shown, other;  // the master row the details belong to, and another one
        KwrGrid::NavButton toward;  // the navigator's button away from the shown row
        const char* masterTable;
        std::function<void(Dataset&)> fill;  // a new master row "NOUL"
        KwrGrid* detail;
        const char* table;     // the detail table and its column of the master row
        const char* link;
        Values refused, accepted;  // the last one may be left in an open cell
        const char* refusal;   // part of the server's text
        const char* undo;      // removes the accepted row
    } grids[] = {
        {"Aplicatii", users.cxGrid1, "emitent", "ANA", "KWR", KwrGrid::NavButton::Next, "emitent", newUser,
         users.gridDreptOp, "drept_op", "operator", {{"da_nu_scriere", false}, {"aplicatie", "System"}},
         {{"da_nu_scriere", true}, {"aplicatie", "Gestiune"}},
         "already exists", "delete from drept_op where aplicatie = 'Gestiune'"},
        {"ConturiBancareInterzise", users.cxGrid1, "emitent", "ANA", "KWR", KwrGrid::NavButton::Next, "emitent",
         newUser, users.gridInterzis, "emitent_eu_banca_interzis", "emitent", {{"banca", "Banca Z"}},
         {{"cont_banca", "RO00ZZZZ"}, {"banca", "Banca Z"}}, "cont_banca",
         "delete from emitent_eu_banca_interzis where banca = 'Banca Z'"},
        {"Login-uri esuate", users.cxGrid1, "emitent", "ANA", "KWR", KwrGrid::NavButton::Next, "emitent", newUser,
         users.gridEsuat, "vantor_esuat", "emitent",
         {{"data_login_esuat", QDateTime(QDate(2024, 5, 6), QTime(7, 8))}},
         {{"data_blocare", QDateTime(QDate(2024, 5, 7), QTime(8, 0))}}, "already exists",
         "delete from vantor_esuat where data_blocare is not null"},
        {"periods", points->cxGrid1, "eu_punct_lucru", "SEDIU", "DEPOZIT1", KwrGrid::NavButton::Prior,
         "eu_punct_lucru", newPoint, periods, "eu_punct_lucru_perioade_covid", "eu_punct_lucru",
         {{"data_sf_covid", QDate(2021, 3, 1)}}, {{"data_incep_covid", QDate(2021, 3, 1)}}, "data_incep_covid",
         "delete from eu_punct_lucru_perioade_covid where data_incep_covid = '2021-03-01'"},
    };
    auto rowOf = [](KwrGrid* g, const char* key, const QString& value) {
        for (int r = 0; r < g->dataset()->recordCount(); ++r)
            if (g->dataset()->value(r, g->dataset()->fieldIndex(key)).toString() == value)
                return g->clientModel()->indexOfSourceRow(r);
        return QModelIndex();
    };
    auto choose = [&](KwrGrid* g, const char* key, const QString& value) {
        const QModelIndex i = rowOf(g, key, value);
        ASSERT_TRUE(i.isValid()) << qPrintable(value);
        g->view()->setCurrentIndex(i);
    };
    // Values into the detail's row; with inCell the last one is typed into
    // its cell's editor and left there, never taken by Enter.
    auto enter = [](KwrGrid* g, const Values& values, bool inCell) {
        Dataset* ds = g->dataset();
        for (int v = 0; v < values.size() - (inCell ? 1 : 0); ++v)
            ds->setValue(values[v].first, values[v].second);
        if (inCell)
            typeIntoOpenCell(g, values.last().first, values.last().second);
    };
    enum class Move { Chosen, Navigator, Filter };
    const struct {
        const char* name;
        Move how;
    } moves[] = {{"another row chosen", Move::Chosen}, {"navigator", Move::Navigator}, {"filter hides it", Move::Filter}};

    for (const auto& g : grids) {
        Dataset* master = g.master->dataset();
        Dataset* ds = g.detail->dataset();
        auto count = [&](const QString& row) {
            return check->scalar(QString("select count(*) from %1 where %2 = :m").arg(g.table, g.link), {{"m", row}})
                .toInt();
        };
        auto start = [&] {
            g.master->setFilterRowText(g.key, "");
            choose(g.master, g.key, g.shown);
            ASSERT_EQ(master->text(g.key), g.shown);
        };
        auto move = [&](Move how) {
            if (how == Move::Filter)
                g.master->setFilterRowText(g.key, "zzz");
            else if (how == Move::Navigator)
                g.master->navigate(g.toward);
            else
                choose(g.master, g.key, g.other);
        };
        for (const auto& m : moves)
            for (const bool inCell : {false, true})
                for (const bool refused : {true, false}) {
                    SCOPED_TRACE(QString("%1, %2, %3%4")
                                     .arg(g.name, m.name, refused ? "refused" : "accepted", inCell ? ", open cell" : "")
                                     .toStdString());
                    ASSERT_NO_FATAL_FAILURE(start());
                    const int before = count(g.shown);
                    ASSERT_EQ(ds->recordCount(), before);
                    ds->append();
                    const Values& values = refused ? g.refused : g.accepted;
                    ASSERT_NO_FATAL_FAILURE(enter(g.detail, values, inCell));
                    sink.texts.clear();
                    move(m.how);
                    EXPECT_FALSE(g.detail->view()->isEditing());

                    if (refused) {
                        EXPECT_EQ(sink.texts.size(), 1);
                        EXPECT_TRUE(sink.texts.value(0).contains(g.refusal)) << qPrintable(sink.texts.join('\n'));
                        EXPECT_EQ(ds->state(), Dataset::State::Insert);
                        // the open cell's value was taken into the row
                        // (a date and time as its wall clock reads, whatever zone the value carries)
                        auto shown = [](const QVariant& v) {
                            return v.metaType().id() == QMetaType::QDateTime
                                ? v.toDateTime().toString("dd.MM.yyyy HH:mm:ss")
                                : v.toString();
                        };
                        EXPECT_EQ(shown(ds->value(values.last().first)), shown(values.last().second));
                        EXPECT_EQ(master->text(g.key), g.shown);
                        for (const auto& c : g.master->conditions())
                            EXPECT_NE(c.value.toString(), "zzz%");
                        EXPECT_EQ(g.master->filterRowText(g.key), "");
                        EXPECT_TRUE(g.master->clientModel()->indexOfSourceRow(master->recNo()).isValid());
                        EXPECT_EQ(count(g.shown), before);
                        ds->cancel();
                        continue;
                    }
                    EXPECT_TRUE(sink.texts.isEmpty()) << qPrintable(sink.texts.join('\n'));
                    EXPECT_FALSE(ds->isEditing());
                    EXPECT_EQ(count(g.shown), before + 1);
                    // the details now follow the row shown: another one, or none
                    if (m.how != Move::Filter) {
                        EXPECT_NE(master->text(g.key), g.shown);
                    }
                    EXPECT_EQ(ds->recordCount(), m.how == Move::Filter ? 0 : count(master->text(g.key)));
                    check->exec(g.undo);
                }

        // a new row nothing was typed into is dropped, unstored and without
        // a word, whatever cells were opened in it
        for (const auto& m : moves) {
            SCOPED_TRACE(QString("%1, %2, untouched").arg(g.name, m.name).toStdString());
            ASSERT_NO_FATAL_FAILURE(start());
            const int before = count(g.shown);
            g.detail->navigate(KwrGrid::NavButton::Insert);
            ASSERT_EQ(ds->state(), Dataset::State::Insert);
            ClientGridModel* dm = g.detail->clientModel();
            // the last one opened, the first cell, stays open
            QStringList cells = g.detail->visibleColumns();
            std::reverse(cells.begin(), cells.end());
            for (const QString& f : cells) {
                const QModelIndex i = dm->indexOfSourceRow(ClientGridModel::kInsertRow, dm->fieldIndex(f));
                g.detail->view()->setCurrentIndex(i);
                g.detail->view()->edit(i);
            }
            EXPECT_TRUE(g.detail->view()->isEditing());
            EXPECT_TRUE(ds->isUntouchedNewRow());
            sink.texts.clear();
            move(m.how);
            if (m.how != Move::Filter) {
                EXPECT_NE(master->text(g.key), g.shown);
            }
            EXPECT_FALSE(ds->isEditing());
            EXPECT_TRUE(sink.texts.isEmpty()) << qPrintable(sink.texts.join('\n'));
            EXPECT_EQ(count(g.shown), before);
        }

        // before a new master row begins: a refusal stops it
        SCOPED_TRACE(g.name);
        ASSERT_NO_FATAL_FAILURE(start());
        const int before = count(g.shown);
        ds->append();
        ASSERT_NO_FATAL_FAILURE(enter(g.detail, g.refused, true));
        sink.texts.clear();
        g.master->navigate(KwrGrid::NavButton::Insert);
        EXPECT_EQ(sink.texts.size(), 1);
        EXPECT_TRUE(sink.texts.value(0).contains(g.refusal)) << qPrintable(sink.texts.join('\n'));
        EXPECT_EQ(master->state(), Dataset::State::Browse);
        EXPECT_EQ(master->text(g.key), g.shown);
        EXPECT_EQ(ds->state(), Dataset::State::Insert);
        ds->cancel();
        // a typed row is stored; the new master row lists no details and takes none
        ds->append();
        ASSERT_NO_FATAL_FAILURE(enter(g.detail, g.accepted, true));
        sink.texts.clear();
        g.master->navigate(KwrGrid::NavButton::Insert);
        EXPECT_TRUE(sink.texts.isEmpty()) << qPrintable(sink.texts.join('\n'));
        EXPECT_EQ(master->state(), Dataset::State::Insert);
        EXPECT_FALSE(ds->isEditing());
        EXPECT_EQ(count(g.shown), before + 1);
        EXPECT_EQ(ds->recordCount(), 0);
        g.detail->navigate(KwrGrid::NavButton::Insert);
        EXPECT_EQ(sink.texts.size(), 1);
        EXPECT_FALSE(ds->isEditing());
        // cancelled: the details of the row current again
        g.master->navigate(KwrGrid::NavButton::Cancel);
        EXPECT_EQ(master->text(g.key), g.shown);
        EXPECT_EQ(ds->recordCount(), before + 1);
        check->exec(g.undo);
        ds->refresh();
        // an untouched row is dropped; the new master row stored lists its own, none
        g.detail->navigate(KwrGrid::NavButton::Insert);
        ASSERT_EQ(ds->state(), Dataset::State::Insert);
        g.master->navigate(KwrGrid::NavButton::Insert);
        ASSERT_EQ(master->state(), Dataset::State::Insert);
        EXPECT_FALSE(ds->isEditing());
        EXPECT_EQ(count(g.shown), before);
        g.fill(*master);
        sink.texts.clear();
        g.master->navigate(KwrGrid::NavButton::Post);
        ASSERT_EQ(master->text(g.key), "NOUL") << qPrintable(sink.texts.join('\n'));
        EXPECT_EQ(ds->recordCount(), 0);
        ds->append();
        EXPECT_EQ(ds->text(g.link), "NOUL");

        // before a master row is deleted: an untouched row is dropped
        auto masterRows = [&] {
            return check->scalar(QString("select count(*) from %1 where %2 = 'NOUL'").arg(g.masterTable, g.key)).toInt();
        };
        sink.texts.clear();
        g.master->navigate(KwrGrid::NavButton::Delete);
        EXPECT_EQ(masterRows(), 0) << qPrintable(sink.texts.join('\n'));
        EXPECT_FALSE(ds->isEditing());
        EXPECT_EQ(count("NOUL"), 0);
        // a typed one refuses the delete, naming its grid; the master row stays
        g.master->navigate(KwrGrid::NavButton::Insert);
        g.fill(*master);
        g.master->navigate(KwrGrid::NavButton::Post);
        ASSERT_EQ(master->text(g.key), "NOUL");
        ds->append();
        ASSERT_NO_FATAL_FAILURE(enter(g.detail, g.accepted, true));
        sink.texts.clear();
        g.master->navigate(KwrGrid::NavButton::Delete);
        ASSERT_FALSE(sink.texts.isEmpty());
        // in the words the window shows over the grid, or none
        const QString said = g.detail == periods
                                 ? QString("Salvati sau anulati intai randul inceput.")
                                 : QString("Salvati sau anulati intai randul inceput in \"%1\".").arg(g.name);
        EXPECT_EQ(sink.texts.last(), said);
        EXPECT_EQ(masterRows(), 1);
        EXPECT_EQ(master->text(g.key), "NOUL");
        EXPECT_EQ(ds->state(), Dataset::State::Insert);
        EXPECT_EQ(count("NOUL"), 0);
        ds->cancel();
        master->remove();
        EXPECT_EQ(masterRows(), 0);
    }
    points->close();
    EXPECT_TRUE(users.close());
}

// A date or a number refused on its way out of an open cell stops what
// asked for it: the navigator's Post, the window's close, a move of the
// master row. The row stays in edit with nothing written, the cell's editor
// stays open on the value the row keeps, and the refusal is said once.
TEST_F(UserPickersTest, ARefusedValueInAnOpenCellStopsWhatAskedForIt)
{
    TfrmUtilizatori users;
    users.show();
    masterdata::MasterWindow* points = nullptr;
    KwrGrid* periods = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWorkPoints(points, periods));

    const struct {
        const char* name;
        QWidget* window;
        KwrGrid* master;
        const char* key;
        QString row;
        KwrGrid::NavButton toward;  // the navigator's button to another master row
        KwrGrid* grid;              // holds the open cell: the master's or a detail's
        const char* field;
        const char* typed;
        const char* edited;  // set first, so the row is in edit
        QVariant value;
        const char* written;  // counts the rows holding the edited value
    } cells[] = {
        {"number", &users, users.cxGrid1, "emitent", "ANA", KwrGrid::NavButton::Next, users.cxGrid1,
         "proc_comisionar", "1.2.3", "ci_nume", "Refuz", "select count(*) from emitent where ci_nume = 'Refuz'"},
        {"date", &users, users.cxGrid1, "emitent", "ANA", KwrGrid::NavButton::Next, users.cxGrid1, "ci_data_elib",
         "31.02.2026", "ci_nume", "Refuz", "select count(*) from emitent where ci_nume = 'Refuz'"},
        {"detail date", points, points->cxGrid1, "eu_punct_lucru", "SEDIU", KwrGrid::NavButton::Prior, periods,
         "data_incep_covid", "31.02.2021", "data_sf_covid", QDate(2030, 1, 1),
         "select count(*) from eu_punct_lucru_perioade_covid where data_sf_covid = '2030-01-01'"},
    };
    enum class Action { Post, Close, MasterMove };
    const std::pair<Action, const char*> actions[] = {
        {Action::Post, "Post"}, {Action::Close, "close"}, {Action::MasterMove, "master row moved"}};
    for (const auto& c : cells)
        for (const auto& [action, actionName] : actions) {
            SCOPED_TRACE(QString("%1, %2").arg(c.name, actionName).toStdString());
            if (!c.window->isVisible())
                c.window->show();  // closed by the click, the old way
            QModelIndex i;
            QPointer<QWidget> editor;
            ASSERT_NO_FATAL_FAILURE(openEditedCell(c, &i, &editor));
            Dataset* master = c.master->dataset();
            Dataset* ds = c.grid->dataset();
            auto* date = qobject_cast<DateEdit*>(editor);
            auto* line = qobject_cast<QLineEdit*>(editor);
            ASSERT_TRUE(date || line);
            const QString opened = date ? date->date().toString(Qt::ISODate) : line->text();
            if (date) {
                QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(date, c.typed);
            } else {
                line->setText(c.typed);
            }
            sink.texts.clear();
            if (action == Action::Post)
                c.grid->navigate(KwrGrid::NavButton::Post);
            else if (action == Action::Close)
                EXPECT_FALSE(c.window->close());
            else
                c.master->navigate(c.toward);

            EXPECT_EQ(sink.texts.size(), 1) << qPrintable(sink.texts.join('\n'));
            EXPECT_EQ(ds->state(), Dataset::State::Edit);
            EXPECT_EQ(check->scalar(c.written).toInt(), 0);
            EXPECT_TRUE(c.grid->view()->isEditing());
            EXPECT_EQ(c.grid->view()->indexWidget(i), editor.data());
            EXPECT_EQ(date ? date->date().toString(Qt::ISODate) : line->text(), opened);
            EXPECT_TRUE(c.window->isVisible());
            EXPECT_EQ(master->text(c.key), c.row);

            c.grid->view()->commitOpenEditor(false);
            ds->cancel();
        }
    points->close();
    EXPECT_TRUE(users.close());
}

// A new row nothing was typed into, the periods' of a work point or a list's
// own, is dropped as the window closes, as its "Ok" is clicked, or as a
// button that posts first is clicked, as on a move: no word, nothing stored,
// the window closed (or the button's work done). A typed one is still stored.
TEST_F(UserPickersTest, AnUntouchedNewRowIsDroppedOnTheWayOut)
{
    masterdata::MasterWindow* points = nullptr;
    KwrGrid* periods = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWorkPoints(points, periods));
    points->close();
    auto* turnover = qobject_cast<masterdata::MasterWindow*>(WindowRegistry::instance().show("TfrmEuCifraAfaceri"));
    ASSERT_NE(turnover, nullptr);
    turnover->close();
    auto* currencies = qobject_cast<masterdata::MasterWindow*>(WindowRegistry::instance().show("TfrmMoneda"));
    ASSERT_NE(currencies, nullptr);
    auto* rates = currencies->findChild<QPushButton*>("cxButton2");  // "Curs": shows the current one's rates
    ASSERT_NE(rates, nullptr);
    currencies->close();

    const struct {
        const char* name;
        masterdata::MasterWindow* window;
        KwrGrid* grid;
        const char* table;
        bool closes;              // no close guard: closes, pending rows stored
        QAbstractButton* poster;  // acts once the pending row is stored
    } grids[] = {{"periods", points, periods, "eu_punct_lucru_perioade_covid", true, nullptr},
                 {"turnover", turnover, turnover->cxGrid1, "eu_cifra_afaceri", true, nullptr},
                 {"currencies", currencies, currencies->cxGrid1, "moneda", false, rates}};
    enum class Way { Close, Ok, Button };
    const std::pair<Way, const char*> ways[] = {
        {Way::Close, "close"}, {Way::Ok, "a click on Ok"}, {Way::Button, "a click on a button that posts first"}};
    for (const auto& g : grids)
        for (const auto& [way, wayName] : ways) {
            if ((way == Way::Button && !g.poster) || (way != Way::Button && !g.closes)
                || (way == Way::Ok && !g.window->okButton))
                continue;
            SCOPED_TRACE(QString("%1, %2").arg(g.name, wayName).toStdString());
            g.window->show();
            g.window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(g.window));
            if (g.window == points) {
                ASSERT_TRUE(points->dataset()->locate("eu_punct_lucru", "SEDIU"));
            }
            const int before = check->scalar(QString("select count(*) from %1").arg(g.table)).toInt();
            g.grid->navigate(KwrGrid::NavButton::Insert);
            Dataset* ds = g.grid->dataset();
            ASSERT_EQ(ds->state(), Dataset::State::Insert);
            ASSERT_TRUE(ds->isUntouchedNewRow());
            sink.texts.clear();
            if (way == Way::Close)
                EXPECT_TRUE(g.window->close());
            else
                QTest::mouseClick(way == Way::Ok ? g.window->okButton : g.poster, Qt::LeftButton);
            EXPECT_TRUE(sink.texts.isEmpty()) << qPrintable(sink.texts.join('\n'));
            EXPECT_EQ(g.window->isVisible(), way == Way::Button);
            EXPECT_FALSE(ds->isEditing());
            EXPECT_EQ(check->scalar(QString("select count(*) from %1").arg(g.table)).toInt(), before);
            if (way == Way::Button) {
                QWidget* shown = WindowRegistry::instance().existing("TfrmCurs");
                EXPECT_TRUE(shown && shown->isVisible());
                if (shown)
                    shown->close();
            }
            if (ds->isEditing())
                ds->cancel();
            g.window->close();
        }
    // a period typed is stored by the close
    points->show();
    ASSERT_TRUE(points->dataset()->locate("eu_punct_lucru", "SEDIU"));
    periods->navigate(KwrGrid::NavButton::Insert);
    periods->dataset()->setValue("data_incep_covid", QDate(2031, 1, 1));
    sink.texts.clear();
    EXPECT_TRUE(points->close()) << qPrintable(sink.texts.join('\n'));
    EXPECT_EQ(check->scalar("select count(*) from eu_punct_lucru_perioade_covid where data_incep_covid = '2031-01-01'")
                  .toInt(),
              1);
    check->exec("delete from eu_punct_lucru_perioade_covid where data_incep_covid = '2031-01-01'");
}

// "Ok" over a new row nothing was typed into chooses nothing, the picker
// stays open: one with a close guard says its text over the row; one
// without drops the row, the row current before it current again, and the
// next "Ok" picks that row knowingly. Nothing is written.
TEST_F(UserPickersTest, OkOverAnUntouchedNewRowPicksNothing)
{
    const struct {
        const char* picker;
        const char* table;
        const char* key;
        const char* current;  // the row current before "+"
        const char* said;     // by the first "Ok"
    } pickers[] = {
        {"Tfrmrol_win", "rol_win", "rol_win", "DEPOZIT", ""},
        {"TfrmEu_Banca", "eu_banca", "cont_banca", "RO09BCYP0000001234567890", "Apasati Commit sau RollBack.."},
        {"TfrmGr_Partener", "gr_partener", "gr_partener", "Retail", "Apasati Commit sau RollBack.."},
    };
    for (const auto& p : pickers) {
        SCOPED_TRACE(p.picker);
        const int rows = check->scalar(QString("select count(*) from %1").arg(p.table)).toInt();
        test::whenPickerShows({}, [&](QDialog& w, Dataset& d) {
            auto& m = static_cast<masterdata::MasterWindow&>(w);
            w.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
            ASSERT_TRUE(d.locate(p.key, p.current));
            m.cxGrid1->navigate(KwrGrid::NavButton::Insert);
            ASSERT_TRUE(d.isUntouchedNewRow());
            sink.texts.clear();
            QTest::mouseClick(m.okButton, Qt::LeftButton);
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(sink.texts.join('\n').toStdString(), p.said);
            EXPECT_EQ(d.isUntouchedNewRow(), *p.said != 0);
            // a guarded picker's row is left by the user
            if (d.isEditing())
                d.cancel();
            EXPECT_EQ(d.text(p.key).toStdString(), p.current);
            sink.texts.clear();
            QTest::mouseClick(m.okButton, Qt::LeftButton);
            EXPECT_FALSE(w.isVisible());
            EXPECT_TRUE(sink.texts.isEmpty()) << qPrintable(sink.texts.join('\n'));
        });
        const std::optional<QSqlRecord> picked = WindowRegistry::instance().pick(p.picker);
        ASSERT_TRUE(picked);
        EXPECT_EQ(picked->value(p.key).toString().toStdString(), p.current);
        EXPECT_EQ(check->scalar(QString("select count(*) from %1").arg(p.table)).toInt(), rows);
    }
}

// A number or a date refused as a real mouse click or a shortcut takes the
// focus from its open cell stops what was clicked: a button that posts or
// closes, another row of the master grid, the navigator's move, Alt+X. The
// refusal is said once; the row stays in edit with nothing written, the
// editor stays open on the value the row keeps and has the focus back, the
// window, its master row and its dialogs stay as they were.
TEST_F(UserPickersTest, ARefusedValueStopsTheClickThatAskedForIt)
{
    TfrmUtilizatori users;
    users.show();
    masterdata::MasterWindow* points = nullptr;
    KwrGrid* periods = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWorkPoints(points, periods));
    ASSERT_NE(points->okButton, nullptr);

    const struct {
        const char* name;
        QWidget* window;
        KwrGrid* master;
        const char* key;
        QString row, other;         // the master row, and another one to click on
        KwrGrid::NavButton toward;  // the navigator's button to the other row
        QAbstractButton* button;    // posts or closes, or acts on the row
        QAbstractButton* exporter;  // what Alt+X clicks ("E&xportGrid"), where the window has it
        KwrGrid* grid;              // holds the open cell: the master's or a detail's
        const char* field;
        const char* typed;
        const char* edited;  // set first, so the row is in edit
        QVariant value;
        const char* written;  // counts the rows holding the edited value
    } cells[] = {
        {"number", &users, users.cxGrid1, "emitent", "ANA", "KWR", KwrGrid::NavButton::Next, users.Button2, nullptr,
         users.cxGrid1, "proc_comisionar", "1.2.3", "ci_nume", "Refuz",
         "select count(*) from emitent where ci_nume = 'Refuz'"},
        {"date", &users, users.cxGrid1, "emitent", "ANA", "KWR", KwrGrid::NavButton::Next, users.Button2, nullptr,
         users.cxGrid1, "ci_data_elib", "31.02.2026", "ci_nume", "Refuz",
         "select count(*) from emitent where ci_nume = 'Refuz'"},
        {"detail date", points, points->cxGrid1, "eu_punct_lucru", "SEDIU", "DEPOZIT1", KwrGrid::NavButton::Prior,
         points->okButton, points->exportButtons->btnExport, periods, "data_incep_covid", "31.02.2021", "data_sf_covid", QDate(2030, 1, 1),
         "select count(*) from eu_punct_lucru_perioade_covid where data_sf_covid = '2030-01-01'"},
    };
    enum class Action { Button, MasterRow, Navigator, AltX };
    const std::pair<Action, const char*> actions[] = {{Action::Button, "a click on the button"},
                                                      {Action::MasterRow, "a click on another master row"},
                                                      {Action::Navigator, "a click on the navigator"},
                                                      {Action::AltX, "Alt+X"}};
    // a dialog the click opened on the old way (a pick, the export) is
    // counted and closed, never left waiting
    int dialogs = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (d && !qobject_cast<QMessageBox*>(d)) {
            ++dialogs;
            d->reject();
        }
    });
    closer.start(20);
    // said to the test, or in real message boxes, whose event loop runs
    // while the click or the key is on its way
    AnsweredBoxes boxes;
    for (const bool real : {false, true})
    for (const auto& c : cells)
        for (const auto& [action, actionName] : actions) {
            if (action == Action::AltX && !c.exporter)
                continue;
            SCOPED_TRACE(QString("%1, %2%3").arg(c.name, actionName, real ? ", message box" : "").toStdString());
            setMessageSink(real ? static_cast<MessageSink*>(&boxes) : &sink);
            QStringList& said = real ? boxes.texts : sink.texts;
            QModelIndex i;
            QPointer<QWidget> editor;
            ASSERT_NO_FATAL_FAILURE(openEditedCell(c, &i, &editor));
            Dataset* master = c.master->dataset();
            Dataset* ds = c.grid->dataset();
            editor->setFocus();
            ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }));
            auto* date = qobject_cast<DateEdit*>(editor);
            auto* line = qobject_cast<QLineEdit*>(editor);
            ASSERT_TRUE(date || line);
            const QString opened = date ? date->text() : line->text();
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, c.typed);
            ASSERT_EQ(date ? date->text() : line->text(), c.typed);
            const QModelIndex other = [&] {
                for (int r = 0; r < master->recordCount(); ++r)
                    if (master->value(r, master->fieldIndex(c.key)).toString() == c.other)
                        return c.master->clientModel()->indexOfSourceRow(r, c.master->clientModel()->fieldIndex(c.key));
                return QModelIndex();
            }();
            ASSERT_TRUE(other.isValid());
            c.master->view()->scrollTo(other);
            const QPoint otherAt = c.master->view()->visualRect(other).center();
            said.clear();
            dialogs = 0;
            switch (action) {
            case Action::Button:
                QTest::mouseClick(c.button, Qt::LeftButton);
                break;
            case Action::MasterRow:
                QTest::mouseClick(c.master->view()->viewport(), Qt::LeftButton, {}, otherAt);
                break;
            case Action::Navigator:
                QTest::mouseClick(c.master->navigatorButton(c.toward), Qt::LeftButton);
                break;
            case Action::AltX:
                QTest::keyClick(editor, Qt::Key_X, Qt::AltModifier);
                break;
            }
            // a shortcut's animated click, had it begun, has ended
            if (c.exporter) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return !c.exporter->isDown(); }));
            }
            QCoreApplication::processEvents();

            EXPECT_EQ(said.size(), 1) << qPrintable(said.join('\n'));
            EXPECT_EQ(dialogs, 0);
            EXPECT_TRUE(c.window->isVisible());
            EXPECT_EQ(master->text(c.key), c.row);
            EXPECT_EQ(ds->state(), Dataset::State::Edit);
            EXPECT_EQ(check->scalar(c.written).toInt(), 0);
            EXPECT_TRUE(c.grid->view()->isEditing());
            EXPECT_TRUE(editor) << "the cell's editor was deleted";
            if (editor) {
                EXPECT_EQ(c.grid->view()->indexWidget(i), editor.data());
                EXPECT_EQ(date ? date->text() : line->text(), opened);
                EXPECT_TRUE(QTest::qWaitFor([&] { return editor && editor->hasFocus(); }));
            }

            c.grid->view()->commitOpenEditor(false);
            for (Dataset* d : {ds, master})
                if (d->isEditing())
                    d->cancel();
        }
    setMessageSink(&sink);
    closer.stop();

    // a value refused by Enter, then typed right: the click goes on
    {
        SCOPED_TRACE("refused by Enter, then typed right");
        const QVariant kept = check->scalar("select proc_comisionar from emitent where emitent = 'ANA'");
        Dataset* ds = users.dsemitent;
        ASSERT_TRUE(ds->locate("emitent", "ANA"));
        users.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&users));
        ClientGridModel* m = users.cxGrid1->clientModel();
        const QModelIndex i = m->indexOfSourceRow(ds->recNo(), m->fieldIndex("proc_comisionar"));
        users.cxGrid1->view()->setFocus();
        users.cxGrid1->view()->setCurrentIndex(i);
        users.cxGrid1->view()->edit(i);
        const QPointer<QWidget> editor = users.cxGrid1->view()->indexWidget(i);
        ASSERT_TRUE(editor);
        editor->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }));
        sink.texts.clear();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "1.2.3");
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sink.texts.isEmpty(); }));
        ASSERT_TRUE(editor && users.cxGrid1->view()->indexWidget(i) == editor.data());
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }));
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "2,5");
        ClientGridModel* mm = users.cxGrid1->clientModel();
        int kwr = -1;
        for (int r = 0; r < ds->recordCount(); ++r)
            if (ds->value(r, ds->fieldIndex("emitent")).toString() == "KWR")
                kwr = r;
        // in the column shown: the grid stays scrolled where the cell is
        const QModelIndex other = mm->indexOfSourceRow(kwr, mm->fieldIndex("proc_comisionar"));
        ASSERT_TRUE(other.isValid());
        QTest::mouseClick(users.cxGrid1->view()->viewport(), Qt::LeftButton, {},
                          users.cxGrid1->view()->visualRect(other).center());
        EXPECT_EQ(sink.texts.size(), 1) << qPrintable(sink.texts.join('\n'));
        EXPECT_EQ(ds->text("emitent"), "KWR");
        EXPECT_EQ(check->scalar("select proc_comisionar from emitent where emitent = 'ANA'").toDouble(), 2.5);
        check->exec("update emitent set proc_comisionar = :p where emitent = 'ANA'", {{"p", kept}});
        ds->refresh();
    }
    points->close();
    EXPECT_TRUE(users.close());
}

// The users window's work point "...": in the periods of SEDIU a date typed
// into the start's cell and refused as a shortcut (Alt+X) or a move (an
// arrow) asks for it is said in a real message box, whose event loop neither
// closes nor deletes the cell's editor. After Ok, as many times as it is
// tried, the editor is open on the date it had, with the focus, the row in
// edit and nothing written.
TEST_F(UserPickersTest, AMessageBoxRefusingADateLeavesTheCellEditorOpen)
{
    TfrmUtilizatori users;
    users.show();
    Dataset& user = *users.dsemitent;
    ASSERT_TRUE(user.locate("emitent", "KWR"));
    AnsweredBoxes boxes;
    bool picked = false;
    test::whenPickerShows("dsEu_punct_lucru", [&](QDialog& picker, Dataset& points) {
        picked = true;
        auto* periods = picker.findChild<KwrGrid*>("cxGrid2");
        ASSERT_NE(periods, nullptr);
        ASSERT_TRUE(points.locate("eu_punct_lucru", "SEDIU"));
        Dataset* ds = periods->dataset();
        ASSERT_GT(ds->recordCount(), 0);
        picker.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
        GridView* view = periods->view();
        ClientGridModel* m = periods->clientModel();
        const QModelIndex i = m->indexOfSourceRow(ds->recNo(), m->fieldIndex("data_incep_covid"));
        ASSERT_TRUE(i.isValid());
        view->scrollTo(i);
        // the mouse and the keys go the way a user's do: to the window, the
        // keys to its shortcuts first
        QWindow* window = picker.windowHandle();
        QTest::mouseDClick(window, Qt::LeftButton, {},
                           view->viewport()->mapTo(&picker, view->visualRect(i).center()));
        const QPointer<DateEdit> editor = qobject_cast<DateEdit*>(view->indexWidget(i));
        ASSERT_TRUE(editor);
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }));
        const QDate opened = editor->date();
        const QVariant stored = ds->value("data_incep_covid");
        const Dataset::State state = ds->state();

        const struct {
            const char* name;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        } keys[] = {{"Alt+X", Qt::Key_X, Qt::AltModifier}, {"Right", Qt::Key_Right, Qt::NoModifier}};
        setMessageSink(&boxes);
        for (const auto& k : keys) {
            for (int attempt = 1; attempt <= 3; ++attempt) {
                SCOPED_TRACE(QString("%1, attempt %2").arg(k.name).arg(attempt).toStdString());
                boxes.texts.clear();
                QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
                for (const char c : std::string_view("31.02.2021"))
                    QTest::keyClick(window, c);
                ASSERT_TRUE(editor && editor->isTyping());
                QTest::keyClick(window, k.key, k.modifiers);
                EXPECT_EQ(boxes.texts, QStringList{"'31.02.2021' nu este o data valida (zz.ll.aaaa)."});
                ASSERT_TRUE(editor) << "the cell's editor was deleted";
                EXPECT_EQ(view->indexWidget(i), editor.data());
                EXPECT_TRUE(view->isEditing());
                EXPECT_EQ(editor->date(), opened);
                EXPECT_EQ(editor->text(), opened.toString("dd.MM.yyyy"));
                EXPECT_TRUE(QTest::qWaitFor([&] { return editor && editor->hasFocus(); }));
                EXPECT_EQ(ds->state(), state);
                EXPECT_EQ(ds->value("data_incep_covid"), stored);
                EXPECT_TRUE(picker.isVisible());
            }
        }
        setMessageSink(&sink);
        view->commitOpenEditor(false);
        if (ds->isEditing())
            ds->cancel();
    });
    users.pickerButtonClick(users.cxGrid1, "eu_punct_lucru");
    setMessageSink(&sink);
    EXPECT_TRUE(picked);
    if (user.isEditing())
        user.cancel();
    EXPECT_TRUE(users.close());
}
