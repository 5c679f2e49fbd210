// What a grid's cell editors take: numbers written one way under any locale,
// and text up to the length the column declares.

#include "data/Messages.h"
#include "platform/Application.h"
#include "platform/DateEdit.h"
#include "platform/grid/KwrGrid.h"
#include "support/DatabaseSuite.h"
#include "support/TestDb.h"
#include "support/ZoneScope.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>


using namespace kwr;

namespace {

class CellEditorTest : public test::DatabaseSuite<CellEditorTest> {
public:
    static constexpr const char* kTag = "celled";

protected:
    static void SetUpTestSuite()
    {
        DatabaseSuite::SetUpTestSuite();
        keepWheelToFocusedBoxes();  // as the program's application object does
        test::connect(db_->name())
            ->exec("create table ce_t (id int primary key, n numeric, d double precision, i int, "
                   "v varchar(50), t text, c char(4), dt date, dc date, ts timestamp, b boolean);"
                   "insert into ce_t (id, n, d, i) values (1, 9, 9, 9), (2, 1.25, 0.5, 3)");
    }

    void SetUp() override
    {
        connectGrid();
        setMessageSink(&sink);
    }
    // The grid over a connection of its own, opened in the machine's zone then.
    void connectGrid()
    {
        auto c = test::connect(db_->name());
        auto d = std::make_unique<Dataset>(c.get(), "select * from ce_t order by id");
        d->open();
        grid.setDataset(d.get());
        ds = std::move(d);
        conn = std::move(c);
        grid.setColumns({{.field = "n", .caption = "Numar"},
                         {.field = "d", .caption = "Tarif"},
                         {.field = "i", .caption = "Bucati"},
                         {.field = "dc", .editor = CellEditor::date()}});
        grid.resize(900, 300);
        grid.show();
    }
    void TearDown() override
    {
        setMessageSink(nullptr);
        QLocale::setDefault(QLocale::c());
    }

    QModelIndex cell(int row, const QString& field) const
    {
        ClientGridModel* m = grid.clientModel();
        return m->indexOfSourceRow(row, m->fieldIndex(field));
    }

    // The open editor of a cell of the first row (a line, for these columns).
    QLineEdit* open(const QString& field)
    {
        const QModelIndex i = cell(0, field);
        grid.view()->setCurrentIndex(i);
        grid.view()->edit(i);
        return qobject_cast<QLineEdit*>(grid.view()->indexWidget(i));
    }

    // Types text over a cell of the first row and leaves the cell.
    void type(const QString& field, const QString& text)
    {
        QLineEdit* line = open(field);
        ASSERT_NE(line, nullptr) << field.toStdString();
        line->selectAll();
        if (text.isEmpty())
            QTest::keyClick(line, Qt::Key_Delete);
        else
            QTest::keyClicks(line, text);
        grid.view()->commitOpenEditor();
    }

    QString stored(const QString& column)
    {
        const QVariant v = conn->scalar(QStringLiteral("select %1::text from ce_t where id = 1").arg(column));
        return v.isNull() ? QStringLiteral("NULL") : v.toString();
    }

    void reset(const QString& set)
    {
        if (ds->isEditing())
            ds->cancel();
        conn->exec("update ce_t set " + set + " where id = 1");
        ds->refresh();
    }

    std::unique_ptr<Connection> conn;
    std::unique_ptr<Dataset> ds;
    KwrGrid grid;
    RecordingSink sink;
};

}  // namespace

