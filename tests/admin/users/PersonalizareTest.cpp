#include "PickerSuite.h"

#include "admin/users/TfrmUtilizatori.h"
#include "admin/users/UserMembers.h"
#include "core/export/Tfrm_Export_Grid.h"
#include "core/menu/WindowRegistry.h"
#include "masterdata/MasterWindow.h"
#include "platform/grid/KwrGrid.h"

#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace kwr;
using namespace kwr::admin;
using masterdata::MasterWindow;
using test::cancelPick;
using test::pickRow;

namespace {

class PersonalizareTest : public test::PickerSuite<PersonalizareTest> {
public:
    static constexpr const char* kTag = "perso";

protected:

    void SetUp() override
    {
        PickerSuite::SetUp();
        // every test starts from the demo rows
        check->exec(R"(delete from rol_forma_tabela_col;
insert into rol_forma_tabela_col (rol_win, forma_win, tabela, coloana, vizibil) values
    ('VANZARI', 'frmFactura', 'doc_poz', 'pret_achizitie', false),
    ('VANZARI', 'frmFactura', 'doc_poz', 'adaos',          false),
    ('VANZARI', 'frmFactura', 'doc',     'obs_txt',        true),
    ('VANZARI', 'frmNir',     'doc_poz', 'pret_achizitie', true),
    ('DEPOZIT', 'frmNir',     'doc_poz', 'pret_vanzare',   false))");
    }

    static MasterWindow* window()
    {
        return qobject_cast<MasterWindow*>(WindowRegistry::instance().show("Personalizare Preluare Documente"));
    }
    static void press(MasterWindow* w, const char* button)
    {
        auto* b = w->findChild<QPushButton*>(button);
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    // The rows of a role as "window/table/column=visible", in order.
    QStringList rows(const QString& role)
    {
        QStringList out;
        QSqlQuery q = check->exec("select forma_win || '/' || tabela || '/' || coloana || '=' || vizibil::text "
                                  "from rol_forma_tabela_col where rol_win = :r order by 1",
                                  {{"r", role}});
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // No picker may open: one that does is closed and counts as a failure.
    static void noPickerExpected()
    {
        QTimer::singleShot(0, qApp, [] {
            if (auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "a picker opened";
                w->reject();
            }
        });
    }
};

}  // namespace

// "Copiere Personalizare pentru Alt Rol": the chosen role ends with exactly
// the current row's role's rows; a copy onto the same role, a missing
// current row and a failing insert change nothing; the grid is read again
// in every case.
TEST_F(PersonalizareTest, ARoleCopyIsWholeOrNothing)
{
    check->exec("insert into rol_win values ('GOL', 'Fara randuri')");
    const QStringList vanzari = rows("VANZARI");
    ASSERT_EQ(vanzari.size(), 4);
    ASSERT_EQ(rows("DEPOZIT").size(), 1);
    MasterWindow* w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isModal());
    Dataset& d = *w->dataset();
    EXPECT_EQ(d.objectName(), "dsrol_forma_tabela_col");

    // V to R
    ASSERT_TRUE(d.locate("rol_win", "VANZARI"));
    pickRow("dsrol_win", "rol_win", "DEPOZIT");
    press(w, "Button2");
    EXPECT_EQ(rows("DEPOZIT"), vanzari);
    EXPECT_EQ(rows("VANZARI"), vanzari);
    EXPECT_EQ(d.recordCount(), 8) << "the grid shows the copy";

    // Cancel: nothing copied, the grid read again
    check->exec("insert into rol_forma_tabela_col values ('GOL', 'frmX', 't', 'c', true)");
    cancelPick();
    press(w, "Button2");
    EXPECT_EQ(d.recordCount(), 9);
    EXPECT_EQ(rows("GOL"), QStringList({"frmX/t/c=true"}));
    check->exec("delete from rol_forma_tabela_col where rol_win = 'GOL'");

