#include "admin/viewer/TfrmExportTable.h"
#include "core/RunTime.h"
#include "core/Startup.h"
#include "core/TdmKWR.h"
#include "core/export/Tfrm_Export_Grid.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "platform/Seams.h"
#include "support/ConsoleSuite.h"
#include "support/TestDb.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kwr;
using namespace kwr::admin;

namespace {

class TableViewerTest : public test::ConsoleSuite<TableViewerTest> {
public:
    static constexpr const char* kTag = "viewer";

protected:
    static void SetUpTestSuite()
    {
        ConsoleSuite::SetUpTestSuite();
        auto c = test::connect(db_->name());
        c->exec(R"(create table "Mixt Caz" (nr integer, eticheta text))");
        c->exec(R"(insert into "Mixt Caz" values (1200, 'a'), (34, 'b'))");
        c->exec("create schema arhiva");
        c->exec("create table arhiva.mare as select g as nr, 'rand ' || g as text_rand "
                "from generate_series(1, 100000) g");
        c->exec("create view arhiva.vedere as select * from arhiva.mare");
        c->exec("create materialized view arhiva.primele as select nr, text_rand from arhiva.mare where nr <= 10");
        c->exec("create sequence arhiva.secventa");
        c->exec("create table arhiva.conturi (cod text, operator_parola text, user_pass text, passport text, "
                "\"SmtpPsw\" text)");
        c->exec("insert into arhiva.conturi values ('c1', 'taina1', 'taina2', 'RO123', 'taina3'), "
                "('c2', null, null, null, null)");
        c->exec("create view arhiva.conturi_v as select cod, operator_parola from arhiva.conturi");
        c->exec("insert into vantor_schimbare_parola values ('ANA', '2026-03-29 03:30:00.123456', 'taina4')");
        c->exec("insert into config_vantor (id, parola_lungime_minima) values (1, 12345) "
                "on conflict (id) do update set parola_lungime_minima = 12345");
    }
    void SetUp() override
    {
        ConsoleSuite::SetUp();
        w = std::make_unique<TfrmExportTable>();
        w->show();
    }
    void TearDown() override
    {
        w.reset();
        ConsoleSuite::TearDown();
    }
    void open(const QString& name)
    {
        sink.texts.clear();
        w->cbTables->setEditText(name);
        w->Button1Click();
    }

