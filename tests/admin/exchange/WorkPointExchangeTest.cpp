#include "admin/exchange/WorkPointExport.h"
#include "admin/exchange/WorkPointImport.h"
#include "data/xml/DataPacket.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

static std::ostream& operator<<(std::ostream& o, const QString& s) { return o << s.toStdString(); }

using namespace kwr;
using namespace kwr::admin;

namespace {

const QStringList kTables{"localit", "articol", "doc", "doc_poz", "doc_fin", "doc_creare",
                          "nir_poz_doc_sursa_poz", "doc_poz_stoc", "actiuni_baza_date"};

// Every row of the exchanged tables (and the action log), for "exactly as before".
QString snapshot(Connection& c)
{
    QString out;
    for (const QString& t : kTables)
        out += t + "=" + c.scalar("select coalesce(string_agg(x::text, '|' order by x::text), '') from " + t + " x")
                             .toString() + "\n";
    out += "fk=" + c.scalar("select count(*) from pg_constraint where conname = 'r_doc_doc__baza'").toString();
    return out;
}

// The rows of a table as the receiving side must see them: everything but
// the columns the import sets or leaves out by rule.
std::string content(Connection& c, const QString& t)
{
    return c.scalar("select coalesce(string_agg(v::text, '|' order by v::text), '') from (select to_jsonb(x) "
                    "- 'data_export' - 'data_import' - 'data_stoc' - 'data_listare' - 'cant_sold' - 'val_mon_inc' - 'val_mon_pl' - 'cod_bare' as v from " +
                    t + " x) y")
        .toString().replace("|", "\n").toStdString();
}

int count(Connection& c, const QString& sql) { return c.scalar(sql).toInt(); }

QString readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

qint64 packetRows(const QString& path)
{
    DataPacketReader r;
    r.open(path);
    QVector<QVariant> row;
    qint64 n = 0;
    while (r.next(row))
        ++n;
    return n;
}

// A packet's rows as text, without the export stamp (a repeat writes the
// rows as they are now: stamped).
QStringList packetText(const QString& path)
{
    DataPacketReader r;
    r.open(path);
    QVector<QVariant> row;
    QStringList out;
    const int stamp = r.fieldIndex("data_export");
    while (r.next(row)) {
        if (stamp >= 0)
            row[stamp] = QVariant();
        QStringList cells;
        for (const QVariant& v : row)
            cells << v.toString();
        out << cells.join(';');
    }
    out.sort();
    return out;
}

// Other areas' demo documents stay out: the source holds the exchange demo's day only.
const char* const kOnlyTheExchangeDay = R"(
delete from doc_poz_stoc where data_doc_e <> '2025-01-15' or data_doc_i <> '2025-01-15';
delete from doc_poz where data_doc <> '2025-01-15';
delete from doc_fin where data_doc_fin <> '2025-01-15' or data_doc_com <> '2025-01-15';
delete from doc where data_doc <> '2025-01-15';)";

struct Site {
    explicit Site(const QString& tag) : db(tag), conn(test::connect(db.name())) {}
    test::ScopedDatabase db;
    std::unique_ptr<Connection> conn;
};