// A number is an optional sign, digits and one decimal point, "," or ".",
// whatever the locale: nothing typed changes its magnitude. Anything else is
// refused with a message naming the column, and the cell keeps its value.
TEST_F(CellEditorTest, NumberCellsTakeOneDecimalPointWrittenEitherWay)
{
    const struct {
        const char* typed;
        const char* stored;  // nullptr: refused
    } cases[] = {
        {"1,25", "1.25"},  {"1.25", "1.25"}, {"-0,5", "-0.5"}, {"1.234", "1.234"}, {"12,", "12"},
        {",5", "0.5"},     {" 7 ", "7"},     {"", "NULL"},     {"1.234,56", nullptr}, {"1 000", nullptr},
        {"abc", nullptr},  {"1e3", nullptr}, {"1,2,3", nullptr},
    };
    for (const char* locale : {"C", "ro_RO"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        for (const auto& c : cases) {
            for (const QString field : {"n", "d"}) {
                SCOPED_TRACE(std::string(locale) + " " + field.toStdString() + " '" + c.typed + "'");
                reset("n = 9, d = 9");
                sink.texts.clear();
                type(field, QString::fromUtf8(c.typed));
                if (!c.stored) {
                    ASSERT_EQ(sink.texts.size(), 1);
                    EXPECT_TRUE(sink.texts[0].contains(field == "n" ? "Numar" : "Tarif")) << sink.texts[0].toStdString();
                    EXPECT_EQ(ds->state(), Dataset::State::Browse);
                    EXPECT_EQ(cell(0, field).data().toString(), "9");
                    continue;
                }
                EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
                grid.navigate(KwrGrid::NavButton::Post);
                EXPECT_EQ(stored(field), c.stored);
            }
        }
    }
}

// A whole-number column refuses a fraction; the editor opens with the stored
// value as it is, without group separators, so leaving it changes nothing.
TEST_F(CellEditorTest, WholeNumbersAndUnchangedValuesUnderAnyLocale)
{
    for (const char* locale : {"C", "ro_RO"}) {
        SCOPED_TRACE(locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        reset("i = 9");
        sink.texts.clear();
        type("i", "1,5");
        ASSERT_EQ(sink.texts.size(), 1);
        EXPECT_TRUE(sink.texts[0].contains("Bucati"));
        EXPECT_EQ(ds->state(), Dataset::State::Browse);
        type("i", "-12,");
        grid.navigate(KwrGrid::NavButton::Post);
        EXPECT_EQ(stored("i"), "-12");

        reset("n = 1234567.89, d = 1234567.89");
        for (const QString field : {"n", "d"}) {
            QLineEdit* line = open(field);
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->text(), "1234567.89");
            grid.view()->commitOpenEditor();
            EXPECT_EQ(ds->state(), Dataset::State::Browse);
        }
        type("v", "x");  // another column changed: the numbers stay as they were
        grid.navigate(KwrGrid::NavButton::Post);
        EXPECT_EQ(stored("n"), "1234567.89");
        EXPECT_EQ(stored("d"), "1234567.89");
        EXPECT_EQ(sink.texts.size(), 1);
    }
}

// A number column's filter cell reads numbers as its cells do.
TEST_F(CellEditorTest, NumberFilterCellsTakeTheDecimalComma)
{
    QLocale::setDefault(QLocale(QStringLiteral("ro_RO")));
    reset("n = 9");
    grid.setFilterRowText("n", "1,25");
    ASSERT_EQ(grid.conditions().size(), 1);
    EXPECT_EQ(grid.conditions()[0].value.toString(), "1.25%");
    EXPECT_EQ(grid.model()->rowCount(), 1);
    EXPECT_EQ(grid.filterRowText("n"), "1,25");
    grid.setFilterRowText("n", "1,2a");
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_TRUE(sink.texts[0].contains("Numar"));
    EXPECT_EQ(grid.filterRowText("n"), "1,25");
    EXPECT_EQ(grid.conditions()[0].value.toString(), "1.25%");

    // a change the grid's guard refuses: the condition in force, as typed
    grid.model()->conditionsGuard = [](const QList<FilterCondition>&) { return false; };
    grid.setFilterRowText("n", "9");
    EXPECT_EQ(grid.filterRowText("n"), "1,25");
    grid.model()->conditionsGuard = nullptr;
    // once cleared, a refused text leaves the cell empty, as no condition holds
    grid.setFilterRowText("n", "");
    EXPECT_TRUE(grid.conditions().isEmpty());
    sink.texts.clear();
    grid.setFilterRowText("n", "x");
    EXPECT_EQ(sink.texts.size(), 1);
    EXPECT_EQ(grid.filterRowText("n"), "");
    EXPECT_TRUE(grid.conditions().isEmpty());
    EXPECT_EQ(grid.model()->rowCount(), 2);
}

// Text cells stop at the length the column declares; a column without one
// takes any text, and a long stored value is opened whole.
TEST_F(CellEditorTest, TextCellsKeepToTheDeclaredLength)
{
    reset(QStringLiteral("t = repeat('t', 10000), v = null, c = null"));
    const struct {
        const char* field;
        int typed;
        int stored;
    } cases[] = {{"v", 60, 50}, {"c", 6, 4}, {"t", 1, 10001}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        QLineEdit* line = open(c.field);
        ASSERT_NE(line, nullptr);
        line->end(false);
        QTest::keyClicks(line, QString(c.typed, QLatin1Char('x')));
        grid.view()->commitOpenEditor();
        grid.navigate(KwrGrid::NavButton::Post);
        EXPECT_EQ(conn->scalar(QStringLiteral("select length(%1) from ce_t where id = 1").arg(c.field)).toInt(),
                  c.stored);
    }
    // pasting stops there too
    reset("v = null");
    QLineEdit* line = open("v");
    ASSERT_NE(line, nullptr);
    line->insert(QString(70, QLatin1Char('p')));
    EXPECT_EQ(line->text().size(), 50);
    grid.view()->commitOpenEditor(false);
}

// Every kind of date editor takes a whole date typed over its selected text,
// with a one- or two-digit day and month, and from its blank state; an
// impossible date is refused with a message and the old value stays.
TEST_F(CellEditorTest, DateEditorsTakeAWholeDateTypedOverTheSelection)
{
    enum class Kind { Box, BlankBox, Cell, DateCell, CellOpenedByTyping };
    const QDate old(2023, 12, 15);
    const struct {
        const char* typed;
        QDate expected;  // invalid: refused, the old value stays
    } inputs[] = {
        {"05.01.2024", {2024, 1, 5}},
        {"5.1.2024", {2024, 1, 5}},
        {"29.2.2024", {2024, 2, 29}},
        {"31.02.2024", {}},
        {"5.1.24", {}},
        {"5..2024", {}},
    };
    for (Kind kind : {Kind::Box, Kind::BlankBox, Kind::Cell, Kind::DateCell, Kind::CellOpenedByTyping}) {
        for (const auto& in : inputs) {
            SCOPED_TRACE(std::to_string(int(kind)) + " " + in.typed);
            sink.texts.clear();
            DateEdit box;
            DateEdit* editor = &box;
            const QString field = kind == Kind::Cell ? "dt" : "dc";
            if (kind == Kind::Box || kind == Kind::BlankBox) {
                box.setDate(old);
                if (kind == Kind::BlankBox) {
                    box.setMinimumDate(QDate(1900, 1, 1));
                    box.setSpecialValueText(" ");
                    box.setDate(box.minimumDate());
                }
                box.show();
                box.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
                box.setFocus();
            } else {
                reset(QStringLiteral("%1 = '2023-12-15'").arg(field));
                grid.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
                const QModelIndex i = cell(0, field);
                grid.view()->setFocus();
                grid.view()->setCurrentIndex(i);
                if (kind == Kind::CellOpenedByTyping)
                    QTest::keyClick(grid.view(), in.typed[0]);  // the first key opens the cell
                else
                    grid.view()->edit(i);
                editor = qobject_cast<DateEdit*>(grid.view()->indexWidget(i));
                ASSERT_NE(editor, nullptr);
            }
            const QDate before = editor->date();
            QString typed = QString::fromLatin1(in.typed);
            if (kind == Kind::CellOpenedByTyping)
                typed.remove(0, 1);
            else if (kind != Kind::BlankBox)
                QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, typed);
            EXPECT_EQ(editor->text().toStdString(), in.typed);  // shown as typed until taken
            const QDate want = in.expected.isValid() ? in.expected : (kind == Kind::BlankBox ? before : old);
            if (kind == Kind::Box || kind == Kind::BlankBox) {
                QTest::keyClick(editor, Qt::Key_Return);
                EXPECT_EQ(box.date().toString(Qt::ISODate).toStdString(), want.toString(Qt::ISODate).toStdString());
                EXPECT_FALSE(box.isTyping());
            } else {
                grid.view()->commitOpenEditor();
                EXPECT_EQ(ds->value(field).toDate().toString(Qt::ISODate).toStdString(),
                          want.toString(Qt::ISODate).toStdString());
                EXPECT_EQ(ds->state(), in.expected.isValid() ? Dataset::State::Edit : Dataset::State::Browse);
            }
            if (in.expected.isValid()) {
                EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
            } else {
                EXPECT_EQ(sink.texts.join('|').toStdString(),
                          QStringLiteral("'%1' nu este o data valida (zz.ll.aaaa).").arg(in.typed).toStdString());
            }
        }
    }
    // a click on the box (its calendar, its arrows) goes on from the typed date
    {
        DateEdit box(old);
        box.show();
        box.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
        box.setFocus();
        QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&box, "5.1.2024");
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(4, box.height() / 2));
        EXPECT_FALSE(box.isTyping());
        EXPECT_EQ(box.date(), QDate(2024, 1, 5));
    }

    // an empty cell opens blank: left so it stays empty, today typed is stored
    reset("dt = null, dc = null");
    const QModelIndex i = cell(0, "dt");
    grid.view()->setCurrentIndex(i);
    grid.view()->edit(i);
    grid.view()->commitOpenEditor();
    EXPECT_EQ(ds->state(), Dataset::State::Browse);
    EXPECT_TRUE(ds->value("dt").isNull());
    grid.view()->edit(i);
    auto* editor = qobject_cast<DateEdit*>(grid.view()->indexWidget(i));
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QDate::currentDate().toString("d.M.yyyy"));
    grid.view()->commitOpenEditor();
    EXPECT_EQ(ds->value("dt").toDate(), QDate::currentDate());
    grid.navigate(KwrGrid::NavButton::Cancel);
}

