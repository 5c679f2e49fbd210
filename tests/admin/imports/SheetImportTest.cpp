#include "support/TestWorkbooks.h"

#include "admin/imports/SheetImport.h"
#include "admin/imports/TfrmImportSheet.h"
#include "core/RunTime.h"
#include "core/Startup.h"
#include "core/TdmKWR.h"
#include "platform/Seams.h"
#include "support/DatabaseSuite.h"
#include "support/TestDb.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kwr;
using namespace kwr::admin;
using kwr::test::Cell;
using kwr::test::Rows;

namespace {

const QStringList kArticleColumns = [] {
    QStringList c;
    for (const auto& col : articoleImportDef().columns)
        c << col.sheetColumn;
    return c;
}();

// One sheet row with the given cells by column name, the rest empty.
QVector<Cell> articleRow(const QHash<QString, Cell>& cells)
{
    QVector<Cell> row;
    for (const QString& c : kArticleColumns)
        row << cells.value(c);
    return row;
}

QVector<Cell> header(const QStringList& names)
{
    QVector<Cell> row;
    for (const QString& n : names)
        row << Cell(n);
    return row;
}

class SheetImportTest : public test::DatabaseSuite<SheetImportTest> {
public:
    static constexpr const char* kTag = "sheetimp";

protected:
    void SetUp() override
    {
        conn = test::connect(db_->name());
        conn->exec("delete from articol");
        conn->exec("delete from partener_banca");
        conn->exec("delete from partener");
    }
    QString file(const QString& name) { return dir.filePath(name); }
    int count(const QString& table) { return conn->scalar("select count(*) from " + table).toInt(); }

    std::unique_ptr<Connection> conn;
    QTemporaryDir dir;
};

}  // namespace

TEST_F(SheetImportTest, ArticlesFromAnXlsSheetWithTheLengthRuleAndGata)
{
    const QString name200 = QString(200, 'a');
    Rows rows{header(kArticleColumns)};
    rows << articleRow({{"articol", QString(201, 'x')}, {"cod_art", QStringLiteral("X1")}});
    rows << articleRow({{"articol", QStringLiteral("  Pix albastru  ")},
                        {"cod_art", qint64(1001)},
                        {"proc_tva", qint64(19)},
                        {"cod_bare", qint64(5941234567890)},
                        {"pret_vanz_lei", 2.35},
                        {"producator", QStringLiteral(" Pelikan ")},
                        {"da_nu_discount", true}});
    rows << articleRow({{"articol", name200}, {"stocabil", true}});
    rows << articleRow({{"articol", QStringLiteral("Pix albastru")}});  // already there
    rows << articleRow({{"articol", QStringLiteral("Caiet")}, {"pret_vanz_lei", QStringLiteral("doi lei")}});
    test::writeXls(file("a.xls"), {{"Sheet1", rows}});

    SheetImport imp(articoleImportDef());
    imp.open(file("a.xls"));
    ASSERT_EQ(imp.rowCount(), 5);
    const QStringList log = imp.importRows(*conn, "KWR");
    ASSERT_EQ(log.size(), 4) << log.join("\n").toStdString();
    EXPECT_EQ(log[0], "Inreg.= 1, mesaj=articol mai lung de 200 caractere");
    EXPECT_TRUE(log[1].startsWith("Inreg.= 4, mesaj=") && log[1].contains("articol_pkey")) << log[1].toStdString();
    EXPECT_TRUE(log[1].contains("DETAIL: Key (articol)=(Pix albastru) already exists.")) << log[1].toStdString();
    EXPECT_TRUE(log[2].startsWith("Inreg.= 5, mesaj=") && log[2].contains("numeric")) << log[2].toStdString();
    // a value the column does not take: the column is named
    EXPECT_TRUE(log[2].contains("(coloana pret_vanz_lei)")) << log[2].toStdString();
    EXPECT_EQ(log[3], "Gata");
    // the server's message and detail only: no statement excerpt with the
    // driver's statement name, no dump of the row
    for (const QString& line : log)
        for (const char* noise : {"qpsqlpstmt", "LINE 1", "EXECUTE", "Failing row", "^"})
            EXPECT_FALSE(line.contains(QLatin1String(noise))) << line.toStdString();

    EXPECT_EQ(count("articol"), 2);
    QSqlQuery q = conn->exec(
        "select articol, cod_art, proc_tva::text, cod_bare, pret_vanz_lei::text, producator, emitent, "
        "da_nu_stocabil, da_nu_discount, da_nu_avans, da_nu_operatie, da_nu_produs_finit, da_nu_component, "
        "da_nu_semifabricat from articol where articol = 'Pix albastru'");
    ASSERT_TRUE(q.next()) << "the name was not trimmed";
    EXPECT_EQ(q.value(1).toString(), "1001");
    EXPECT_EQ(q.value(2).toString(), "19.00");
    EXPECT_EQ(q.value(3).toString(), "5941234567890");
    EXPECT_EQ(q.value(4).toString(), "2.3500");
    EXPECT_EQ(q.value(5).toString(), "Pelikan");
    EXPECT_EQ(q.value(6).toString(), "KWR");
    EXPECT_TRUE(q.value(7).toBool());  // empty stocabil: the table's default
    EXPECT_TRUE(q.value(8).toBool());
    for (int i = 9; i <= 13; ++i)
        EXPECT_FALSE(q.isNull(i) || q.value(i).toBool()) << i;  // empty flags: false
    EXPECT_TRUE(conn->scalar("select da_nu_stocabil from articol where articol = :a", {{"a", name200}}).toBool());
}