class Exchange : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = std::make_unique<Site>("exsrc");
        target = std::make_unique<Site>("exdst");
        // the source's first export; the target has none of its documents and one article fewer
        source->conn->exec("delete from actiuni_baza_date where actiune = 'Export'");
        source->conn->exec(kOnlyTheExchangeDay);
        target->conn->exec("delete from doc_poz_stoc; delete from doc_creare; delete from doc_fin; "
                           "delete from nir_poz_doc_sursa_poz; delete from doc_poz; delete from doc; "
                           "delete from articol where articol = 'Vopsea alba 5L'");
        // dates and times keep their value whatever the sessions' styles and zones
        const QString admin = "postgres";
        auto a = test::connect(admin);
        a->exec("alter database " + source->db.name() + " set datestyle to 'German, DMY'");
        a->exec("alter database " + source->db.name() + " set timezone to 'America/New_York'");
        a->exec("alter database " + target->db.name() + " set datestyle to 'SQL, MDY'");
        a->exec("alter database " + target->db.name() + " set timezone to 'Asia/Tokyo'");
        source->conn = test::connect(source->db.name());
        target->conn = test::connect(target->db.name());
    }

    ExportResult exportFrom(Site& s, const QDateTime& repeatOf = {})
    {
        auto c = test::connect(s.db.name());
        WorkPointExport e(*c);
        ExportOptions o;
        o.targetRoot = out.path();
        o.emitent = "KWR";
        o.euPunctLucru = "SEDIU";
        o.repeatOf = repeatOf;
        return e.run(o);
    }

    ImportResult importInto(Site& s, const QString& folder)
    {
        auto c = test::connect(s.db.name());
        WorkPointImport i(*c);
        return i.run(folder, "ANA");
    }

    std::unique_ptr<Site> source, target;
    QTemporaryDir out;
};

TEST_F(Exchange, RoundTripCarriesEveryTableAndStampsBothSides)
{
    // text that XML must escape, line breaks and non-ASCII letters
    source->conn->exec("update doc_poz set obs = E'a \"b\" <c> & d\\r\\n''e''\\tț ș ă' where tip_doc = 'NIR' and scv = 1");
    const ExportResult e = exportFrom(*source);
    EXPECT_EQ(e.obs, "1");
    EXPECT_TRUE(QFileInfo(e.folder).isDir());
    EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1)
        << "no temporary folder is left";
    for (const QString& t : kTables.mid(0, 8))
        EXPECT_TRUE(QFileInfo::exists(QDir(e.folder).filePath(t + ".XML"))) << t.toStdString();

    QMap<QString, qint64> counts;
    for (const auto& [t, n] : e.counts)
        counts[t] = n;
    EXPECT_EQ(counts["doc"], 4);
    EXPECT_EQ(counts["doc_poz"], 6);
    EXPECT_EQ(counts["doc_poz_stoc"], 2);
    EXPECT_EQ(packetRows(QDir(e.folder).filePath("actiuni_baza_date.xml")), 1);

    // the log row carries the stamp, and exactly the written rows carry it too
    Connection& s = *source->conn;
    EXPECT_EQ(count(s, "select count(*) from actiuni_baza_date where actiune = 'Export' and obs = '1' and "
                       "data_actiune = '" + e.stamp + "'::timestamp"), 1);
    EXPECT_EQ(count(s, "select count(*) from doc where data_export = '" + e.stamp + "'::timestamp"), 4);
    EXPECT_EQ(count(s, "select count(*) from doc_poz where data_export is null"), 0);
    EXPECT_EQ(count(s, "select count(*) from localit where data_export is null"), 0);

    const ImportResult i = importInto(*target, e.folder);
    EXPECT_EQ(i.exportNumber, 1);
    EXPECT_EQ(i.sourcePL, "SEDIU");
    Connection& t = *target->conn;
    for (const char* table : {"doc", "doc_poz", "doc_fin", "doc_creare", "nir_poz_doc_sursa_poz", "doc_poz_stoc",
                                 "articol"})
        EXPECT_EQ(content(t, table), content(s, table)) << table;
    EXPECT_EQ(t.scalar("select obs from doc_poz where tip_doc = 'NIR' and scv = 1").toString(),
              QString::fromUtf8("a \"b\" <c> & d\r\n'e'\tț ș ă"));

    // the receiving side's own columns
    const QString m = "'" + i.stamp + "'::timestamp";
    EXPECT_EQ(count(t, "select count(*) from doc where data_import = " + m + " and data_export is null"), 4);
    EXPECT_EQ(count(t, "select count(*) from articol where data_import = " + m), 1) << "only the missing article";
    EXPECT_EQ(count(t, "select count(*) from articol where articol = 'Vopsea alba 5L' and cod_bare is null"), 1);
    EXPECT_EQ(count(t, "select count(*) from doc where val_mon_inc = 0 and val_mon_pl = 0"), 4);
    EXPECT_EQ(count(t, "select count(*) from localit where data_import is not null"), 0) << "localit is not imported";
    EXPECT_EQ(t.scalar("select string_agg(tip_doc || ':' || coalesce(to_char(data_stoc, 'YYYY-MM-DD HH24:MI:SS'), '-') "
                       "|| ':' || coalesce(to_char(data_listare, 'YYYY-MM-DD'), '-'), ',' order by tip_doc) from doc")
                  .toString(),
              "CHIT:-:-,COM:-:-,FactCI:" + i.stamp + ":2025-01-15,NIR:" + i.stamp + ":-");
    EXPECT_EQ(t.scalar("select string_agg(coalesce(cant_sold::text, '-'), ',' order by tip_doc, scv) from doc_poz")
                  .toString(),
              "5.0000,-,-,-,1000.0000,20.0000") << "cant_sold takes cant when it has a value";
    EXPECT_EQ(count(t, "select count(*) from actiuni_baza_date where actiune = 'Import' and eu_punct_lucru = 'SEDIU' "
                       "and obs = '1' and emitent = 'ANA' and data_actiune = " + m), 1);
    EXPECT_EQ(count(t, "select count(*) from doc where data_crono = '2025-01-15 09:55:12'::timestamp"), 1)
        << "date-times keep their wall-clock value across zones and date styles";
}