// A date-and-time cell shows its value day first and takes a whole value
// typed over it (dd.MM.yyyy HH:mm:ss, HH:mm or a bare date) as the wall-clock
// time it names, whatever the machine's zone, an hour a zone skips included;
// an impossible value is refused with a message and the cell keeps its
// value; a cell opened and left writes nothing.
TEST_F(CellEditorTest, DateTimeCellsTakeTheDayFirstFormUnshifted)
{
    const struct {
        const char* typed;
        const char* stored;  // nullptr: refused
        const char* skippedIn = "";  // the zone that has no such hour
    } inputs[] = {
        {"05.03.2026 10:00:00", "2026-03-05 10:00:00"},
        {"5.3.2026 9:05", "2026-03-05 09:05:00"},
        {"05.03.2026", "2026-03-05 00:00:00"},
        {"29.03.2026 03:30:00", "2026-03-29 03:30:00", "Europe/Bucharest"},
        {"08.03.2026 02:30", "2026-03-08 02:30:00", "America/New_York"},
        {"31.02.2026 10:00:00", nullptr},
        {"05.03.2026 24:00", nullptr},
        {"05.03.2026 10:0", nullptr},
        {"1 Jan 2000", nullptr},
    };
    for (const char* zone : {"UTC", "Europe/Bucharest", "America/New_York"}) {
        const test::ZoneScope scope(zone);
        connectGrid();
        const QModelIndex i = cell(0, "ts");
        auto openCell = [&]() -> DateTimeEdit* {
            grid.activateWindow();
            grid.view()->setFocus();
            grid.view()->setCurrentIndex(i);
            grid.view()->edit(i);
            return qobject_cast<DateTimeEdit*>(grid.view()->indexWidget(i));
        };
        for (const auto& in : inputs) {
            SCOPED_TRACE(std::string(zone) + " " + in.typed);
            reset("ts = '2023-12-15 08:30:00'");
            sink.texts.clear();
            DateTimeEdit* editor = openCell();
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->text(), "15.12.2023 08:30:00");
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, QString::fromLatin1(in.typed));
            grid.view()->commitOpenEditor();
            if (!in.stored) {
                EXPECT_EQ(sink.texts.size(), 1);
                EXPECT_TRUE(sink.texts.value(0).endsWith("(zz.ll.aaaa hh:mm:ss).")) << sink.texts.value(0).toStdString();
                EXPECT_EQ(ds->state(), Dataset::State::Browse);
                EXPECT_EQ(cell(0, "ts").data().toString(), "15.12.2023 08:30:00");
                continue;
            }
            EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
            const QString st = QString::fromLatin1(in.stored);
            const QString shown = st.mid(8, 2) + '.' + st.mid(5, 2) + '.' + st.left(4) + st.mid(10);
            EXPECT_EQ(cell(0, "ts").data().toString(), shown);
            grid.navigate(KwrGrid::NavButton::Post);
            EXPECT_EQ(stored("ts"), in.stored);
            EXPECT_EQ(cell(0, "ts").data().toString(), shown);  // as read back
        }
        // opened and left, on a value or on an empty cell: nothing is written
        for (const char* value : {"'2023-12-15 08:30:00'", "null"}) {
            SCOPED_TRACE(std::string(zone) + " untouched " + value);
            reset(QStringLiteral("ts = %1").arg(value));
            ASSERT_NE(openCell(), nullptr);
            grid.view()->commitOpenEditor();
            EXPECT_EQ(ds->state(), Dataset::State::Browse);
            EXPECT_EQ(stored("ts"), QString::fromLatin1(value).remove('\'').replace("null", "NULL"));
        }
    }
}

