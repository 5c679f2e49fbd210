// Cell editors of the console's own windows: numbers written with a decimal
// comma, text up to the length the database declares, whatever the grid's
// display width and whichever driver the window reads through, and dates
// typed whole.

#include "admin/audit/TfrmAnalizaModificari.h"
#include "admin/audit/TfrmLog_Actiuni.h"
#include "admin/backup/TTstBkp.h"
#include "admin/monitor/TfrmUserStat.h"
#include "admin/transfer/TfrmExportBT.h"
#include "admin/users/TfrmUtilizatori.h"
#include "core/TdmKWR.h"
#include "masterdata/MasterWindow.h"
#include "masterdata/lookups/TfrmCuiOpenApi.h"
#include "masterdata/orders/OrderTools.h"
#include "platform/DateEdit.h"
#include "platform/grid/KwrGrid.h"
#include "users/PickerSuite.h"

#include <QApplication>
#include <QLabel>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QShortcut>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kwr;
using masterdata::MasterWindow;

namespace {

class CellEditorsTest : public test::PickerSuite<CellEditorsTest> {
public:
    static constexpr const char* kTag = "cells";

protected:
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        WindowRegistry::instance().clearInstances();
        PickerSuite::TearDown();
    }

    static MasterWindow* open(const QString& name)
    {
        return qobject_cast<MasterWindow*>(WindowRegistry::instance().show(name));
    }

    // The line typed into in the open editor of the grid's current row's cell.
    static QLineEdit* edit(KwrGrid& grid, const QString& field)
    {
        GridModel* m = grid.model();
        const QModelIndex i = grid.view()->currentIndex().siblingAtColumn(m->fieldIndex(field));
        grid.view()->setCurrentIndex(i);
        grid.view()->edit(i);
        QWidget* w = grid.view()->indexWidget(i);
        auto* line = qobject_cast<QLineEdit*>(w);
        return line ? line : (w ? w->findChild<QLineEdit*>(QStringLiteral("text")) : nullptr);
    }

    // Types over a cell of the grid's current row and leaves it.
    static void type(KwrGrid& grid, const QString& field, const QString& text)
    {
        QLineEdit* line = edit(grid, field);
        ASSERT_NE(line, nullptr) << field.toStdString();
        line->selectAll();
        QTest::keyClicks(line, text);
        grid.view()->commitOpenEditor();
    }
};

}  // namespace

// "Tarif" of the cost-object classes: "1,25" is one and a quarter, under the
// C locale and the Romanian one.
TEST_F(CellEditorsTest, TheClassTariffTakesADecimalComma)
{
    check->exec("insert into tip_obiect_urm_chelt (tip_obiect_urm_chelt, tarif) values ('TST', 3)");
    MasterWindow* w = open("TfrmTip_obiect_urm_chelt");
    for (const char* locale : {"C", "ro_RO"}) {
        SCOPED_TRACE(locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        check->exec("update tip_obiect_urm_chelt set tarif = 3 where tip_obiect_urm_chelt = 'TST'");
        w->dataset()->refresh();
        ASSERT_TRUE(w->dataset()->locate("tip_obiect_urm_chelt", "TST"));
        type(*w->cxGrid1, "tarif", "1,25");
        w->cxGrid1->navigate(KwrGrid::NavButton::Post);
        EXPECT_EQ(check->scalar("select tarif from tip_obiect_urm_chelt where tip_obiect_urm_chelt = 'TST'").toDouble(),
                  1.25);
    }
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
    w->close();
    check->exec("delete from tip_obiect_urm_chelt where tip_obiect_urm_chelt = 'TST'");
}

// A text cell keeps to the column's declared length, not to its display
// width: the cash desk's name (varchar(50)) and the B2B password (varchar(30),
// shown 20 wide) through their windows; through the ODBC session, the
// catalogue's length, and none for an unbounded column.
TEST_F(CellEditorsTest, TextCellsKeepToTheDeclaredLength)
{
    MasterWindow* casa = open("TfrmCasa");
    casa->cxGrid1->navigate(KwrGrid::NavButton::Insert);
    type(*casa->cxGrid1, "casa", "C" + QString(59, QLatin1Char('x')));
    casa->cxGrid1->navigate(KwrGrid::NavButton::Post);
    EXPECT_EQ(check->scalar("select count(*) from casa where casa = 'C' || repeat('x', 49)").toInt(), 1);
    check->exec("delete from casa where casa like 'Cxxx%'");
    casa->close();

    check->exec("insert into user_ext (partener, user_ext, p) select partener, 'len.b2b', 'x' from partener limit 1");
    MasterWindow* b2b = open("Utilizatori B2B");
    ASSERT_TRUE(b2b->dataset()->locate("user_ext", "len.b2b"));
    type(*b2b->cxGrid1, "p", QString(35, QLatin1Char('p')));
    b2b->cxGrid1->navigate(KwrGrid::NavButton::Post);
    EXPECT_EQ(check->scalar("select length(p) from user_ext where user_ext = 'len.b2b'").toInt(), 30);
    b2b->close();
    check->exec("delete from user_ext where user_ext = 'len.b2b'");

    check->exec("create table cells_odbc (id int primary key, u varchar, v varchar(50), d double precision);"
                "insert into cells_odbc values (1, repeat('u', 300), null, null)");
    Dataset ds(dmKWR->conKWR, "select * from cells_odbc");
    ds.setUpdateTable("cells_odbc");
    ds.setKeyFields({"id"});
    ds.open();
    KwrGrid grid;
    grid.setDataset(&ds);
    grid.resize(900, 300);
    grid.show();
    grid.view()->setCurrentIndex(grid.model()->index(0, 0));
    QLineEdit* line = edit(grid, "u");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text().size(), 300);
    line->end(false);
    QTest::keyClicks(line, "uu");
    grid.view()->commitOpenEditor();
    type(grid, "v", QString(60, QLatin1Char('v')));
    type(grid, "d", "1,25");
    grid.navigate(KwrGrid::NavButton::Post);
    EXPECT_EQ(check->scalar("select length(u) || '/' || length(v) || '/' || d from cells_odbc").toString(),
              "302/50/1.25");
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
}