TEST_F(Exchange, RepeatWritesTheSameRowsAndChangesNothing)
{
    source->conn->exec("update localit set data_export = '1999-01-01 01:01:01' where localit = 'Ploiesti'");
    const ExportResult first = exportFrom(*source);
    const QString before = snapshot(*source->conn);

    // nothing new: every file empty, the next number, no stamp changes a row
    const ExportResult empty = exportFrom(*source);
    EXPECT_EQ(empty.obs, "2");
    for (const auto& [t, n] : empty.counts)
        EXPECT_EQ(n, 0) << t.toStdString() << " (sentinel rows travel once)";

    const QString afterEmpty = snapshot(*source->conn);
    const ExportResult again = exportFrom(*source, QDateTime::fromString(first.stamp, "yyyy-MM-dd hh:mm:ss"));
    EXPECT_TRUE(again.obs.isEmpty());
    EXPECT_NE(again.folder, first.folder);
    EXPECT_EQ(snapshot(*source->conn), afterEmpty) << "a repeat logs and stamps nothing";
    for (const QString& t : kTables.mid(0, 8))
        EXPECT_EQ(packetText(QDir(again.folder).filePath(t + ".XML")),
                  packetText(QDir(first.folder).filePath(t + ".XML")))
            << t.toStdString();
    EXPECT_EQ(readAll(QDir(again.folder).filePath("actiuni_baza_date.xml")),
              readAll(QDir(first.folder).filePath("actiuni_baza_date.xml")));
    EXPECT_EQ(packetText(QDir(again.folder).filePath("localit.XML")).size(), 2) << "the sentinel row too";
    Q_UNUSED(before);
}

TEST_F(Exchange, GroupTwoDocumentWithTwoLinksIsWrittenOnce)
{
    Connection& s = *source->conn;
    s.exec("insert into doc (data_doc, tip_doc, nr_doc, da_nu_scazut_total_stoc, data_stoc) values "
           "('2025-01-16', 'FactCI', '5002', false, '2025-01-16 10:00')");
    s.exec("insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com) "
           "values ('2025-01-15', 'CHIT', 'C12', '2025-01-16', 'FactCI', '5002', 10)");
    const ExportResult e = exportFrom(s.database() == source->db.name() ? *source : *source);
    DataPacketReader r;
    r.open(QDir(e.folder).filePath("doc.XML"));
    QVector<QVariant> row;
    int chit = 0;
    const int tip = r.fieldIndex("tip_doc");
    while (r.next(row))
        chit += row[tip].toString() == "CHIT";
    EXPECT_EQ(chit, 1);
    EXPECT_EQ(count(s, "select count(*) from doc_fin where data_export is not null"), 2);
}