    // onto its own role: refused, the role keeps its rows
    sink.texts.clear();
    ASSERT_TRUE(d.locate("rol_win", "VANZARI"));
    pickRow("dsrol_win", "rol_win", "VANZARI");
    press(w, "Button2");
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_TRUE(sink.texts[0].contains("acelasi rol")) << qPrintable(sink.texts[0]);
    EXPECT_EQ(rows("VANZARI"), vanzari);
    EXPECT_EQ(d.recordCount(), 8);

    // an insert the server refuses half-way: the target keeps its rows
    check->exec(R"(create function refuse_copy() returns trigger language plpgsql as $$
begin if new.coloana = 'obs_txt' then raise exception 'copie refuzata'; end if; return new; end $$;
create trigger refuse_copy before insert on rol_forma_tabela_col for each row execute function refuse_copy();)");
    check->exec("insert into rol_forma_tabela_col values ('GOL', 'frmY', 't', 'c', false)");
    ASSERT_TRUE(d.locate("rol_win", "VANZARI"));
    sink.texts.clear();
    pickRow("dsrol_win", "rol_win", "GOL");
    press(w, "Button2");
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_TRUE(sink.texts[0].contains("copie refuzata")) << qPrintable(sink.texts[0]);
    EXPECT_EQ(rows("GOL"), QStringList({"frmY/t/c=false"}));
    EXPECT_EQ(d.recordCount(), 9);
    EXPECT_THROW(copyRoleColumns(*dmKWR->pgConn, "VANZARI", "GOL"), DbError);
    EXPECT_EQ(rows("GOL"), QStringList({"frmY/t/c=false"}));
    check->exec("drop trigger refuse_copy on rol_forma_tabela_col; drop function refuse_copy()");

    // without a current row there is no role to copy: the picker does not open
    check->exec("delete from rol_forma_tabela_col");
    d.requery();
    ASSERT_TRUE(d.isEmpty());
    sink.texts.clear();
    noPickerExpected();
    press(w, "Button2");
    QCoreApplication::processEvents();
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_TRUE(sink.texts[0].contains("Alegeti")) << qPrintable(sink.texts[0]);
    EXPECT_THROW(copyRoleColumns(*dmKWR->pgConn, "", "GOL"), Error);
    EXPECT_THROW(copyRoleColumns(*dmKWR->pgConn, "GOL", ""), Error);
    w->close();
}

// "Duplicare Inregistrare" and the "rol" picker fill a new row that the user
// saves; on an empty list the picker begins the row.
TEST_F(PersonalizareTest, RowsAreDuplicatedAndTheirRolePicked)
{
    MasterWindow* w = window();
    Dataset& d = *w->dataset();
    ASSERT_TRUE(d.locate("coloana", "adaos"));
    press(w, "Button1");
    EXPECT_EQ(d.state(), Dataset::State::Insert);
    EXPECT_EQ(d.text("rol_win"), "VANZARI");
    EXPECT_EQ(d.text("forma_win"), "frmFactura");
    d.setValue("coloana", "discount");
    cancelPick();
    w->lookupButtonClick("rol_win");
    EXPECT_EQ(d.text("rol_win"), "VANZARI");
    pickRow("dsrol_win", "rol_win", "ADMIN");
    w->lookupButtonClick("rol_win");
    EXPECT_EQ(d.state(), Dataset::State::Insert);
    d.post();
    EXPECT_EQ(rows("ADMIN"), QStringList({"frmFactura/doc_poz/discount=false"}));

    // the same key twice: the server's text, the row kept for correcting
    press(w, "Button1");
    try {
        d.post();
        ADD_FAILURE() << "a duplicate row saved";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("already exists")) << qPrintable(e.message());
    }
    EXPECT_EQ(d.state(), Dataset::State::Insert);
    d.cancel();