// The "..." button of a narrow picker column (the accounts' "Conts") stays
// inside its cell and shows.
TEST_F(CellEditorsTest, ThePickerButtonOfANarrowColumnStaysInItsCell)
{
    for (const char* window : {"TfrmCasa", "TfrmEu_Banca"}) {
        SCOPED_TRACE(window);
        MasterWindow* w = open(window);
        KwrGrid& g = *w->cxGrid1;
        g.view()->setCurrentIndex(g.model()->index(0, 0));
        QLineEdit* line = edit(g, "conts");
        ASSERT_NE(line, nullptr);
        QWidget* editor = line->parentWidget();
        auto* button = editor->findChild<QToolButton*>(QStringLiteral("ellipsis"));
        ASSERT_NE(button, nullptr);
        const QRect cell = g.view()->visualRect(g.view()->currentIndex());
        const QRect drawn(button->mapTo(g.view()->viewport(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(cell.contains(drawn)) << cell.x() << "+" << cell.width() << " " << drawn.x() << "+" << drawn.width();
        EXPECT_TRUE(button->isVisible());
        g.view()->commitOpenEditor(false);
        w->close();
    }
}

// A date still being typed is taken before what reads it acts: a click on
// the search picture, or a shortcut; a refused one stops the shortcut.
TEST_F(CellEditorsTest, ADateBeingTypedIsTakenBeforeTheSearch)
{
    admin::TfrmAnalizaModificari w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto* box = qobject_cast<DateEdit*>(w.DataIncep);
    ASSERT_NE(box, nullptr);
    QDate read;
    QShortcut search(QKeySequence(Qt::CTRL | Qt::Key_R), &w);
    QObject::connect(&search, &QShortcut::activated, &w, [&] { read = box->date(); });

    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, "5.1.2024");
    ASSERT_TRUE(box->isTyping());
    QTest::mouseClick(w.Image1, Qt::LeftButton);
    EXPECT_FALSE(box->isTyping());
    EXPECT_EQ(box->date(), QDate(2024, 1, 5));

    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, "6.1.2024");
    ASSERT_TRUE(box->isTyping());
    QTest::keyClick(box, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(read, QDate(2024, 1, 6));

    // an impossible date stops the shortcut after its one message
    read = {};
    sink.texts.clear();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, "31.02.2024");
    QTest::keyClick(box, Qt::Key_R, Qt::ControlModifier);
    EXPECT_FALSE(read.isValid());
    EXPECT_EQ(sink.texts, QStringList{"'31.02.2024' nu este o data valida (zz.ll.aaaa)."});
    EXPECT_EQ(box->date(), QDate(2024, 1, 6));
    w.close();
}

// Every date box of the console's windows takes a whole date typed over its
// selected text, on leaving it or at Tab, and refuses an impossible one
// keeping its date; with no part selected, keys edit the text at the cursor.
TEST_F(CellEditorsTest, EveryDateBoxTakesAWholeTypedDate)
{
    const std::pair<const char*, std::function<QWidget*()>> windows[] = {
        {"TTstBkp", [] { return new admin::TTstBkp; }},
        {"TfrmExportBT", [] { return new admin::TfrmExportBT; }},
        {"TfrmAnalizaModificari", [] { return new admin::TfrmAnalizaModificari; }},
        {"TfrmLog_Actiuni", [] { return new admin::TfrmLog_Actiuni; }},
        {"TfrmUserStat", [] { return new admin::TfrmUserStat; }},
        {"TfrmCuiOpenApi", [] { return new masterdata::TfrmCuiOpenApi; }},
        {"TfrmMoneda", [] { return WindowRegistry::instance().show("TfrmMoneda"); }},
        {"TfrmCorectareDaNuPersoanaJuridica",
         [] { return WindowRegistry::instance().show("TfrmCorectareDaNuPersoanaJuridica"); }},
    };
    for (const auto& [name, make] : windows) {
        SCOPED_TRACE(name);
        QWidget* w = make();
        ASSERT_NE(w, nullptr);
        const bool owned = !WindowRegistry::instance().existing(QString::fromLatin1(name));
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        const QList<QDateEdit*> boxes = w->findChildren<QDateEdit*>();
        EXPECT_FALSE(boxes.isEmpty());
        for (QDateEdit* box : boxes) {
            SCOPED_TRACE(box->objectName().toStdString());
            EXPECT_NE(qobject_cast<DateEdit*>(box), nullptr);
            EXPECT_EQ(box->displayFormat(), "dd.MM.yyyy");
            if (!box->isEnabled() || box->isReadOnly())
                continue;  // a display-only box
            sink.texts.clear();
            for (const char* typed : {"5.1.2024", "31.02.2024"}) {
                box->setFocus();
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(box, QString::fromLatin1(typed));
                box->clearFocus();  // leaving the box takes what was typed
                EXPECT_EQ(box->date(), QDate(2024, 1, 5)) << typed;
            }
            EXPECT_EQ(sink.texts, QStringList{"'31.02.2024' nu este o data valida (zz.ll.aaaa)."});
            // Tab: a whole date typed over the day alone is taken and shown;
            // an impossible one is refused at Tab, the box showing its date
            sink.texts.clear();
            box->setFocus();
            auto* line = box->findChild<QLineEdit*>();
            ASSERT_NE(line, nullptr);
            line->setSelection(0, 2);
            QTest::keyClicks(box, QStringLiteral("07.04.2026"));
            QTest::keyClick(box, Qt::Key_Tab);
            EXPECT_EQ(box->date(), QDate(2026, 4, 7));
            EXPECT_EQ(box->text(), "07.04.2026");
            box->setFocus();
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, QStringLiteral("31.02.2026"));
            QTest::keyClick(box, Qt::Key_Tab);
            EXPECT_EQ(sink.texts, QStringList{"'31.02.2026' nu este o data valida (zz.ll.aaaa)."});
            EXPECT_EQ(box->text(), "07.04.2026");
            EXPECT_TRUE(box->hasFocus());
            // with the cursor at the end, editing goes on from the text shown
            sink.texts.clear();
            box->setDate(QDate(2026, 3, 15));
            line->deselect();
            line->setCursorPosition(int(line->text().size()));
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClick(box, Qt::Key_5);
            box->clearFocus();
            EXPECT_EQ(box->date(), QDate(2025, 3, 15));
            EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
            if (!box->specialValueText().isEmpty()) {
                // a box that can show blank takes a date typed into it so
                box->setDate(box->minimumDate());
                box->setFocus();
                QTest::keyClicks(box, "05.02.2024");
                box->clearFocus();
                EXPECT_EQ(box->date(), QDate(2024, 2, 5));
            }
        }
        w->close();
        if (owned)
            delete w;
    }
}