// A failed export logs nothing, stamps nothing and leaves no folder.
TEST_F(Exchange, FailedExportLeavesNoTrace)
{
    const struct {
        const char* name;
        const char* setup;
        const char* expected;
    } cases[] = {
        {"a listed table that does not exist", "insert into import_ordine_tabele values ('doc_vechi', 5, true)",
         "doc_vechi"},
        {"a stamp refused",
         "create function kwr_fail() returns trigger language plpgsql as $$ begin "
         "raise exception 'stamp refused'; end $$; "
         "create trigger kwr_fail before update on doc_poz for each row execute function kwr_fail()",
         "Export Incorect - va rugam reluati! "},
    };
    for (const auto& k : cases) {
        Site s("exfailexp");
        s.conn->exec(k.setup);
        const QString before = snapshot(*s.conn);
        QTemporaryDir root;
        try {
            auto c = test::connect(s.db.name());
            WorkPointExport e(*c);
            ExportOptions o;
            o.targetRoot = root.path();
            o.emitent = "KWR";
            e.run(o);
            ADD_FAILURE() << k.name << ": exported";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(k.expected)) << k.name << ": " << e.message().toStdString();
        }
        EXPECT_EQ(snapshot(*s.conn), before) << k.name;
        EXPECT_TRUE(QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
            << k.name;
    }
}

TEST_F(Exchange, TwoExportsNeverShareASequenceNumber)
{
    QStringList obs, stamps, errors;
    QMutex m;
    auto work = [&] {
        try {
            const ExportResult r = exportFrom(*source);
            QMutexLocker l(&m);
            obs << r.obs;
            stamps << r.stamp;
        } catch (const std::exception& e) {
            QMutexLocker l(&m);
            errors << e.what();
        }
    };
    std::unique_ptr<QThread> a(QThread::create(work)), b(QThread::create(work));
    a->start();
    b->start();
    a->wait();
    b->wait();
    ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    obs.sort();
    EXPECT_EQ(obs, QStringList({"1", "2"}));
    EXPECT_NE(stamps[0], stamps[1]);
    EXPECT_EQ(count(*source->conn, "select count(distinct data_actiune) from actiuni_baza_date where actiune = 'Export'"), 2);
}

TEST_F(Exchange, ImportsFollowTheExportSequence)
{
    const ExportResult first = exportFrom(*source);
    source->conn->exec("insert into localit (localit) values ('Cluj')");
    const ExportResult second = exportFrom(*source);   // holds only a localit row: other packets are empty

    auto c = test::connect(target->db.name());
    WorkPointImport imp(*c);
    EXPECT_FALSE(imp.TestImportFiles(second.folder));
    EXPECT_EQ(imp.errorText(), "Eroare Nr exporturi:1 Nr importuri:0");

    importInto(*target, first.folder);
    const QString afterFirst = snapshot(*target->conn);
    EXPECT_THROW(importInto(*target, first.folder), Error);
    EXPECT_FALSE(imp.TestImportFiles(first.folder));
    EXPECT_EQ(imp.errorText(), "Eroare Nr exporturi:0 Nr importuri:1");
    EXPECT_EQ(snapshot(*target->conn), afterFirst);

    // packets with no rows are imported and logged like any other
    const ImportResult r = importInto(*target, second.folder);
    for (const TableCount& tc : r.counts)
        EXPECT_EQ(tc.imported, 0) << tc.table.toStdString();
    EXPECT_EQ(count(*target->conn, "select count(*) from actiuni_baza_date where actiune = 'Import' and obs = '2'"), 1);
}