    check->exec("delete from rol_forma_tabela_col");
    w->hide();
    w->show();  // read again at showing
    ASSERT_TRUE(d.isEmpty());
    pickRow("dsrol_win", "rol_win", "DEPOZIT");
    w->lookupButtonClick("rol_win");
    EXPECT_EQ(d.state(), Dataset::State::Insert);
    EXPECT_EQ(d.text("rol_win"), "DEPOZIT");
    d.cancel();
    w->close();
}

// A new row's visibility starts empty and is chosen before the row is
// stored; until then it stays new and unsaved.
TEST_F(PersonalizareTest, ARowIsStoredOnlyWithItsVisibilityChosen)
{
    MasterWindow* w = window();
    Dataset& d = *w->dataset();
    d.append();
    EXPECT_TRUE(d.isNull("vizibil"));
    d.setValue("rol_win", "DEPOZIT");
    d.setValue("forma_win", "frmNir");
    d.setValue("tabela", "doc_poz");
    d.setValue("coloana", "adaos");
    try {
        d.post();
        ADD_FAILURE() << "saved without its visibility";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Coloana \"vizibil\" trebuie completata.");
    }
    EXPECT_EQ(d.state(), Dataset::State::Insert);
    EXPECT_EQ(rows("DEPOZIT"), QStringList({"frmNir/doc_poz/pret_vanzare=false"}));
    d.setValue("vizibil", true);
    d.post();
    EXPECT_EQ(rows("DEPOZIT"), QStringList({"frmNir/doc_poz/adaos=true", "frmNir/doc_poz/pret_vanzare=false"}));
    w->close();
}