TEST_F(SheetImportTest, PartnersFromXlsxWithoutGata)
{
    QStringList cols;
    for (const auto& c : parteneriImportDef().columns)
        cols << c.sheetColumn;
    auto row = [&](const QHash<QString, Cell>& cells) {
        QVector<Cell> r;
        for (const QString& c : cols)
            r << cells.value(c);
        return r;
    };
    Rows rows{header(cols)};
    rows << row({{"partener", QStringLiteral("SC Alfa SRL")},
                 {"reg_comert_data", QDate(2001, 7, 31)},
                 {"da_nu_client", true},
                 {"nr_zile_scadenta_default", qint64(30)},
                 {"limita_creditare_la_client", 1500.5},
                 {"discontinued", false}});
    rows << row({{"partener", QStringLiteral("SC Beta SRL")}, {"reg_comert_jud", QStringLiteral("J40/123456")}});
    test::writeXlsx(file("p.xlsx"), rows);

    SheetImport imp(parteneriImportDef());
    imp.open(file("p.xlsx"));
    const QStringList log = imp.importRows(*conn, "KWR");
    ASSERT_EQ(log.size(), 1) << log.join("\n").toStdString();
    EXPECT_TRUE(log[0].startsWith("Inreg.= 2, mesaj=") && log[0].contains("character varying(5)")
                && log[0].contains("(coloana reg_comert_jud)"))
        << log[0].toStdString();
    QSqlQuery q = conn->exec("select reg_comert_data, da_nu_client, nr_zile_scadenta_default, "
                             "limita_creditare_la_client, da_nu_furnizor from partener");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toDate(), QDate(2001, 7, 31));
    EXPECT_TRUE(q.value(1).toBool());
    EXPECT_EQ(q.value(2).toInt(), 30);
    EXPECT_EQ(q.value(3).toString(), "1500.5");
    EXPECT_TRUE(q.isNull(4));  // no defaults for partners
    EXPECT_FALSE(q.next());
}

// An empty yes/no cell is not sent: the column's default applies (none:
// null); the six article flags give false as before; a filled cell goes in
// as typed.
TEST_F(SheetImportTest, EmptyYesNoCellsTakeTheTablesDefault)
{
    struct Case {
        bool article;
        const char* sheetColumn;
        Cell cell;
        const char* column;
        const char* stored;  // as text; "" for null
    } cases[] = {
        {false, "discontinued", Cell(), "discontinued", "false"},
        {false, "discontinued", Cell(true), "discontinued", "true"},
        {false, "da_nu_client", Cell(), "da_nu_client", ""},
        {false, "da_nu_furnizor", Cell(false), "da_nu_furnizor", "false"},
        {true, "stocabil", Cell(), "da_nu_stocabil", "true"},
        {true, "stocabil", Cell(false), "da_nu_stocabil", "false"},
        {true, "da_nu_avans", Cell(), "da_nu_avans", "false"},
        {true, "da_nu_avans", Cell(true), "da_nu_avans", "true"},
    };
    int n = 0;
    for (const Case& k : cases) {
        const QString name = QStringLiteral("Rand %1").arg(++n);
        const SheetImportDef def = k.article ? articoleImportDef() : parteneriImportDef();
        const QString key = k.article ? "articol" : "partener";
        QStringList cols;
        for (const auto& c : def.columns)
            cols << c.sheetColumn;
        QVector<Cell> row;
        for (const QString& c : cols)
            row << (c == key ? Cell(name) : c == QLatin1String(k.sheetColumn) ? k.cell : Cell());
        const QString path = file(QStringLiteral("dn%1.xlsx").arg(n));
        test::writeXlsx(path, Rows{header(cols), row});

        SheetImport imp(def);
        imp.open(path);
        const QStringList log = imp.importRows(*conn, "KWR");
        const QString what = name + " " + k.sheetColumn;
        EXPECT_EQ(log, k.article ? QStringList{"Gata"} : QStringList{}) << what.toStdString();
        EXPECT_EQ(conn->scalar(QStringLiteral("select coalesce(%1::text, '') from %2 where %3 = :k")
                                   .arg(k.column, def.table, key),
                               {{"k", name}})
                      .toString(),
                  k.stored)
            << what.toStdString();
    }
}