// A failure at any point of the import leaves the target exactly as it was.
TEST_F(Exchange, FailedImportLeavesNoTrace)
{
    const ExportResult e = exportFrom(*source);
    struct Case {
        const char* name;
        const char* setup;
        const char* expected;   // in the message
    } cases[] = {
        {"second-pass duplicate",
         "insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com) "
         "values ('2025-01-15', 'CHIT', 'C12', '2025-01-15', 'FactCI', '5001')",
         "doc_fin.XML, randul 1"},
        {"trigger error half-way",
         "create function kwr_fail() returns trigger language plpgsql as $$ begin "
         "if new.scv = 2 then raise exception 'injected failure'; end if; return new; end $$; "
         "create trigger kwr_fail before insert on doc_poz for each row execute function kwr_fail()",
         "injected failure"},
        {"stock allocation refused",
         "create function kwr_fail() returns trigger language plpgsql as $$ begin "
         "raise exception 'no stock'; end $$; "
         "create trigger kwr_fail before insert on doc_poz_stoc for each row execute function kwr_fail()",
         "no stock"},
        {"connection killed half-way",
         "create function kwr_kill() returns trigger language plpgsql as $$ begin "
         "perform pg_terminate_backend(pg_backend_pid()); return new; end $$; "
         "create trigger kwr_kill before insert on doc_creare for each row execute function kwr_kill()",
         "Legatura cu serverul s-a intrerupt"},
        {"base document missing (deferred key)",
         "update import_ordine_tabele set da_nu_eroare_insert = false where nume_tabela = 'doc'", "r_doc_doc__baza"},
        {"base document dropped by a trigger (deferred key at commit)",
         "create function kwr_skip() returns trigger language plpgsql as $$ begin "
         "if new.tip_doc = 'COM' then return null; end if; return new; end $$; "
         "create trigger kwr_skip before insert on doc for each row execute function kwr_skip()",
         "r_doc_doc__baza"},
    };
    for (const Case& k : cases) {
        Site t("exfail");
        t.conn->exec("delete from doc_poz_stoc; delete from doc_creare; delete from doc_fin; delete from doc_poz; "
                     "delete from doc");
        t.conn->exec(k.setup);
        if (QString(k.name).startsWith("base"))
            // the base order is already there but will be refused: the invoice then points nowhere
            t.conn->exec("insert into doc (data_doc, tip_doc, nr_doc) values ('2025-01-15', 'COM', 'K7'); "
                         "create rule kwr_skip as on insert to doc where new.tip_doc = 'COM' do instead nothing; "
                         "delete from doc");
        const QString before = snapshot(*t.conn);
        try {
            importInto(t, e.folder);
            ADD_FAILURE() << k.name << ": imported";
        } catch (const Error& err) {
            EXPECT_TRUE(err.message().contains(k.expected)) << k.name << ": " << err.message().toStdString();
        }
        auto fresh = test::connect(t.db.name());
        EXPECT_EQ(snapshot(*fresh), before) << k.name;
        EXPECT_TRUE(fresh->scalar("select condeferrable from pg_constraint where conname = 'r_doc_doc__baza'").toBool())
            << k.name;
    }
}

