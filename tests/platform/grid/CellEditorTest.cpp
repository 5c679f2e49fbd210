// What a grid's cell editors take: numbers written one way under any locale,
// and text up to the length the column declares.

#include "data/Messages.h"
#include "platform/DateEdit.h"
#include "platform/grid/KwrGrid.h"
#include "support/DatabaseSuite.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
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
        test::connect(db_->name())
            ->exec("create table ce_t (id int primary key, n numeric, d double precision, i int, "
                   "v varchar(50), t text, c char(4), dt date, dc date);"
                   "insert into ce_t (id, n, d, i) values (1, 9, 9, 9), (2, 1.25, 0.5, 3)");
    }

    void SetUp() override
    {
        conn = test::connect(db_->name());
        ds = std::make_unique<Dataset>(conn.get(), "select * from ce_t order by id");
        ds->open();
        grid.setDataset(ds.get());
        grid.setColumns({{.field = "n", .caption = "Numar"},
                         {.field = "d", .caption = "Tarif"},
                         {.field = "i", .caption = "Bucati"},
                         {.field = "dc", .editor = CellEditor::date()}});
        grid.resize(900, 300);
        grid.show();
        setMessageSink(&sink);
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

    // an empty cell opens on today: left so it stays empty, today typed is stored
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