// A date box after Tab shows the date it took and leaves; a whole date is
// taken whatever part of the box was selected, one part typed changes that
// part only and Tab goes on to the next part; an impossible date is refused
// at Tab with a message and the box shows its old date.
TEST_F(CellEditorTest, DateBoxesTakeTheirDateAtTab)
{
    enum Selected { All, Day, Month, Year, AtEnd, AfterDay };  // the last two: no selection, a cursor
    const struct {
        QDate opens;
        Selected selected;
        const char* typed;
        QDate took;            // invalid: refused, the box keeps its date
        QDateTimeEdit::Section next;  // NoSection: Tab left the box
    } cases[] = {
        {{2023, 12, 15}, All, "07.04.2026", {2026, 4, 7}, QDateTimeEdit::NoSection},
        {{1899, 12, 30}, Day, "01.01.2020", {2020, 1, 1}, QDateTimeEdit::NoSection},
        {{2023, 12, 15}, Month, "1.1.2020", {2020, 1, 1}, QDateTimeEdit::NoSection},
        {{2023, 12, 15}, Year, "07.04.2026", {2026, 4, 7}, QDateTimeEdit::NoSection},
        {{2023, 12, 5}, Day, "15", {2023, 12, 15}, QDateTimeEdit::MonthSection},
        {{2023, 12, 5}, Day, "1506", {2023, 6, 15}, QDateTimeEdit::MonthSection},
        {{2023, 12, 5}, Month, "2", {2023, 2, 5}, QDateTimeEdit::YearSection},
        {{2023, 12, 5}, Year, "2020", {2020, 12, 5}, QDateTimeEdit::NoSection},
        {{2023, 12, 15}, All, "31.02.2026", {}, QDateTimeEdit::NoSection},
        {{2023, 12, 15}, Day, "31.02.2026", {}, QDateTimeEdit::NoSection},
        {{2023, 12, 31}, Month, "02", {}, QDateTimeEdit::NoSection},
        {{2023, 12, 5}, Year, "20", {}, QDateTimeEdit::NoSection},
        // no part selected: the keys edit the text shown ('\b' a Backspace)
        {{2026, 3, 15}, AtEnd, "\b5", {2025, 3, 15}, QDateTimeEdit::NoSection},
        {{2026, 3, 15}, AtEnd, "\b\b\b\b\b\b\b\b\b8.04.2024", {2024, 4, 18}, QDateTimeEdit::NoSection},
        {{2026, 3, 15}, AfterDay, "\b6", {2026, 3, 16}, QDateTimeEdit::NoSection},
        {{2026, 3, 15}, AfterDay, "7", {}, QDateTimeEdit::NoSection},
        {{2026, 3, 15}, AtEnd, "\b\b\b5", {}, QDateTimeEdit::NoSection},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opens.toString(Qt::ISODate).toStdString() + " " + std::to_string(c.selected) + " " + c.typed);
        sink.texts.clear();
        QWidget w;
        auto* lay = new QVBoxLayout(&w);
        auto* box = new DateEdit(&w);
        box->setMinimumDate(QDate(1899, 12, 30));
        box->setDate(c.opens);
        auto* after = new QLineEdit(&w);
        lay->addWidget(box);
        lay->addWidget(after);
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        box->setFocus();
        auto* line = box->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        const int starts[] = {0, 0, 3, 6, 10, 2};
        const int lengths[] = {10, 2, 2, 4, 0, 0};
        if (lengths[c.selected])
            line->setSelection(starts[c.selected], lengths[c.selected]);
        else
            line->setCursorPosition(starts[c.selected]);
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        QTest::keyClick(box, Qt::Key_Tab);
        const QDate want = c.took.isValid() ? c.took : c.opens;
        EXPECT_EQ(box->date(), want);
        EXPECT_EQ(box->text(), want.toString("dd.MM.yyyy"));
        EXPECT_FALSE(box->isTyping());
        if (c.took.isValid()) {
            EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
            if (c.next == QDateTimeEdit::NoSection)
                EXPECT_TRUE(after->hasFocus());
            else {
                EXPECT_TRUE(box->hasFocus());
                EXPECT_EQ(box->currentSection(), c.next);
            }
        } else {
            EXPECT_EQ(sink.texts.size(), 1);
            EXPECT_TRUE(sink.texts.value(0).endsWith("' nu este o data valida (zz.ll.aaaa).")) << sink.texts.value(0).toStdString();
            EXPECT_TRUE(box->hasFocus());
        }
    }
}