TEST_F(Exchange, ManualUndoRemovesExactlyThatImport)
{
    const ExportResult e1 = exportFrom(*source);
    source->conn->exec("insert into doc (data_doc, tip_doc, nr_doc) values ('2025-01-17', 'COM', 'K8')");
    const ExportResult e2 = exportFrom(*source);
    const QString sourceBefore = snapshot(*source->conn);
    const QString beforeAll = snapshot(*target->conn);
    const ImportResult first = importInto(*target, e1.folder);
    const QString afterFirst = snapshot(*target->conn);
    const ImportResult second = importInto(*target, e2.folder);
    EXPECT_EQ(count(*target->conn, "select count(*) from doc where nr_doc = 'K8'"), 1);

    auto c = test::connect(target->db.name());
    WorkPointImport imp(*c);
    auto at = [](const ImportResult& r) { return QDateTime::fromString(r.stamp, "yyyy-MM-dd hh:mm:ss"); };
    // not the work point's latest import: refused, naming the later one
    const QString withBoth = snapshot(*target->conn);
    try {
        imp.AnulareImport(at(first));
        ADD_FAILURE() << "an earlier import was undone";
    } catch (const Error& err) {
        EXPECT_TRUE(err.message().contains(second.stamp + " (obs 2)")) << err.message().toStdString();
    }
    EXPECT_EQ(snapshot(*target->conn), withBoth);
    EXPECT_EQ(snapshot(*source->conn), sourceBefore);

    // a local document based on an imported one: the undo is refused whole
    target->conn->exec("insert into doc (data_doc, tip_doc, nr_doc, data_doc_baza, tip_doc_baza, nr_doc_baza) "
                       "values ('2025-01-18', 'FactCI', 'L1', '2025-01-17', 'COM', 'K8')");
    const QString withLocal = snapshot(*target->conn);
    try {
        imp.AnulareImport(at(second));
        ADD_FAILURE() << "undone";
    } catch (const Error& err) {
        EXPECT_TRUE(err.message().contains("r_doc_doc__baza")) << err.message().toStdString();
    }
    EXPECT_EQ(snapshot(*target->conn), withLocal);
    target->conn->exec("delete from doc where nr_doc = 'L1'");

    // a later import of another work point holds nothing up
    target->conn->exec("insert into actiuni_baza_date (data_actiune, actiune, eu_punct_lucru, obs) "
                       "values (cast(:t as timestamp) + interval '1 day', 'Import', 'ALT', '1')",
                       {{"t", second.stamp}});
    const UndoResult u = imp.AnulareImport(at(second));
    target->conn->exec("delete from actiuni_baza_date where eu_punct_lucru = 'ALT'");
    EXPECT_EQ(snapshot(*target->conn), afterFirst);
    EXPECT_TRUE(u.summary().contains("doc: 1")) << u.summary().toStdString();
    EXPECT_TRUE(u.summary().contains("actiuni_baza_date: 1")) << u.summary().toStdString();
    // then the first, which is now the latest
    imp.AnulareImport(at(first));
    EXPECT_EQ(snapshot(*target->conn), beforeAll);
    // both packages come in again, in their order
    EXPECT_NO_THROW(importInto(*target, e1.folder));
    EXPECT_NO_THROW(importInto(*target, e2.folder));
    EXPECT_EQ(count(*target->conn, "select count(*) from doc where nr_doc = 'K8'"), 1);
    EXPECT_EQ(target->conn->scalar("select string_agg(obs, ',' order by data_actiune) from actiuni_baza_date "
                                   "where actiune = 'Import' and eu_punct_lucru = 'SEDIU'")
                  .toString(),
              "1,2");
    EXPECT_EQ(snapshot(*source->conn), sourceBefore);
}

class ImportInput : public Exchange {
protected:
    // A copy of a real export folder the test can spoil.
    QString spoilable()
    {
        const ExportResult e = exportFrom(*source);
        const QString dir = out.filePath("spoiled");
        QDir().mkpath(dir);
        for (const QString& f : QDir(e.folder).entryList(QDir::Files))
            QFile::copy(QDir(e.folder).filePath(f), QDir(dir).filePath(f));
        return dir;
    }
};