    std::unique_ptr<TfrmExportTable> w;
};

// Only a table's name is read: anything else is refused with a message and
// the grid stays empty; the text never becomes part of a statement.
TEST_F(TableViewerTest, RefusesWhatIsNotATable)
{
    EXPECT_EQ(w->cbTables->count(), 3);
    EXPECT_EQ(w->cbTables->currentText(), "articol");
    const struct {
        const char* typed;
        const char* message;
    } cases[] = {
        {"nu_exista", "Tabela \"nu_exista\" nu exista."},
        {"arhiva.secventa", "\"arhiva.secventa\" nu este o tabela sau o vedere."},
        {"articol_seq_none; drop table partener", "\"articol_seq_none; drop table partener\" nu este un nume de tabela."},
        {"partener where false", "\"partener where false\" nu este un nume de tabela."},
        {"", "Alegeti o tabela."},
    };
    for (const auto& c : cases) {
        open(c.typed);
        EXPECT_EQ(sink.texts, QStringList{c.message}) << c.typed;
        EXPECT_EQ(w->cxGrid1->model(), nullptr) << c.typed;
    }
    auto check = test::connect(db_->name());
    EXPECT_TRUE(check->scalar("select to_regclass('partener') is not null").toBool());
}

// Names as SQL reads them: unquoted parts fold to lower case, quoted ones
// keep case and spaces, schema.table; each table shows only its own columns.
TEST_F(TableViewerTest, MixedCaseAndSchemaQualifiedNames)
{
    open("Articol");
    ASSERT_TRUE(sink.texts.isEmpty()) << qPrintable(sink.texts.join("\n"));
    EXPECT_TRUE(w->cxGrid1->fieldNames().contains("articol"));
    open("public.Partener");
    ASSERT_TRUE(sink.texts.isEmpty()) << qPrintable(sink.texts.join("\n"));
    EXPECT_TRUE(w->cxGrid1->fieldNames().contains("partener"));
    EXPECT_FALSE(w->cxGrid1->fieldNames().contains("articol"));
    open("partener_banca");
    EXPECT_EQ(w->cxGrid1->fieldNames(),
              (QStringList{"partener", "cont_banca", "banca", "sucursala", "moneda", "discontinued", "da_nu_implicit",
                           "data_export", "data_import"}));
    open(R"("Mixt Caz")");
    ASSERT_TRUE(sink.texts.isEmpty()) << qPrintable(sink.texts.join("\n"));
    EXPECT_EQ(w->cxGrid1->fieldNames(), (QStringList{"nr", "eticheta"}));
    EXPECT_EQ(w->cxGrid1->model()->totalRecords(), 2);
    EXPECT_FALSE(w->cxGrid1->footerText("nr").isEmpty());   // the sum of a column "nr"
    open("Mixt Caz");   // unquoted: a name with a space is no name
    EXPECT_EQ(sink.texts.size(), 1);
}

// Views and materialised views are read as tables are (read-only).
TEST_F(TableViewerTest, ViewsAndMaterialisedViewsAreRead)
{
    const struct {
        const char* typed;
        qint64 rows;
    } cases[] = {{"arhiva.vedere", 100000}, {"arhiva.primele", 10}};
    for (const auto& c : cases) {
        open(c.typed);
        ASSERT_TRUE(sink.texts.isEmpty()) << c.typed << ": " << qPrintable(sink.texts.join("\n"));
        EXPECT_EQ(w->cxGrid1->fieldNames(), (QStringList{"nr", "text_rand"})) << c.typed;
        ASSERT_NE(w->cxGrid1->lazyModel(), nullptr) << c.typed;
        w->cxGrid1->lazyModel()->waitForTotals();  // the count comes after the first page
        EXPECT_EQ(w->cxGrid1->model()->totalRecords(), c.rows) << c.typed;
        EXPECT_FALSE(w->cxGrid1->model()->flags(w->cxGrid1->model()->index(0, 0)) & Qt::ItemIsEditable) << c.typed;
    }
}

// Password columns (text columns named so) are masked in the grid, their
// values never read into it, not filterable and left out of the export;
// other columns, "passport" and dates and numbers named after a password
// among them, are shown, filtered and exported.
TEST_F(TableViewerTest, PasswordColumnsAreMaskedAndNotExported)
{
    const QString dots(8, QChar(0x2022));
    const struct {
        const char* typed;
        QStringList masked;
        QStringList shown;
        const char* written;  // a value the export holds
    } cases[] = {
        {"arhiva.conturi", {"operator_parola", "user_pass", "SmtpPsw"}, {"cod", "passport"}, "RO123"},
        {"arhiva.conturi_v", {"operator_parola"}, {"cod"}, "c1"},
        {"emitent", {"operator_parola", "em_outgoing_email_psw"}, {"emitent"}, "KWR"},
        {"vantor_schimbare_parola", {"parola"}, {"emitent", "data_parola"}, "29.03.2026 03:30:00"},
        {"config_vantor", {}, {"parola_lungime_minima", "parola_nr_zile_valabilitate"}, "12345"},
    };
    QTemporaryDir dir;
    RecordingFileDialogs files;
    setFileDialogs(&files);
    for (const auto& c : cases) {
        open(c.typed);
        ASSERT_TRUE(sink.texts.isEmpty()) << c.typed << ": " << qPrintable(sink.texts.join("\n"));
        GridModel* m = w->cxGrid1->model();
        bool someMasked = false;
        for (int r = 0; r < m->rowCount(); ++r)
            for (const QString& f : c.masked) {
                const QModelIndex i = m->index(r, m->fieldIndex(f));
                const QString shown = m->data(i).toString();
                EXPECT_TRUE(shown.isEmpty() || shown == dots) << c.typed << " " << qPrintable(f);
                EXPECT_TRUE(m->data(i, Qt::EditRole).isNull() || m->data(i, Qt::EditRole).toString() == dots);
                someMasked = someMasked || shown == dots;
            }
        EXPECT_EQ(someMasked, !c.masked.isEmpty()) << c.typed;
        for (const QString& f : c.shown)
            EXPECT_NE(m->data(m->index(0, m->fieldIndex(f))).toString(), dots) << c.typed << " " << qPrintable(f);
        for (const QString& f : c.masked + c.shown)
            EXPECT_EQ(w->cxGrid1->findChild<QLineEdit*>("filter_" + f) != nullptr, c.shown.contains(f))
                << c.typed << " " << qPrintable(f);
        QStringList exported;
        for (const ExportColumn& e : w->cxGrid1->exportColumns())
            exported << e.name;
        for (const QString& f : c.masked)
            EXPECT_FALSE(exported.contains(f)) << c.typed << " " << qPrintable(f);
        for (const QString& f : c.shown)
            EXPECT_TRUE(exported.contains(f)) << c.typed << " " << qPrintable(f);

        const QString base = dir.filePath(QString::fromLatin1(c.typed).replace('.', '_'));
        files.answers << base;
        QTimer::singleShot(0, [] {
            frm_Export_Grid()->setTip(Tfrm_Export_Grid::Csv);
            frm_Export_Grid()->cxButton1Click();
        });
        w->Button2Click();
        QFile f(base + ".csv");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.typed << ": " << qPrintable(sink.texts.join("\n"));
        const QByteArray text = f.readAll();
        for (const char* secret : {"taina1", "taina2", "taina3", "taina4", "kqz"})
            EXPECT_FALSE(text.contains(secret)) << c.typed << " " << secret;
        EXPECT_FALSE(text.contains(dots.toUtf8())) << c.typed;
        for (const QString& col : c.shown)
            EXPECT_TRUE(text.contains(col.toUtf8())) << c.typed << " " << qPrintable(col);
        EXPECT_TRUE(text.contains(c.written)) << c.typed;
    }
    setFileDialogs(nullptr);
}

// A big table opens at once: one page is read; the export reads every row.
TEST_F(TableViewerTest, BigTableReadLazilyAndExportedWhole)
{
    open("arhiva.mare");
    ASSERT_TRUE(sink.texts.isEmpty()) << qPrintable(sink.texts.join("\n"));
    LazyGridModel* m = w->cxGrid1->lazyModel();
    ASSERT_NE(m, nullptr);
    m->waitForTotals();
    EXPECT_EQ(m->totalRecords(), 100000);
    EXPECT_LE(m->rowCount(), m->pageSize() * 2);
    EXPECT_TRUE(m->canFetchMore({}));

    QTemporaryDir dir;
    RecordingFileDialogs files;
    setFileDialogs(&files);
    files.answers << dir.filePath("mare");
    QTimer::singleShot(0, [] {
        frm_Export_Grid()->setTip(Tfrm_Export_Grid::Csv);
        frm_Export_Grid()->cxButton1Click();
    });
    w->Button2Click();
    setFileDialogs(nullptr);
    QFile f(dir.filePath("mare.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(sink.texts.join("\n"));
    qint64 lines = 0;
    QByteArray last;
    while (!f.atEnd()) {
        const QByteArray l = f.readLine().trimmed();
        if (!l.isEmpty()) {
            ++lines;
            last = l;
        }
    }
    EXPECT_EQ(lines, 100001);   // the header and every row
    EXPECT_TRUE(last.contains("rand 100000")) << last.constData();
    EXPECT_LE(m->rowCount(), m->pageSize() * 2);   // the grid itself read no further
    w->close();
    EXPECT_FALSE(m->isOpen());
}

}  // namespace