// A role that users or per-role rows still name is not deleted; the
// refusal says where it is used. An unused role goes at once, no question
// asked.
TEST_F(PersonalizareTest, ARoleInUseIsNotDeleted)
{
    check->exec("insert into rol_win values ('LIBER', null), ('DOAR_RANDURI', null);"
                "insert into rol_forma_tabela_col values ('DOAR_RANDURI', 'frmZ', 't', 'c', true)");
    auto* w = qobject_cast<MasterWindow*>(WindowRegistry::instance().show("Tfrmrol_win"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->cxGrid1->column("rol_win").captionText(), "rol");
    EXPECT_EQ(w->cxGrid1->column("rol_win_den").captionText(), "denumire_rol");
    Dataset& d = *w->dataset();
    const struct {
        const char* role;
        QStringList says;  // empty: deleted
    } cases[] = {
        {"VANZARI", {"utilizatori (ANA)", "Personalizare Preluare Documente: 4"}},
        {"DOAR_RANDURI", {"Personalizare Preluare Documente: 1"}},
        {"LIBER", {}},
    };
    sink.answer = false;
    for (const auto& c : cases) {
        ASSERT_TRUE(d.locate("rol_win", c.role)) << c.role;
        sink.texts.clear();
        w->cxGrid1->navigate(KwrGrid::NavButton::Delete);
        // the refusal is the one message shown: no question before it
        ASSERT_EQ(sink.texts.size(), c.says.isEmpty() ? 0 : 1) << c.role;
        for (const QString& part : c.says)
            EXPECT_TRUE(sink.texts[0].contains(part)) << c.role << ": " << qPrintable(sink.texts[0]);
        EXPECT_EQ(check->scalar("select count(*) from rol_win where rol_win = :r", {{"r", c.role}}).toInt(),
                  c.says.isEmpty() ? 0 : 1)
            << c.role;
    }
    sink.answer = true;
    w->close();
}

// Return (or the keypad's Enter) on a focused button, push or tool button,
// presses that button in any window, as Space does; elsewhere it presses the
// window's default button, where it has one, and nothing where it has none:
// a grid row of the personalisation window (two plain buttons) stays as it
// is, one of the roles list takes "OK", one of a picker takes its row.
TEST_F(PersonalizareTest, ReturnPressesTheFocusedButtonElseTheDefault)
{
    enum class Focus { Row, Navigator, Button };
    const struct {
        const char* code;
        bool picker;         // opened by a caller to choose a row
        Focus focus;
        const char* target;  // the navigator button's name or the push button's text
        Qt::Key key;
        const char* effect;  // the window open or closed, its current row, what else began
    } cases[] = {
        {"TfrmEu_Banca", true, Focus::Navigator, "Next", Qt::Key_Return, "open, row 1"},
        {"TfrmEu_Banca", true, Focus::Navigator, "Last", Qt::Key_Enter, "open, row 2"},
        {"TfrmEu_Banca", true, Focus::Navigator, "Next", Qt::Key_Space, "open, row 1"},
        {"TfrmEu_Banca", true, Focus::Button, "ExportGrid", Qt::Key_Return, "open, row 0, export"},
        {"TfrmEu_Banca", true, Focus::Button, "ExportGrid", Qt::Key_Space, "open, row 0, export"},
        {"TfrmEu_Banca", true, Focus::Row, nullptr, Qt::Key_Return, "closed, row 0, picked"},
        {"Personalizare Preluare Documente", false, Focus::Button, "Duplicare Inregistrare", Qt::Key_Return,
         "open, row 0, new row"},
        {"Personalizare Preluare Documente", false, Focus::Row, nullptr, Qt::Key_Return, "open, row 0"},
        {"Tfrmrol_win", false, Focus::Navigator, "Next", Qt::Key_Return, "open, row 1"},
        {"Tfrmrol_win", false, Focus::Row, nullptr, Qt::Key_Return, "closed, row 0"},
        {"Utilizatori", false, Focus::Navigator, "Next", Qt::Key_Return, "open, row 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1, %2, %3").arg(c.code, c.target ? c.target : "a row").arg(int(c.key)).toStdString());
        QString effect;
        QSqlRecord current;
        auto run = [&](QWidget* w) {
            KwrGrid* grid = nullptr;
            if (auto* m = qobject_cast<MasterWindow*>(w))
                grid = m->cxGrid1;
            else if (auto* u = qobject_cast<TfrmUtilizatori*>(w))
                grid = u->cxGrid1;
            ASSERT_NE(grid, nullptr);
            Dataset& d = *grid->dataset();
            ASSERT_GE(d.recordCount(), 3);
            d.first();
            w->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w));
            QWidget* target = nullptr;
            if (c.focus == Focus::Row) {
                target = grid->view();
                grid->view()->setCurrentIndex(grid->view()->model()->index(0, 0));
            } else if (c.focus == Focus::Navigator) {
                target = grid->findChild<QToolButton*>(c.target);
            } else {
                for (QPushButton* b : w->findChildren<QPushButton*>())
                    if (b->text() == c.target)
                        target = b;
            }
            ASSERT_NE(target, nullptr);
            target->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), target);
            // the export window, when one opens, is noted and closed
            bool exported = false;
            QTimer exportWatch;
            exportWatch.setInterval(10);
            QObject::connect(&exportWatch, &QTimer::timeout, qApp, [&] {
                if (auto* e = qobject_cast<Tfrm_Export_Grid*>(QApplication::activeModalWidget())) {
                    exported = true;
                    e->reject();
                }
            });
            exportWatch.start();
            QTest::keyClick(target, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            exportWatch.stop();
            QStringList seen{w->isVisible() ? "open" : "closed", QString("row %1").arg(d.recNo())};
            if (exported)
                seen << "export";
            if (d.state() == Dataset::State::Insert)
                seen << "new row";
            effect = seen.join(", ");
            current = d.record();
            if (d.isEditing())
                d.cancel();
        };
        if (c.picker) {
            test::whenPickerShows({}, [&](QDialog& w, Dataset&) { run(&w); });
            const std::optional<QSqlRecord> picked = WindowRegistry::instance().pick(c.code);
            if (picked) {
                effect += ", picked";
                EXPECT_TRUE(*picked == current);
            }
        } else {
            QWidget* w = WindowRegistry::instance().show(c.code);
            ASSERT_NE(w, nullptr);
            run(w);
            w->close();
        }
        EXPECT_EQ(effect.toStdString(), c.effect);
    }
}
