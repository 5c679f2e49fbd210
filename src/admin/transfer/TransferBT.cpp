#include "TransferBT.h"

#include "core/proc/TfrmProc.h"
#include "data/Connection.h"
#include "data/Error.h"
#include "data/SqlText.h"
#include "data/xml/RowsetReader.h"
#include "data/xml/RowsetWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace kwr::admin {

namespace {

const char* const kChosen = "(select data_doc,tip_doc,nr_doc from  tempbtalege where exporta )";

// Date-times and times go to the server as ISO text: the driver would send
// them as UTC, which a column without time zone would store shifted.
QVariant bindable(const QVariant& v)
{
    if (v.isNull())
        return v;
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
    default:
        return v;
    }
}

// Only a temporary table of this session: a plain table of that name is not touched.
void dropTempTable(Connection& c, const char* name)
{
    const QString t = QStringLiteral("pg_temp.") + name;
    if (!c.scalar("select to_regclass(:t)", {{"t", t}}).isNull())
        c.exec("drop table " + t);
}

QString workPointText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

}  // namespace

// ---------------------------------------------------------------- export

const char* const ExportBT::kFiles[4] = {"articol.xml", "um.xml", "master_bt.xml", "bt.xml"};

QString ExportBT::selection(int file)
{
    const QString chosen = QString::fromLatin1(kChosen);
    switch (file) {
    case 0:  // every column of articol, then the line's article code once more
        return QStringLiteral(R"(select articol.*, p.articol
from (select distinct doc_poz.articol from doc_poz
      where (doc_poz.data_doc,doc_poz.tip_doc,doc_poz.nr_doc) in %1
        and doc_poz.articol is not null) p
left join articol on articol.articol = p.articol
order by p.articol)").arg(chosen);
    case 1:
        return QStringLiteral(R"(select um.*, p.um
from (select distinct doc_poz.um from doc_poz
      where (doc_poz.data_doc,doc_poz.tip_doc,doc_poz.nr_doc) in %1
        and doc_poz.um is not null) p
left join um on um.um = p.um
order by p.um)").arg(chosen);
    case 2:
        return QStringLiteral(R"(select distinct doc.magazie_dest, doc.data_doc, doc.tip_doc, doc.nr_doc, doc.conts_doc, doc.conta_doc
from doc_poz
join doc on doc.data_doc = doc_poz.data_doc and doc.tip_doc = doc_poz.tip_doc and doc.nr_doc = doc_poz.nr_doc
where (doc_poz.data_doc,doc_poz.tip_doc,doc_poz.nr_doc) in %1
order by doc.magazie_dest, doc.data_doc, doc.tip_doc, doc.nr_doc, doc.conts_doc, doc.conta_doc)").arg(chosen);
    case 3:
        return QStringLiteral(R"(select doc.magazie_dest, doc.data_doc, doc.tip_doc, doc.nr_doc,
       i.articol, i.conts, i.conta, i.um, i.pret, sum(s.cant) as cant
from doc_poz e
left join doc on doc.data_doc = e.data_doc and doc.tip_doc = e.tip_doc and doc.nr_doc = e.nr_doc
left join doc_poz_stoc s on s.data_doc_e = e.data_doc and s.tip_doc_e = e.tip_doc
                        and s.nr_doc_e = e.nr_doc and s.scv_e = e.scv
left join doc_poz i on i.data_doc = s.data_doc_i and i.tip_doc = s.tip_doc_i
                   and i.nr_doc = s.nr_doc_i and i.scv = s.scv_i
where (e.data_doc,e.tip_doc,e.nr_doc) in %1
group by doc.magazie_dest, doc.data_doc, doc.tip_doc, doc.nr_doc, e.data_doc,
         i.articol, i.conts, i.conta, i.um, i.pret
order by doc.magazie_dest, doc.data_doc, doc.tip_doc, doc.nr_doc, e.data_doc,
         i.articol, i.conts, i.conta, i.um, i.pret)").arg(chosen);
    }
    return {};
}

QStringList ExportBT::workPoints()
{
    QStringList r;
    QSqlQuery q = conn_->exec("Select eu_punct_lucru from eu_punct_lucru where not discontinued");
    while (q.next())
        r << q.value(0).toString();
    return r;
}

void ExportBT::fillChoice(const QDate& start, const QDate& end, const QString& workPoint)
{
    dropTempTable(*conn_, "tempbtalege");
    // a table of this session only (two consoles exporting do not meet);
    // the period and the work point are bound, so the server's DateStyle
    // does not matter
    conn_->exec("create temp table tempbtalege as select cast(true as boolean) as exporta,"
                "doc.data_doc,doc.tip_doc,doc.nr_doc,doc.val_mon from doc where false");
    conn_->exec("insert into tempbtalege select cast(true as boolean) as exporta,"
                "doc.data_doc,doc.tip_doc,doc.nr_doc,doc.val_mon from doc left join magazie on "
                "doc.magazie_dest=magazie.magazie  where doc.data_stoc is not null and doc.data_doc between "
                ":start and :end and doc.tip_doc='BT'  and\tmagazie.eu_punct_lucru=:pl",
                {{"start", start}, {"end", end}, {"pl", workPoint}});
}