// A date refused as a shortcut or a click asks for it stops what asked: the
// Alt+letter button, the shortcut, the clicked picture do not act, there is one
// message, and the box keeps the focus and its date; a good date is taken
// first and they act on it.
TEST_F(CellEditorTest, ARefusedDateStopsTheShortcutOrClickThatAskedForIt)
{
    QWidget w;
    auto* lay = new QVBoxLayout(&w);
    auto* box = new DateEdit(QDate(2023, 12, 15), &w);
    auto* button = new QPushButton(QStringLiteral("Cauta"), &w);
    button->setShortcut(QKeySequence(Qt::ALT | Qt::Key_C));
    auto* picture = new QLabel(QStringLiteral("cauta"), &w);
    picture->setFocusPolicy(Qt::ClickFocus);
    for (QWidget* x : {static_cast<QWidget*>(box), static_cast<QWidget*>(button), static_cast<QWidget*>(picture)})
        lay->addWidget(x);
    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), &w);
    QList<QDate> acted;
    QObject::connect(button, &QPushButton::clicked, &w, [&] { acted << box->date(); });
    QObject::connect(f2, &QShortcut::activated, &w, [&] { acted << box->date(); });
    struct Clicks : QObject {
        std::function<void()> onClick;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::MouseButtonRelease)
                onClick();
            return false;
        }
    } clicks;
    clicks.onClick = [&] { acted << box->date(); };
    picture->installEventFilter(&clicks);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    const std::pair<const char*, std::function<void()>> triggers[] = {
        {"Alt+C", [&] { QTest::keyClick(box, Qt::Key_C, Qt::AltModifier); }},
        {"F2", [&] { QTest::keyClick(box, Qt::Key_F2); }},
        {"picture", [&] { QTest::mouseClick(picture, Qt::LeftButton); }},
    };
    for (const auto& [name, trigger] : triggers) {
        SCOPED_TRACE(name);
        box->setDate(QDate(2023, 12, 15));
        for (const char* typed : {"31.02.2026", "07.04.2026"}) {
            acted.clear();
            sink.texts.clear();
            box->setFocus();
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, QString::fromLatin1(typed));
            trigger();
            if (QString::fromLatin1(typed).startsWith("31")) {
                EXPECT_FALSE(button->isDown());  // a button's shortcut clicks it a moment later
                EXPECT_TRUE(acted.isEmpty());
                EXPECT_EQ(sink.texts, QStringList{"'31.02.2026' nu este o data valida (zz.ll.aaaa)."});
                EXPECT_EQ(box->date(), QDate(2023, 12, 15));
                EXPECT_EQ(box->text(), "15.12.2023");
                EXPECT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }, 10000));
            } else {
                EXPECT_TRUE(QTest::qWaitFor([&] { return !acted.isEmpty(); }, 10000));
                EXPECT_EQ(acted, QList<QDate>{QDate(2026, 4, 7)});
                EXPECT_TRUE(sink.texts.isEmpty());
            }
        }
    }
    // a later click on the picture acts again
    acted.clear();
    QTest::mouseClick(picture, Qt::LeftButton);
    EXPECT_EQ(acted.size(), 1);
}