TEST_F(SheetImportTest, RefusedSheetsWriteNothing)
{
    // a sheet without one of the columns the insert reads
    QStringList short_ = kArticleColumns;
    short_.removeAll("moneda");
    QVector<Cell> values;
    for (int i = 0; i < short_.size(); ++i)
        values << Cell(i == 0 ? Cell(QStringLiteral("Pix")) : Cell());
    test::writeXlsx(file("lipsa.xlsx"), Rows{header(short_), values});
    // the right columns on a sheet with another name
    test::writeXlsx(file("foaie.xlsx"), Rows{header(kArticleColumns), articleRow({{"articol", QStringLiteral("Pix")}})},
                    "Articole");
    test::writeFile(file("text.xls"), "articol;cod_art\nPix;1\n");

    SheetImport imp(articoleImportDef());
    // pressing import before any file was opened does nothing
    EXPECT_TRUE(imp.importRows(*conn, "KWR").isEmpty());

    imp.open(file("lipsa.xlsx"));
    try {
        imp.importRows(*conn, "KWR");
        FAIL() << "a sheet without moneda was imported";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("moneda")) << e.message().toStdString();
    }
    for (const char* bad : {"foaie.xlsx", "text.xls"}) {
        EXPECT_THROW(imp.open(file(bad)), Error) << bad;
        EXPECT_FALSE(imp.isOpen()) << bad;
        EXPECT_TRUE(imp.importRows(*conn, "KWR").isEmpty()) << bad;
    }
    EXPECT_EQ(count("articol"), 0);
}

TEST_F(SheetImportTest, WindowShowsTheSheetAndLogsTheImport)
{
    runStartup({test::host(), db_->name(), "KWR", "kqz", QString::number(test::port())});
    Rows rows{header(kArticleColumns)};
    rows << articleRow({{"articol", QString(201, 'y')}});
    rows << articleRow({{"articol", QStringLiteral("Radiera")}});
    rows << articleRow({{"articol", QStringLiteral("Creion")}});
    test::writeXls(file("w.xls"), {{"Sheet1", rows}});

    RecordingFileDialogs dialogs;
    dialogs.answers << file("w.xls");
    setFileDialogs(&dialogs);
    RecordingOpener opener;
    setOpener(&opener);
    {
        TfrmImport_Articole w;
        EXPECT_EQ(w.windowTitle(), "frmImport_Articole");
        w.Button2Click();  // nothing open: nothing happens
        EXPECT_TRUE(w.cxMemo1->toPlainText().isEmpty());
        w.cxButtonEdit1PropertiesButtonClick();
        EXPECT_EQ(w.cxButtonEdit1->text(), file("w.xls"));
        // the dialog keeps the desktop's own title: no component name
        ASSERT_EQ(dialogs.asked.size(), 1);
        EXPECT_EQ(dialogs.asked[0], "|");
        w.Button1Click();
        EXPECT_EQ(w.DBGrid1->model()->rowCount(), 3);
        EXPECT_EQ(w.DBGrid1->model()->columnCount(), 29);
        EXPECT_EQ(w.cxLabel2->text(), "Inreg.=1 din 3");
        w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(2, 0));
        EXPECT_EQ(w.cxLabel2->text(), "Inreg.=3 din 3");
        w.Button2Click();
        EXPECT_EQ(w.cxMemo1->toPlainText(), "Inreg.= 1, mesaj=articol mai lung de 200 caractere\nGata");
        qputenv("KWR_HELP_HOST", "https://127.0.0.1/");
        w.labelKWRhelpClick();
        ASSERT_EQ(opener.opened.size(), 1);
        EXPECT_TRUE(opener.opened[0].endsWith("/help_kwr/Model Import Articole Noi.xls"));
        w.close();
        EXPECT_EQ(w.DBGrid1->model()->rowCount(), 0);
    }
    // the shared connections stay up after the window closed
    EXPECT_TRUE(dmKWR->pgConn->isConnected());
    EXPECT_EQ(count("articol"), 2);

    TfrmImport_Parteneri p;
    EXPECT_EQ(p.windowTitle(), "frmImport_Parteneri");
    EXPECT_EQ(p.labelKWRhelp, nullptr);
    EXPECT_EQ(p.DBGrid1->model()->headerData(4, Qt::Horizontal).toString(), "reg_comert_judet");
    setFileDialogs(nullptr);
    setOpener(nullptr);
    delete dmKWR;
    dmKWR = nullptr;
}