// Tab (Shift+Tab) ends a cell with its value taken and opens the next
// (previous) editable cell of the same row, in every grid; past the row's
// last one it goes on to the next row, posting the row first, and a row
// refused there keeps the keyboard in its own cell. What is typed after Tab
// lands in the row it was meant for: no other row's key changes.
TEST_F(CellEditorsTest, TabGoesToTheNextCellOfTheRow)
{
    check->exec("update config_kwr set da_nu_vantor = true");
    check->exec("delete from vantor_esuat where emitent = 'ANA';"
                "insert into vantor_esuat values ('ANA', '2026-01-05 10:00:00', null)");
    admin::TfrmUtilizatori users;
    users.show();
    check->exec("update config_kwr set da_nu_vantor = false");
    ASSERT_TRUE(users.dsemitent->locate("emitent", "ANA"));
    auto* corrections = qobject_cast<masterdata::TfrmCorectieDestinatie*>(
        WindowRegistry::instance().show("TfrmCorectieDestinatie"));
    ASSERT_NE(corrections, nullptr);
    MasterWindow* moneda = open("TfrmMoneda");
    ASSERT_NE(moneda, nullptr);

    const QKeyCombination tab(Qt::Key_Tab), backTab(Qt::ShiftModifier, Qt::Key_Backtab),
        enter(Qt::Key_Return);
    struct Step {
        const char* typed;
        QKeyCombination key;
        const char* then;  // the cell open after the key; "" the next row's first, nullptr none
    };
    const struct {
        const char* name;
        QWidget* window;
        KwrGrid* grid;
        const char* key;
        QVariant row;
        const char* first;
        QList<Step> steps;
        const char* refused;  // the message of a row refused at the last step
        const char* sql;      // what the rows hold afterwards
        const char* want;
        Connection* reads = nullptr;  // the session that sees them (a window's own temp table)
    } cases[] = {
        {"Moneda", moneda, moneda->cxGrid1, "moneda", "EUR", "den_moneda",
         {{"Euro2", tab, "lim_sup_reg_inc_pl"}, {"0,03", enter, nullptr}}, nullptr,
         "select string_agg(moneda || '=' || den_moneda || '/' || lim_sup_reg_inc_pl, ' ' order by moneda) "
         "from moneda where moneda in ('EUR', 'GBP')",
         "EUR=Euro2/0.03 GBP=Liră sterlină/0.01"},
        {"Moneda, Shift+Tab", moneda, moneda->cxGrid1, "moneda", "EUR", "lim_sup_reg_inc_pl",
         {{"0,02", backTab, "den_moneda"}, {"Euro3", backTab, "moneda"}}, nullptr,
         "select string_agg(moneda || '=' || den_moneda || '/' || lim_sup_reg_inc_pl, ' ' order by moneda) "
         "from moneda where moneda in ('EUR', 'GBP')",
         "EUR=Euro3/0.02 GBP=Liră sterlină/0.01"},
        {"Moneda, past the row", moneda, moneda->cxGrid1, "moneda", "EUR", "lim_sup_reg_inc_pl",
         {{"0,04", tab, ""}}, nullptr,
         "select string_agg(moneda || '=' || den_moneda || '/' || lim_sup_reg_inc_pl, ' ' order by moneda) "
         "from moneda where moneda in ('EUR', 'GBP')",
         "EUR=Euro3/0.04 GBP=Liră sterlină/0.01"},
        {"Corectii Destinatii", corrections, corrections->cxGrid1, "scv", 1, "gr_com_int_corectat",
         {{"Turism", tab, "tara_destinatie_corectat"},
          {"Grecia", tab, "oras_destinatie_corectat"},
          {"Atena", tab, ""}},
         nullptr,
         "select string_agg(scv || '=' || concat_ws('/', gr_com_int_corectat, tara_destinatie_corectat, "
         "oras_destinatie_corectat), ' ' order by scv) from temp_cordest where scv <= 2",
         "1=Turism/Grecia/Atena 2=", &corrections->data()->connection()},
        {"Corectii Destinatii, refused", corrections, corrections->cxGrid1, "scv", 2, "oras_destinatie_corectat",
         {{"Roma", tab, nullptr}},
         "Trebuie sa corectati toate informatiile (DestinatieCorectata,TaraCorectata,OrasCorectat) !",
         "select string_agg(scv || '=' || concat_ws('/', gr_com_int_corectat, tara_destinatie_corectat, "
         "oras_destinatie_corectat), ' ' order by scv) from temp_cordest where scv <= 3",
         "1=Turism/Grecia/Atena 2= 3=", &corrections->data()->connection()},
        {"users", &users, users.cxGrid1, "emitent", "ANA", "ci_nume",
         {{"Ana Pop", tab, "ci_serie"}, {"AB", tab, "ci_nr"}, {"123456", backTab, "ci_serie"}}, nullptr,
         "select string_agg(emitent || '=' || concat_ws('/', ci_nume, ci_serie, ci_nr), ' ' order by emitent) "
         "from emitent where emitent in ('ANA', 'KWR')",
         "ANA=Ana Pop/AB/123456 KWR="},
        {"Login-uri esuate", &users, users.gridEsuat, "data_login_esuat", QVariant(), "data_login_esuat",
         {{"10.12.2026 08:00:01", tab, "data_blocare"}, {"11.12.2026 09:00:00", enter, nullptr}}, nullptr,
         "select string_agg(data_login_esuat || '/' || data_blocare, ' ') from vantor_esuat where emitent = 'ANA'",
         "2026-12-10 08:00:01/2026-12-11 09:00:00"},
    };
    check->exec("update emitent set ci_nume = null, ci_serie = null, ci_nr = null where emitent in ('ANA', 'KWR')");
    users.dsemitent->refresh();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sink.texts.clear();
        KwrGrid& g = *c.grid;
        Dataset& ds = *g.dataset();
        if (c.row.isValid())
            ASSERT_TRUE(ds.locate(c.key, c.row));
        c.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.window));
        ClientGridModel* m = g.clientModel();
        const int row = ds.recNo();
        const QModelIndex start = m->indexOfSourceRow(row, m->fieldIndex(c.first));
        g.view()->setFocus();
        g.view()->setCurrentIndex(start);
        g.view()->scrollTo(start);
        g.view()->edit(start);
        for (const Step& st : c.steps) {
            SCOPED_TRACE(st.typed);
            ASSERT_TRUE(QTest::qWaitFor([&] {
                QWidget* e = g.view()->indexWidget(g.view()->currentIndex());
                return e && (e->hasFocus() || e->isAncestorOf(QApplication::focusWidget()));
            }, 10000));
            const QPointer<QWidget> editor = g.view()->indexWidget(g.view()->currentIndex());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(st.typed));
            QTest::keyClick(QApplication::focusWidget(), st.key.key(), st.key.keyboardModifiers());
            // Enter ends the cell on the event loop
            EXPECT_TRUE(QTest::qWaitFor([&] { return !editor || !editor->isVisible() || !sink.texts.isEmpty(); }, 10000));
            if (!st.then) {
                EXPECT_EQ(m->sourceRow(g.view()->currentIndex()), row);
                continue;
            }
            if (!*st.then) {
                // the row was posted and the next row's first editable cell opened
                EXPECT_EQ(ds.state(), Dataset::State::Browse);
                EXPECT_EQ(ds.recNo(), row + 1);
                EXPECT_TRUE(g.view()->isEditing());
                EXPECT_EQ(m->sourceRow(g.view()->currentIndex()), row + 1);
                continue;
            }
            EXPECT_EQ(m->sourceRow(g.view()->currentIndex()), row);
            EXPECT_EQ(g.view()->currentIndex().column(), m->fieldIndex(st.then));
            EXPECT_TRUE(g.view()->isEditing());
            EXPECT_NE(g.view()->indexWidget(g.view()->currentIndex()), nullptr);
        }
        if (c.refused) {
            EXPECT_EQ(sink.texts, QStringList{c.refused});
            EXPECT_EQ(ds.recNo(), row);
            EXPECT_EQ(ds.state(), Dataset::State::Edit);
            EXPECT_EQ(g.recordInfoText().section(' ', 0, 0).toInt(), row + 1);
            EXPECT_EQ(g.view()->currentIndex().column(), m->fieldIndex(c.first));
            g.view()->commitOpenEditor(false);
            g.navigate(KwrGrid::NavButton::Cancel);
        } else {
            EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
            g.view()->commitOpenEditor(false);  // the next row's cell, opened and left
            g.navigate(KwrGrid::NavButton::Post);
        }
        EXPECT_EQ((c.reads ? c.reads : check.get())->scalar(c.sql).toString().toStdString(), c.want);
    }
    EXPECT_EQ(check->scalar("select count(*) from moneda where moneda in ('Lei', 'EUR', 'USD', 'GBP')").toInt(), 4);
    corrections->close();
    moneda->close();
    check->exec("delete from vantor_esuat where emitent = 'ANA'");
    if (users.dsemitent->isEditing())
        users.dsemitent->cancel();
    EXPECT_TRUE(users.close());
}