// An empty date or date-and-time cell opens blank, and only a date typed or
// picked is written: Enter, Tab, Escape, a click elsewhere, letters, or the
// calendar opened (on the current month) and closed leave the row as it was,
// a new row included, which a move then drops.
TEST_F(CellEditorTest, AnEmptyDateCellStaysEmptyUnlessADateIsChosen)
{
    grid.setColumns({{.field = "n", .caption = "Numar"},
                     {.field = "dt"},
                     {.field = "ts"},
                     {.field = "dc", .editor = CellEditor::date()},
                     {.field = "v"}});
    grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    auto keys = [](QList<QKeyCombination> k) { return k; };
    const struct {
        const char* name;
        QList<QKeyCombination> keys;
        bool clickElsewhere = false;
        bool calendar = false;
    } actions[] = {
        {"Enter", keys({Qt::Key_Return})},
        {"Tab", keys({Qt::Key_Tab})},
        {"Escape", keys({Qt::Key_Escape})},
        {"abc Enter", keys({Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_Return})},
        {"click elsewhere", {}, true},
        {"calendar closed, Enter", keys({Qt::Key_Return}), false, true},
    };
    for (const char* field : {"dt", "ts", "dc"}) {
        for (const bool newRow : {false, true}) {
            for (const auto& a : actions) {
                SCOPED_TRACE(std::string(field) + (newRow ? " new row " : " ") + a.name);
                reset("dt = null, ts = null, dc = null");
                sink.texts.clear();
                const int rows = ds->recordCount();
                grid.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
                grid.view()->setCurrentIndex(cell(0, field));
                if (newRow) {
                    grid.navigate(KwrGrid::NavButton::Insert);
                    grid.view()->commitOpenEditor(false);  // the first cell's, opened by "+"
                }
                grid.view()->setFocus();
                ClientGridModel* m = grid.clientModel();
                const QModelIndex i = grid.view()->currentIndex().siblingAtColumn(m->fieldIndex(field));
                grid.view()->setCurrentIndex(i);
                grid.view()->edit(i);
                const QPointer<QDateTimeEdit> editor = qobject_cast<QDateTimeEdit*>(grid.view()->indexWidget(i));
                ASSERT_NE(editor, nullptr);
                ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }, 10000));
                EXPECT_EQ(editor->text().trimmed(), "");
                if (a.calendar) {
                    QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(editor->width() - 4, editor->height() / 2));
                    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 10000));
                    const QDate today = QDate::currentDate();
                    EXPECT_EQ(editor->calendarWidget()->yearShown(), today.year());
                    EXPECT_EQ(editor->calendarWidget()->monthShown(), today.month());
                    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
                    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 10000));
                    EXPECT_EQ(editor->text().trimmed(), "");
                }
                for (const QKeyCombination k : a.keys)
                    QTest::keyClick(QApplication::focusWidget(), k.key(), k.keyboardModifiers());
                if (a.clickElsewhere) {
                    const QRect r = grid.view()->visualRect(grid.view()->currentIndex().siblingAtColumn(m->fieldIndex("v")));
                    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, r.center());
                }
                EXPECT_TRUE(QTest::qWaitFor([&] { return !editor || !editor->isVisible(); }, 10000))
                    << "the cell stayed open (a guard against a hang)";
                grid.view()->commitOpenEditor(false);  // the next cell's, opened by Tab
                EXPECT_TRUE(ds->value(field).isNull()) << ds->value(field).toString().toStdString();
                EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
                if (newRow) {
                    grid.navigate(KwrGrid::NavButton::First);  // the untouched row is dropped
                    EXPECT_EQ(ds->recordCount(), rows);
                } else
                    EXPECT_EQ(ds->state(), Dataset::State::Browse);
                EXPECT_EQ(stored(field), "NULL");
                EXPECT_EQ(conn->scalar("select count(*) from ce_t").toInt(), 2);
            }
        }
    }
}

// Tab in a "..." cell keeps what was typed and goes on to the next cell, as
// in a text cell, in a grid whose Tab moves between cells; Alt+Down opens the
// picker and the cell stays open.
TEST_F(CellEditorTest, TabInAnEllipsisCellKeepsTheTextAndMovesOn)
{
    grid.setColumns({{.field = "v", .editor = CellEditor::ellipsis()}, {.field = "t"}});
    QStringList picked;
    QObject::connect(&grid, &KwrGrid::ellipsisClicked, &grid, [&](const QString& f) { picked << f; });
    grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    grid.setEnterMovesToNextCell(true, true);
    {
        for (const char* field : {"v", "t"}) {  // the "..." cell and a text cell
            SCOPED_TRACE(field);
            reset("v = 'vechi', t = 'vechi'");
            grid.view()->setFocus();
            picked.clear();
            QLineEdit* line = open(field);
            if (!line)
                line = grid.view()->indexWidget(cell(0, field))->findChild<QLineEdit*>(QStringLiteral("text"));
            ASSERT_NE(line, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return line->hasFocus(); }, 10000));
            QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(line, "nou");
            if (QString::fromLatin1(field) == "v") {
                QTest::keyClick(line, Qt::Key_Down, Qt::AltModifier);
                EXPECT_EQ(picked, QStringList{"v"});
                EXPECT_TRUE(line->hasFocus());
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(ds->value(field).toString(), "nou");
            EXPECT_NE(grid.view()->currentIndex().column(), grid.clientModel()->fieldIndex(field));
            // what is typed next goes to the next cell, not to a button
            QWidget* next = QApplication::focusWidget();
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(qobject_cast<QToolButton*>(next), nullptr) << next->metaObject()->className();
            grid.view()->commitOpenEditor(false);
            grid.navigate(KwrGrid::NavButton::Post);
            EXPECT_EQ(stored(field), "nou");
        }
    }
}