void ExportBT::dropChoice() noexcept
{
    // a session that is not open holds no temporary table
    if (!conn_ || !conn_->isConnected())
        return;
    try {
        dropTempTable(*conn_, "tempbtalege");
    } catch (...) {
    }
}

QString ExportBT::safeForFolderName(const QString& text)
{
    QString r;
    for (QChar c : text)
        r += (c.isLetterOrNumber() || c == '-' || c == '_') ? c : QChar('_');
    return r;
}

QString ExportBT::folderName(const QDateTime& moment, const QString& workPoint)
{
    return moment.toString(QStringLiteral("yyyyMMdd-hhmmss")) + "_ExportBT_catre_" + safeForFolderName(workPoint);
}

ExportBT::Result ExportBT::exportFiles(const QString& baseFolder, const QString& workPoint, const QDateTime& moment,
                                       const QString& emitent, const QVariant& userWorkPoint)
{
    if (workPoint.trimmed().isEmpty() || !workPoints().contains(workPoint))
        throw Error(QStringLiteral("Alegeti punctul de lucru din lista."));
    const QDateTime s(moment.date(), QTime(moment.time().hour(), moment.time().minute(), moment.time().second()));
    const QString stamp = s.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));

    Result result;
    result.folder = QDir(baseFolder).filePath(folderName(s, workPoint));
    if (QFileInfo::exists(result.folder))
        throw Error(QStringLiteral("Folderul %1 exista deja.").arg(result.folder));
    // written under a working name and renamed once the database has agreed
    const QString work = result.folder + ".partial";
    QDir(work).removeRecursively();
    if (!QDir().mkpath(work))
        throw Error(QStringLiteral("Folderul %1 nu poate fi creat.").arg(work));

    bool renamed = false;
    try {
        Transaction t(*conn_);
        // the files and the stamps see the same documents
        conn_->exec("set transaction isolation level repeatable read");
        for (int i = 0; i < 4; ++i) {
            QFile f(QDir(work).filePath(kFiles[i]));
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw Error(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(f.fileName(), f.errorString()));
            static const QStringList keys[4] = {{"articol"},
                                                {"um"},
                                                {"magazie_dest", "data_doc", "tip_doc", "nr_doc"},
                                                {"data_doc", "tip_doc", "nr_doc", "articol"}};
            writeQueryAsRowset(*conn_, selection(i), &f, {},
                               {QString::fromLatin1(kFiles[i]).chopped(4), keys[i]});
            if (!f.flush() || f.error() != QFileDevice::NoError)
                throw Error(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(f.fileName(), f.errorString()));
            f.close();
        }
        ActiuneBD row;
        row.actiune = "Export BT";
        row.emitent = emitent;
        row.euPunctLucru = workPointText(userWorkPoint);
        row.obs = workPoint;
        TfrmProc::insertActiuneBD(*conn_, row);
        const QString where = QStringLiteral(" set data_export=:s where (data_doc,tip_doc,nr_doc) in ( %1 )").arg(kChosen);
        result.documents = conn_->execAffected("update doc" + where, {{"s", stamp}});
        conn_->execAffected("update doc_poz" + where, {{"s", stamp}});
        if (!QDir().rename(work, result.folder))
            throw Error(QStringLiteral("Folderul %1 nu poate fi creat.").arg(result.folder));
        renamed = true;
        t.commit();
    } catch (...) {
        QDir(renamed ? result.folder : work).removeRecursively();
        throw;
    }
    return result;
}

// ---------------------------------------------------------------- import

const char* const ImportBT::kMasterBtTemp =
    "CREATE temp TABLE master_bt_temp (   magazie_dest varchar(5),   data_doc date,   tip_doc varchar(7),   "
    "nr_doc varchar(15),   conts_doc varchar(7),   conta_doc varchar(25) )";
const char* const ImportBT::kBtTemp =
    "create temp table bt_temp (   magazie_dest varchar(5),   data_doc date,   tip_doc varchar(7),   "
    "nr_doc varchar(15),   articol varchar(80),   conts varchar(7),   conta varchar(25),   um varchar(4),   "
    "pret float8,   cant float8 ) ";

QString ImportBT::findFile(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        throw Error(QStringLiteral("Directorul de import '%1' nu exista.").arg(folder));
    const QStringList entries = dir.entryList(QDir::Files | QDir::Readable);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    throw Error(QStringLiteral("Fisierul %1 lipseste din directorul %2.").arg(name, folder));
}