TEST_F(ImportInput, BadFoldersAreRefusedNamingTheFile)
{
    const QString dir = spoilable();
    const QString before = snapshot(*target->conn);
    const QString docPoz = readAll(QDir(dir).filePath("doc_poz.XML"));
    struct Case {
        const char* name;
        std::function<void()> spoil;
        QString expected;   // part of the message
    } cases[] = {
        {"missing file", [&] { QFile::remove(QDir(dir).filePath("doc_fin.XML")); }, "doc_fin.xml"},
        {"not a data packet",
         [&] {
             QFile f(QDir(dir).filePath("doc_poz.XML"));
             f.open(QIODevice::WriteOnly);
             f.write("<?xml version=\"1.0\"?><html><body>not a packet</body></html>");
         },
         "doc_poz.XML"},
        {"truncated file",
         [&] {
             QFile f(QDir(dir).filePath("doc_poz.XML"));
             f.open(QIODevice::WriteOnly);
             f.write(docPoz.left(docPoz.indexOf("<ROW ", docPoz.indexOf("<ROW ") + 5) + 40).toUtf8());
         },
         "doc_poz.XML"},
        {"wrong value in a row",
         [&] {
             QString t = docPoz;
             t.replace("data_doc=\"20250115\"", "data_doc=\"2025-13-45\"");
             QFile f(QDir(dir).filePath("doc_poz.XML"));
             f.open(QIODevice::WriteOnly);
             f.write(t.toUtf8());
         },
         "randul 1"},
        {"export number not a number",
         [&] {
             QString t = readAll(QDir(dir).filePath("actiuni_baza_date.xml"));
             t.replace("obs=\"1\"", "obs=\"unu\"");
             QFile f(QDir(dir).filePath("actiuni_baza_date.xml"));
             f.open(QIODevice::WriteOnly);
             f.write(t.toUtf8());
         },
         "unu"},
    };
    const QString pristine = out.filePath("pristine");
    QDir().rename(dir, pristine);
    for (auto& k : cases) {
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        for (const QString& f : QDir(pristine).entryList(QDir::Files))
            QFile::copy(QDir(pristine).filePath(f), QDir(dir).filePath(f));
        k.spoil();
        try {
            importInto(*target, dir);
            ADD_FAILURE() << k.name << ": imported";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(k.expected)) << k.name << ": " << e.message().toStdString();
        }
        EXPECT_EQ(snapshot(*target->conn), before) << k.name;
    }
}

TEST_F(ImportInput, FileNamesAreFoundWhateverTheirCase)
{
    const QString dir = spoilable();
    QFile::rename(QDir(dir).filePath("doc.XML"), QDir(dir).filePath("DOC.xml"));
    QFile::rename(QDir(dir).filePath("actiuni_baza_date.xml"), QDir(dir).filePath("Actiuni_Baza_Date.XML"));
    const ImportResult r = importInto(*target, dir);
    EXPECT_EQ(count(*target->conn, "select count(*) from doc where data_import is not null"), 4);
    Q_UNUSED(r);
}

TEST_F(ImportInput, ColumnsTheTableLacksAndRefusedValuesArePassedOver)
{
    const QString dir = spoilable();
    // articles: an extra column, a code too long for its column, a value of the wrong kind
    DataPacketWriter w;
    w.open(QDir(dir).filePath("articol.XML"),
           {PacketField::make("articol", PacketType::StringUni, 400), PacketField::make("culoare", PacketType::StringUni, 40),
            PacketField::make("cod_art", PacketType::StringUni, 100), PacketField::make("proc_tva", PacketType::StringUni, 20),
            PacketField::make("cod_bare", PacketType::StringUni, 100)});
    w.writeRow({"Vopsea alba 5L", "alb", "VA5", "19", "123"});
    w.writeRow({"Pensula", "-", "un cod mult prea lung pentru coloana", "nouasprezece", "999"});
    w.writeRow({"Surub M6", "-", "S6", "19", "1"});   // already there: refused, skipped
    w.finish();
    const ImportResult r = importInto(*target, dir);
    TableCount art;
    for (const TableCount& tc : r.counts)
        if (tc.table == "articol")
            art = tc;
    EXPECT_EQ(art.inFile, 3);
    EXPECT_EQ(art.imported, 2);
    Connection& t = *target->conn;
    EXPECT_EQ(t.scalar("select coalesce(cod_art, '-') || '/' || coalesce(proc_tva::text, '-') || '/' || "
                       "coalesce(cod_bare, '-') from articol where articol = 'Pensula'").toString(),
              "-/-/-");
    EXPECT_EQ(t.scalar("select cod_art || '/' || proc_tva from articol where articol = 'Vopsea alba 5L'").toString(),
              "VA5/19.00");
}

}  // namespace