namespace {

// What an open cell editor shows: a date box's text or a line's.
QString shownText(const QWidget* editor)
{
    if (auto* box = qobject_cast<const QDateTimeEdit*>(editor))
        return box->text();
    if (auto* line = qobject_cast<const QLineEdit*>(editor))
        return line->text();
    return QStringLiteral("?");
}

// A wheel turned over w by the user (spontaneous, as the window system gives it).
void turnWheel(QWidget* w)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(w, &e);
}

}  // namespace

// A value typed into an open cell (a date, a date and time, a number;
// refused if it were read) answers every way out alike. Escape throws it
// away: no message, the stored value back. A wheel over a box of the window
// changes nothing and leaves the cell open as typed. The focus taken with no
// button down (the wheel's reason) refuses it once and stops no later click.
// Another window taking the focus: one message, the cell stays open on its
// value and has the focus back.
TEST_F(CellEditorTest, AnOpenCellAnswersEveryWayOutAlike)
{
    grid.setColumns({{.field = "dt"}, {.field = "ts"}, {.field = "n", .caption = "Numar"}, {.field = "b"},
                     {.field = "v"}});
    grid.setFilterRowVisible(true);
    QWidget other;
    other.resize(200, 100);
    other.show();
    const struct {
        const char* field;
        const char* typed;
        const char* opened;
        const char* stored;
    } editors[] = {
        {"dt", "31.02.2026", "15.12.2023", "2023-12-15"},
        {"ts", "31.02.2026 10:00:00", "15.12.2023 08:30:00", "2023-12-15 08:30:00"},
        {"n", "1.2.3", "9", "9"},
    };
    enum class Way { Escape, Wheel, FocusWithoutClick, OtherWindow };
    const std::pair<Way, const char*> ways[] = {{Way::Escape, "Escape"},
                                                {Way::Wheel, "wheel over a filter box"},
                                                {Way::FocusWithoutClick, "focus taken with no button down"},
                                                {Way::OtherWindow, "another window"}};
    QComboBox* filterBox = grid.findChild<QWidget*>("filterRow")->findChild<QComboBox*>();
    ASSERT_NE(filterBox, nullptr);
    auto* filterLine = grid.findChild<QLineEdit*>("filter_v");
    ASSERT_NE(filterLine, nullptr);
    for (const auto& ed : editors)
        for (const auto& [way, wayName] : ways) {
            SCOPED_TRACE(std::string(ed.field) + ", " + wayName);
            reset("dt = '2023-12-15', ts = '2023-12-15 08:30:00', n = 9");
            sink.texts.clear();
            grid.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
            const QModelIndex i = cell(0, ed.field);
            grid.view()->setFocus();
            grid.view()->setCurrentIndex(i);
            grid.view()->edit(i);
            const QPointer<QWidget> editor = grid.view()->indexWidget(i);
            ASSERT_TRUE(editor);
            ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }, 10000));
            ASSERT_EQ(shownText(editor), ed.opened);
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, QString::fromLatin1(ed.typed));
            ASSERT_EQ(shownText(editor), ed.typed);
            switch (way) {
            case Way::Escape:
                QTest::keyClick(editor, Qt::Key_Escape);
                EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
                EXPECT_FALSE(grid.view()->isEditing());
                EXPECT_EQ(ds->state(), Dataset::State::Browse);
                EXPECT_EQ(i.data().toString().toStdString(), ed.opened);
                break;
            case Way::Wheel:
                turnWheel(filterBox);
                QCoreApplication::processEvents();
                EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
                EXPECT_EQ(filterBox->currentText(), "");
                EXPECT_TRUE(grid.filterBarTexts().isEmpty());
                ASSERT_TRUE(editor);
                EXPECT_TRUE(editor->hasFocus());
                EXPECT_EQ(shownText(editor), ed.typed);
                EXPECT_EQ(grid.model()->rowCount(), 2);
                grid.view()->commitOpenEditor(false);
                break;
            case Way::FocusWithoutClick:
            case Way::OtherWindow:
                if (way == Way::OtherWindow)
                    other.activateWindow();
                else
                    filterLine->setFocus(Qt::MouseFocusReason);
                ASSERT_TRUE(QTest::qWaitFor([&] { return !sink.texts.isEmpty(); }, 10000));
                QCoreApplication::processEvents();
                EXPECT_EQ(sink.texts.size(), 1) << sink.texts.join('|').toStdString();
                ASSERT_TRUE(editor) << "the cell's editor was deleted";
                EXPECT_TRUE(grid.view()->isEditing());
                EXPECT_EQ(shownText(editor), ed.opened);
                EXPECT_TRUE(QTest::qWaitFor([&] { return grid.isActiveWindow() && editor && editor->hasFocus(); }, 10000));
                // the next click acts at once
                QTest::mouseClick(grid.navigatorButton(KwrGrid::NavButton::Cancel), Qt::LeftButton);
                EXPECT_FALSE(grid.view()->isEditing());
                EXPECT_EQ(ds->state(), Dataset::State::Browse);
                break;
            }
            grid.view()->commitOpenEditor(false);
            EXPECT_EQ(stored(ed.field), ed.stored);
        }
}