qint64 ImportBT::copyIntoTable(const QString& table, const QString& file, bool skipExisting, qint64* inserted)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Fisierul %1 nu poate fi citit: %2").arg(file, f.errorString()));
    RowsetReader reader(&f, QFileInfo(file).fileName());
    reader.open();

    // the table's own columns; a file column the table lacks is passed over
    QStringList targetColumns;
    QSqlQuery q = conn_->exec("select attname from pg_attribute where attrelid = to_regclass(:t) and attnum > 0 "
                              "and not attisdropped and attgenerated = '' order by attnum",
                              {{"t", quoteIdentifier(table)}});
    while (q.next())
        targetColumns << q.value(0).toString();
    if (targetColumns.isEmpty())
        throw Error(QStringLiteral("Tabelul %1 nu exista.").arg(table));

    // target column -> file column; of a repeated name the later one wins
    QList<QPair<QString, int>> map;
    const QVector<RowsetColumn>& cols = reader.columns();
    for (const QString& target : targetColumns) {
        int from = -1;
        for (int i = 0; i < cols.size(); ++i)
            if (cols[i].name.compare(target, Qt::CaseInsensitive) == 0)
                from = i;
        if (from >= 0)
            map.append({target, from});
    }
    if (map.isEmpty())
        throw Error(QStringLiteral("Fisierul %1 nu are nici o coloana a tabelului %2.").arg(file, table));

    QStringList names, markers;
    QVariantMap params;
    for (int k = 0; k < map.size(); ++k) {
        names << quoteIdentifier(map[k].first);
        markers << QStringLiteral(":p%1").arg(k);
        params[QStringLiteral("p%1").arg(k)] = QVariant();
    }
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)%4")
                            .arg(quoteIdentifier(table), names.join(", "), markers.join(", "),
                                 skipExisting ? QStringLiteral(" on conflict do nothing") : QString());
    QSqlQuery ins(conn_->db());
    conn_->prepare(ins, sql, params);

    qint64 rows = 0, added = 0;
    QVariantList values;
    // a failed row leaves the transaction usable again (so the prepared
    // statement can still be released); the caller then rolls it all back
    conn_->exec("savepoint kwr_copie");
    try {
        while (reader.next(values)) {
            for (int k = 0; k < map.size(); ++k)
                ins.bindValue(k, bindable(values.value(map[k].second)));
            if (!ins.exec())
                throw conn_->error(ins.lastError(),
                                   QStringLiteral("%1, randul %2:").arg(QFileInfo(file).fileName()).arg(rows + 1));
            ++rows;
            added += ins.numRowsAffected() > 0 ? 1 : 0;
        }
    } catch (...) {
        try {
            conn_->exec("rollback to savepoint kwr_copie");
        } catch (...) {
        }
        throw;
    }
    conn_->exec("release savepoint kwr_copie");
    if (inserted)
        *inserted = added;
    return rows;
}

ImportBT::Counts ImportBT::importFolder(const QString& folder, const QString& emitent, const QVariant& userWorkPoint)
{
    const QString pl = workPointText(userWorkPoint);
    if (pl.trimmed().isEmpty())
        throw Error(QStringLiteral("Utilizatorul %1 nu are punct de lucru: importul nu poate fi facut.").arg(emitent));
    // every file is found before anything is written
    const QString fArticol = findFile(folder, "articol.xml");
    const QString fUm = findFile(folder, "um.xml");
    const QString fMaster = findFile(folder, "master_bt.xml");
    const QString fBt = findFile(folder, "bt.xml");

    Counts c;
    Transaction t(*conn_);
    qint64 added = 0;
    const qint64 articole = copyIntoTable("articol", fArticol, true, &added);
    c.articole = added;
    c.articoleExistente = articole - added;
    const qint64 unitati = copyIntoTable("um", fUm, true, &added);
    c.unitati = added;
    c.unitatiExistente = unitati - added;
    conn_->exec(kMasterBtTemp);
    c.documente = copyIntoTable("master_bt_temp", fMaster, false, nullptr);
    conn_->exec(kBtTemp);
    c.linii = copyIntoTable("bt_temp", fBt, false, nullptr);
    conn_->exec("select * from o_gen_import_bt(:pemitent, :peu_punct_lucru)",
                {{"pemitent", emitent}, {"peu_punct_lucru", pl}});
    // the next import on this session creates them again
    dropTempTable(*conn_, "master_bt_temp");
    dropTempTable(*conn_, "bt_temp");
    ActiuneBD row;
    row.actiune = "Import BT";
    row.emitent = emitent;
    row.euPunctLucru = pl;
    TfrmProc::insertActiuneBD(*conn_, row);
    t.commit();
    return c;
}

}  // namespace kwr::admin