// Every value arrives as it left, on the batch path (COPY) and on the
// row-by-row path a refused neighbour row forces: characters outside the BMP
// in a short varchar, empty texts, the sign of a zero. A value the table
// refuses is counted per column.
TEST_F(ImportInput, ValuesArriveAsTheyLeftOnBothPaths)
{
    // and a wall-clock time the local zone skips (Europe/Bucharest, 30 March 2025)
    source->conn->exec(QString::fromUtf8("update doc set obs = '', val_mon = '-0', moneda = '😀👍', "
                                         "data_crono = '2025-03-30 03:30:00.250' where tip_doc = 'NIR'"));
    const QString dir = spoilable();
    target->conn->exec("alter table articol add column greutate double precision");
    DataPacketWriter w;
    w.open(QDir(dir).filePath("articol.XML"),
           {PacketField::make("articol", PacketType::StringUni, 400), PacketField::make("moneda", PacketType::StringUni, 6),
            PacketField::make("producator", PacketType::StringUni, 200), PacketField::make("greutate", PacketType::R8),
            PacketField::make("culoare", PacketType::StringUni, 40)});
    w.writeRow({"Emoji", QString::fromUtf8("😀👍"), "", "-0", "alb"});
    w.writeRow({"Surub M6", "RON", "x", "1", "-"});   // already there: refused
    w.writeRow({"Cod lung", "ABCD", "p", "2.5", "-"});
    w.finish();
    QStringList log;
    struct Log : Listener {
        QStringList* lines;
        void logLine(const QString& l) override { *lines << l; }
    } listener;
    listener.lines = &log;
    auto c = test::connect(target->db.name());
    WorkPointImport imp(*c, &listener);
    const ImportResult r = imp.run(dir, "ANA");

    Connection& t = *target->conn;
    const QString shown = "select coalesce(moneda, 'NULL') || '|' || coalesce(%1, 'NULL') || '|' || "
                          "coalesce(%2::text, 'NULL') from %3";
    EXPECT_EQ(t.scalar(shown.arg("producator", "greutate", "articol where articol = 'Emoji'")).toString(),
              QString::fromUtf8("😀👍||-0"));
    EXPECT_EQ(t.scalar(shown.arg("producator", "greutate", "articol where articol = 'Cod lung'")).toString(),
              "NULL|p|2.5");
    EXPECT_EQ(t.scalar(shown.arg("obs", "val_mon", "doc where tip_doc = 'NIR'")).toString(),
              QString::fromUtf8("😀👍||-0"));
    EXPECT_EQ(t.scalar("select data_crono::text from doc where tip_doc = 'NIR'").toString(), "2025-03-30 03:30:00.25");

    TableCount art;
    for (const TableCount& tc : r.counts)
        if (tc.table == "articol")
            art = tc;
    EXPECT_EQ(art.imported, 2);
    EXPECT_EQ(art.passedOver, (QMap<QString, qint64>{{"moneda", 1}}));
    EXPECT_EQ(art.absentColumns, QStringList{"culoare"});
    EXPECT_TRUE(log.contains("Tabela:articol Nr. Inreg:3 Importate:2 Valori refuzate:1 (moneda: 1) "
                             "Coloane absente in tabela: culoare"))
        << log.join("\n").toStdString();
}