// A date cell, empty or not, takes digits and dots only: letters and keys
// with Alt type nothing (a window's Alt shortcut acts), and the cell is left
// as it was without a word. Every date typed is stored or refused with a
// message: the day an empty editor shows as blank is no date of its own.
TEST_F(CellEditorTest, ADateCellTakesOnlyDates)
{
    grid.setColumns({{.field = "dt"}, {.field = "ts"}});
    QShortcut altX(QKeySequence(Qt::ALT | Qt::Key_X), &grid);
    int acted = 0;
    QObject::connect(&altX, &QShortcut::activated, &grid, [&] { ++acted; });
    grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    auto openCell = [&](const char* field) -> QPointer<QDateTimeEdit> {
        const QModelIndex i = cell(0, field);
        grid.view()->setFocus();
        grid.view()->setCurrentIndex(i);
        grid.view()->edit(i);
        QPointer<QDateTimeEdit> e = qobject_cast<QDateTimeEdit*>(grid.view()->indexWidget(i));
        if (e)
            QTest::qWaitFor([&] { return e->hasFocus(); }, 10000);
        return e;
    };
    for (const char* field : {"dt", "ts"})
        for (const char* value : {"null", "'2023-12-15'"})
            for (const bool shortcut : {false, true}) {
                SCOPED_TRACE(std::string(field) + " " + value + (shortcut ? " with Alt+X" : ""));
                reset(QStringLiteral("%1 = %2").arg(field, value));
                sink.texts.clear();
                acted = 0;
                altX.setEnabled(shortcut);
                const QPointer<QDateTimeEdit> e = openCell(field);
                ASSERT_TRUE(e);
                const QString opened = e->text();
                QTest::keyClicks(e, "abc");
                QTest::keyClick(e, Qt::Key_X, Qt::AltModifier);
                QTest::keyClick(e, Qt::Key_X, Qt::AltModifier);
                EXPECT_EQ(e->text(), opened);
                EXPECT_EQ(acted, shortcut ? 2 : 0);
                QTest::keyClick(e, Qt::Key_Return);
                grid.view()->commitOpenEditor();
                EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
                EXPECT_EQ(ds->state(), Dataset::State::Browse);
                EXPECT_EQ(stored(field), QString(value) == "null" ? "NULL" : QString(field) == "dt" ? "2023-12-15" : "2023-12-15 00:00:00");
            }
    altX.setEnabled(false);

    const struct {
        const char* field;
        const char* typed;
        const char* stored;  // nullptr: refused with a message
    } dates[] = {
        {"dt", "12.09.1752", nullptr},
        {"dt", "13.09.1752", nullptr},
        {"dt", "14.09.1752", "1752-09-14"},
        {"ts", "13.09.1752 10:00:00", nullptr},
        {"ts", "14.09.1752 00:00:00", "1752-09-14 00:00:00"},
    };
    for (const auto& d : dates) {
        SCOPED_TRACE(std::string(d.field) + " " + d.typed);
        reset("dt = null, ts = null");
        sink.texts.clear();
        const QPointer<QDateTimeEdit> e = openCell(d.field);
        ASSERT_TRUE(e);
        QTest::keyClicks(e, QString::fromLatin1(d.typed));
        QTest::keyClick(e, Qt::Key_Return);
        // Enter is taken on the event loop: the cell closes, or a message keeps it open
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sink.texts.isEmpty() || !grid.view()->isEditing(); }, 10000));
        grid.view()->commitOpenEditor(false);
        if (ds->isEditing())
            grid.navigate(KwrGrid::NavButton::Post);
        if (d.stored) {
            EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
            EXPECT_EQ(stored(d.field), d.stored);
        } else {
            EXPECT_EQ(sink.texts.size(), 1);
            EXPECT_TRUE(sink.texts.value(0).startsWith(QStringLiteral("'%1' nu este o data").arg(d.typed)))
                << sink.texts.join('|').toStdString();
            EXPECT_EQ(stored(d.field), "NULL");
        }
    }
}
