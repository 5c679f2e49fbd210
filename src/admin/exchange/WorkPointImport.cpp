#include "WorkPointImport.h"

#include "core/proc/TfrmProc.h"
#include "data/AdvisoryLock.h"
#include "data/SqlText.h"
#include "data/workbook/CopyIn.h"
#include "data/xml/DataPacket.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <libpq-fe.h>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

namespace kwr::admin {

namespace {

enum class Kind { Int, Numeric, Float, Bool, Date, Time, Timestamp, Char, Text, Bytea, Other };

QString isoDate(const QDate& d)
{
    const int y = d.year(), m = d.month(), day = d.day();
    if (y < 0 || y > 9999)
        return QString::asprintf("%04d-%02d-%02d", y, m, day);
    const char16_t text[10] = {char16_t(u'0' + y / 1000), char16_t(u'0' + y / 100 % 10), char16_t(u'0' + y / 10 % 10),
                               char16_t(u'0' + y % 10), u'-', char16_t(u'0' + m / 10), char16_t(u'0' + m % 10), u'-',
                               char16_t(u'0' + day / 10), char16_t(u'0' + day % 10)};
    return QString(reinterpret_cast<const QChar*>(text), 10);
}
QString isoTime(const QTime& t)
{
    return QString::asprintf("%02d:%02d:%02d.%03d", t.hour(), t.minute(), t.second(), t.msec());
}
QString isoDateTime(const QDateTime& dt) { return isoDate(dt.date()) + ' ' + isoTime(dt.time()); }

QString plainText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDate: return isoDate(v.toDate());
    case QMetaType::QTime: return isoTime(v.toTime());
    case QMetaType::QDateTime: return isoDateTime(v.toDateTime());
    case QMetaType::Bool: return v.toBool() ? "true" : "false";
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QByteArray: return QString::fromUtf8(v.toByteArray());
    default: return v.toString();
    }
}

// Characters as the server counts them: a pair of UTF-16 halves is one.
qsizetype characters(const QString& t)
{
    qsizetype n = t.size();
    for (const QChar c : t)
        n -= c.isLowSurrogate() ? 1 : 0;
    return n;
}

const QRegularExpression& decimalRe()
{
    static const QRegularExpression re(QStringLiteral(R"(^([+-]?)(\d*)(?:\.(\d*))?$)"));
    return re;
}

}  // namespace

struct WorkPointImport::Column {
    QString name;
    Kind kind = Kind::Other;
    int length = -1;      // characters (char kinds)
    int precision = -1;   // numeric
    int scale = 0;
    qlonglong minInt = 0, maxInt = 0;
};

struct WorkPointImport::Target {
    ExchangeTable table;
    QList<Column> columns;
    QHash<QString, int> index;   // lower-case name -> column
    int dataImport = -1, dataExport = -1, dataStoc = -1, dataListare = -1, cant = -1, cantSold = -1;
};

namespace {

// The value as the column would take it, or nothing when the column
// refuses it (the value is then passed over and the column keeps its default).
std::optional<QVariant> convertFor(const QVariant& v, int kindInt, int length, int precision, int scale,
                                   qlonglong minInt, qlonglong maxInt)
{
    const Kind kind = static_cast<Kind>(kindInt);
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (kind) {
    case Kind::Int: {
        bool ok = false;
        qlonglong n = 0;
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
            n = v.toLongLong();
            ok = true;
        } else if (v.typeId() == QMetaType::Double) {
            const double d = v.toDouble();
            ok = d == std::floor(d) && std::abs(d) < 9.2e18;
            n = qlonglong(d);
        } else if (v.typeId() == QMetaType::Bool) {
            n = v.toBool() ? 1 : 0;
            ok = true;
        } else {
            n = v.toString().trimmed().toLongLong(&ok);
        }
        if (!ok || n < minInt || n > maxInt)
            return std::nullopt;
        return QString::number(n);
    }
    case Kind::Numeric: {
        QString t = v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 10) : v.toString().trimmed();
        if (v.typeId() == QMetaType::Bool || v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
            return std::nullopt;
        // [+-]digits[.digits] with a digit somewhere; plain ASCII is checked
        // here, anything else by the pattern
        qsizetype i = 0, intDigits = 0, fracDigits = 0, intStart;
        bool ascii = true;
        for (QChar ch : t)
            ascii = ascii && ch.unicode() < 0x80;
        if (ascii) {
            const qsizetype n = t.size();
            if (i < n && (t[i] == u'+' || t[i] == u'-'))
                ++i;
            intStart = i;
            while (i < n && t[i].unicode() >= '0' && t[i].unicode() <= '9')
                ++i, ++intDigits;
            if (i < n && t[i] == u'.') {
                ++i;
                while (i < n && t[i].unicode() >= '0' && t[i].unicode() <= '9')
                    ++i, ++fracDigits;
            }
            if (i != n || (intDigits == 0 && fracDigits == 0))
                return std::nullopt;
            if (precision > 0) {
                qsizetype lead = 0;
                while (lead < intDigits && t[intStart + lead] == u'0')
                    ++lead;
                if (intDigits - lead > precision - scale)
                    return std::nullopt;
            }
            return t;
        }
        const auto m = decimalRe().match(t);
        if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
            return std::nullopt;
        if (precision > 0) {
            QString intPart = m.captured(2);
            while (intPart.startsWith('0'))
                intPart.remove(0, 1);
            if (intPart.size() > precision - scale)
                return std::nullopt;
        }
        return t;
    }
    case Kind::Float: {
        if (v.typeId() == QMetaType::Double) {
            const double d = v.toDouble();
            if (d == 0 && std::signbit(d))
                return QStringLiteral("-0");   // the number text would lose the sign
            return QString::number(d, 'g', 17);
        }
        bool ok = false;
        const QString t = v.toString().trimmed();
        t.toDouble(&ok);
        if (!ok && t.compare("NaN", Qt::CaseInsensitive) != 0 && !t.contains("inf", Qt::CaseInsensitive))
            return std::nullopt;
        return t;
    }
    case Kind::Bool: {
        if (v.typeId() == QMetaType::Bool)
            return QString(v.toBool() ? "true" : "false");
        const QString t = v.toString().trimmed().toLower();
        if (t == "true" || t == "t" || t == "1" || t == "-1" || t == "yes")
            return QString("true");
        if (t == "false" || t == "f" || t == "0" || t == "no")
            return QString("false");
        return std::nullopt;
    }
    case Kind::Date:
        if (v.typeId() == QMetaType::QDate)
            return isoDate(v.toDate());
        if (v.typeId() == QMetaType::QDateTime)
            return isoDate(v.toDateTime().date());
        if (v.typeId() == QMetaType::QString) {
            try {
                return isoDate(packetValueFromText(PacketField::make("", PacketType::Date), v.toString()).toDate());
            } catch (const Error&) {
            }
        }
        return std::nullopt;
    case Kind::Time:
        if (v.typeId() == QMetaType::QTime)
            return isoTime(v.toTime());
        if (v.typeId() == QMetaType::QDateTime)
            return isoTime(v.toDateTime().time());
        if (v.typeId() == QMetaType::QString) {
            try {
                return isoTime(packetValueFromText(PacketField::make("", PacketType::Time), v.toString()).toTime());
            } catch (const Error&) {
            }
        }
        return std::nullopt;
    case Kind::Timestamp:
        if (v.typeId() == QMetaType::QDateTime)
            return isoDateTime(v.toDateTime());
        if (v.typeId() == QMetaType::QDate)
            return isoDate(v.toDate()) + " 00:00:00";
        if (v.typeId() == QMetaType::QString) {
            try {
                return isoDateTime(
                    packetValueFromText(PacketField::make("", PacketType::DateTime), v.toString()).toDateTime());
            } catch (const Error&) {
            }
        }
        return std::nullopt;
    case Kind::Char: {
        const QString t = plainText(v);
        if (length >= 0 && t.size() > length && characters(t) > length)
            return std::nullopt;
        return t;
    }
    case Kind::Bytea:
        if (v.typeId() == QMetaType::QByteArray)
            return v;
        return QVariant(v.toString().toUtf8());
    case Kind::Text:
    case Kind::Other:
    default: return plainText(v);
    }
}

}  // namespace

QString TableCount::logLine() const
{
    QString line = "Tabela:" + table + " Nr. Inreg:" + QString::number(inFile) + " Importate:" + QString::number(imported);
    if (!passedOver.isEmpty()) {
        QStringList parts;
        qint64 total = 0;
        for (auto it = passedOver.begin(); it != passedOver.end(); ++it) {
            parts << it.key() + ": " + QString::number(it.value());
            total += it.value();
        }
        line += " Valori refuzate:" + QString::number(total) + " (" + parts.join(", ") + ")";
    }
    if (!absentColumns.isEmpty())
        line += " Coloane absente in tabela: " + absentColumns.join(", ");
    return line;
}

QString UndoResult::summary() const
{
    QStringList lines;
    for (const auto& [t, n] : removed)
        lines << t + ": " + QString::number(n);
    return lines.join('\n');
}

WorkPointImport::WorkPointImport(Connection& connection, Listener* listener)
    : c_(connection), l_(listener ? listener : &nobody_)
{
}

void WorkPointImport::ensureDeferrableKey(Connection& c)
{
    QSqlQuery q = c.exec("select condeferrable from pg_constraint "
                         "where conname = 'r_doc_doc__baza' and conrelid = to_regclass('doc')");
    if (!q.next()) {
        c.exec("alter table doc add constraint r_doc_doc__baza foreign key (data_doc_baza, tip_doc_baza, nr_doc_baza) "
               "references doc (data_doc, tip_doc, nr_doc) on update no action on delete no action "
               "deferrable initially immediate");
    } else if (!q.value(0).toBool()) {
        q.finish();
        c.exec("alter table doc alter constraint r_doc_doc__baza deferrable initially immediate");
    }
}

bool WorkPointImport::readSource(const QString& folder)
{
    const QString path = findFileNoCase(folder, "actiuni_baza_date.xml");
    DataPacketReader r;
    r.open(path);
    QVector<QVariant> row;
    if (!r.next(row)) {
        error_ = QStringLiteral("Fisierul %1 nu contine randul exportului.").arg(path);
        return false;
    }
    const int iPl = r.fieldIndex("eu_punct_lucru"), iObs = r.fieldIndex("obs");
    sourcePL_ = iPl >= 0 ? row[iPl].toString() : QString();
    if (sourcePL_.isNull())
        sourcePL_ = "";
    const QString obs = iObs >= 0 ? row[iObs].toString().trimmed() : QString();
    bool ok = false;
    exportNumber_ = obs.toInt(&ok);
    if (!ok) {
        error_ = QStringLiteral("Fisierul %1: numarul exportului (obs) \"%2\" nu este un numar intreg.")
                     .arg(path, obs);
        return false;
    }
    return true;
}

bool WorkPointImport::TestImportFiles(const QString& folder)
{
    error_.clear();
    QStringList missing;
    {
        QSqlQuery q = c_.exec("select nume_tabela from import_ordine_tabele order by scv");
        while (q.next()) {
            const QString t = q.value(0).toString().trimmed();
            if (findFileNoCase(folder, t + ".xml").isEmpty())
                missing << t + ".xml";
        }
    }
    if (!missing.isEmpty()) {
        error_ = "Directorul " + folder + " nu contine toate fisierele pt import!\nLipsesc: " + missing.join(", ");
        return false;
    }
    try {
        if (!readSource(folder))
            return false;
    } catch (const Error& e) {
        error_ = e.message();
        return false;
    }
    if (!stamp_.isEmpty()) {
        l_->logLine(sourcePL_ + ": " + stamp_);
        l_->logLine("");
    }
    const qint64 numar =
        c_.scalar("select coalesce(count(*), 0) as numar from actiuni_baza_date "
                  "where actiune = 'Import' and eu_punct_lucru = :pl",
                  {{"pl", sourcePL_}})
            .toLongLong();
    if (numar != exportNumber_ - 1) {
        error_ = "Eroare Nr exporturi:" + QString::number(exportNumber_ - 1) + " Nr importuri:" + QString::number(numar);
        return false;
    }
    return true;
}

WorkPointImport::Target WorkPointImport::loadTarget(const ExchangeTable& t)
{
    Target tg;
    tg.table = t;
    QSqlQuery q = c_.exec(
        "select a.attname, t.typname, a.atttypmod, t.typcategory from pg_attribute a "
        "join pg_type t on t.oid = a.atttypid "
        "where a.attrelid = to_regclass(:t) and a.attnum > 0 and not a.attisdropped order by a.attnum",
        {{"t", t.quoted}});
    while (q.next()) {
        Column c;
        c.name = q.value(0).toString();
        const QString type = q.value(1).toString();
        const int mod = q.value(2).toInt();
        if (type == "int2") {
            c.kind = Kind::Int;
            c.minInt = std::numeric_limits<qint16>::min();
            c.maxInt = std::numeric_limits<qint16>::max();
        } else if (type == "int4") {
            c.kind = Kind::Int;
            c.minInt = std::numeric_limits<qint32>::min();
            c.maxInt = std::numeric_limits<qint32>::max();
        } else if (type == "int8") {
            c.kind = Kind::Int;
            c.minInt = std::numeric_limits<qint64>::min();
            c.maxInt = std::numeric_limits<qint64>::max();
        } else if (type == "numeric") {
            c.kind = Kind::Numeric;
            if (mod >= 4) {
                c.precision = ((mod - 4) >> 16) & 0xffff;
                c.scale = (mod - 4) & 0xffff;
            }
        } else if (type == "float4" || type == "float8") {
            c.kind = Kind::Float;
        } else if (type == "bool") {
            c.kind = Kind::Bool;
        } else if (type == "date") {
            c.kind = Kind::Date;
        } else if (type == "time" || type == "timetz") {
            c.kind = Kind::Time;
        } else if (type == "timestamp" || type == "timestamptz") {
            c.kind = Kind::Timestamp;
        } else if (type == "varchar" || type == "bpchar") {
            c.kind = Kind::Char;
            c.length = mod >= 4 ? mod - 4 : -1;
        } else if (type == "text") {
            c.kind = Kind::Text;
        } else if (type == "bytea") {
            c.kind = Kind::Bytea;
        } else {
            c.kind = Kind::Other;
        }
        tg.index.insert(c.name.toLower(), tg.columns.size());
        tg.columns << c;
    }
    tg.dataImport = tg.index.value("data_import", -1);
    tg.dataExport = tg.index.value("data_export", -1);
    tg.dataStoc = tg.index.value("data_stoc", -1);
    tg.dataListare = tg.index.value("data_listare", -1);
    tg.cant = tg.index.value("cant", -1);
    tg.cantSold = tg.index.value("cant_sold", -1);
    if (tg.dataImport < 0)
        throw Error(QStringLiteral("Tabela %1 nu are coloana data_import: importul ei nu ar putea fi anulat.")
                        .arg(t.name));
    return tg;
}

TableCount WorkPointImport::importTable(const ExchangeTable& t, bool skipRefused, const QString& folder)
{
    TableCount count;
    count.table = t.name;
    l_->stage(t.name);
    const QString path = findFileNoCase(folder, t.name + ".xml").isEmpty()
        ? findFileNoCase(folder, t.listed + ".xml")
        : findFileNoCase(folder, t.name + ".xml");
    if (path.isEmpty()) {
        l_->message("Fisierul " + QDir(folder).filePath(t.name + ".xml") + " nu exista!");
        l_->logLine("Tabela:" + t.name + " Nr. Inreg:0 Importate:0");
        return count;
    }
    const Target tg = loadTarget(t);
    const QString name = tg.table.name.toLower();

    // in place: the file may be read a second time
    std::optional<DataPacketReader> readerBox(std::in_place);
    DataPacketReader& reader = *readerBox;
    reader.open(path);
    // file field -> table column; -1: passed over
    QVector<int> map(reader.fields().size(), -1);
    QVector<bool> zero(reader.fields().size(), false);
    for (int i = 0; i < reader.fields().size(); ++i) {
        const QString f = reader.fields()[i].name.toLower();
        if (f == "cod_bare" || f == "cod_cci")
            continue;
        map[i] = tg.index.value(f, -1);
        zero[i] = f == "val_mon_inc" || f == "val_mon_pl";
        if (map[i] < 0)
            count.absentColumns << reader.fields()[i].name;
    }

    const int ncol = tg.columns.size();
    // Rows go in batches of one multi-row insert; a batch the table refuses
    // is taken again row by row, so the refused row is skipped (first pass)
    // or named (second pass) exactly as one insert per row would.
    struct Pending {
        QVector<QVariant> bound;   // used.size() values per row
        qint64 rowNo = 0;
    };
    std::map<std::pair<QVector<int>, int>, QSqlQuery*> statements;
    auto statementFor = [&](const QVector<int>& used, int rows) -> QSqlQuery& {
        QSqlQuery*& q = statements[{used, rows}];
        if (!q) {
            QStringList cols, tuples;
            QVariantMap dummy;
            for (int k = 0; k < used.size(); ++k)
                cols << quoteIdentifier(tg.columns[used[k]].name);
            int p = 0;
            for (int r = 0; r < rows; ++r) {
                QStringList marks;
                for (int k = 0; k < used.size(); ++k, ++p) {
                    marks << ":p" + QString::number(p);
                    dummy.insert("p" + QString::number(p), QVariant());
                }
                tuples << "(" + marks.join(", ") + ")";
            }
            const QString sql = QStringLiteral("insert into %1 (%2) values %3")
                                    .arg(tg.table.quoted, cols.join(", "), tuples.join(", "));
            prepared_.push_back(std::make_unique<QSqlQuery>(c_.db()));
            q = prepared_.back().get();
            c_.prepare(*q, sql, dummy);
        }
        return *q;
    };
    auto execRows = [&](const QVector<int>& used, const Pending* rows, int n) -> QSqlQuery& {
        requireSession(c_);
        QSqlQuery& q = statementFor(used, n);
        int p = 0;
        for (int r = 0; r < n; ++r)
            for (const QVariant& v : rows[r].bound)
                q.bindValue(p++, v);
        q.exec();
        return q;
    };
    // the refused row's first columns, for the message
    auto firstColumns = [&](const QVector<int>& used, const Pending& row) {
        QString text;
        for (int ci = 0; ci < std::min(8, ncol); ++ci) {
            const int k = used.indexOf(ci);
            text += "  " + (k >= 0 ? plainText(row.bound[k]) : QString());
        }
        return text;
    };
    auto oneByOne = [&](const QVector<int>& used, const QVector<Pending>& batch) {
        for (const Pending& row : batch) {
            if (skipRefused)
                execInTx(c_, "savepoint kwr_import_row");
            QSqlQuery& q = execRows(used, &row, 1);
            if (!q.lastError().isValid()) {
                count.imported++;
                if (skipRefused)
                    execInTx(c_, "release savepoint kwr_import_row");
            } else if (skipRefused) {
                execInTx(c_, "rollback to savepoint kwr_import_row");
            } else {
                throw DbError(QStringLiteral("Fisierul %1, randul %2: %3%4")
                                  .arg(QFileInfo(path).fileName())
                                  .arg(row.rowNo)
                                  .arg(c_.mask(sqlErrorText(q.lastError())), firstColumns(used, row)),
                              q.lastError().nativeErrorCode());
            }
        }
    };
    QVector<int> batchUsed;
    QVector<Pending> batch;
    int batchLimit = 1;
    // COPY of a whole batch; false (with the server's text) when refused.
    // COPY skips rewrite rules: a table that has any takes plain inserts
    const bool hasRules = c_.scalar("select exists (select 1 from pg_rewrite where ev_class = to_regclass(:t) "
                                    "and rulename <> '_RETURN')",
                                    {{"t", tg.table.quoted}})
                              .toBool();
    // batches go in with COPY on the import's own session and transaction
    PGconn* pg = hasRules ? nullptr : c_.pgConn();
    auto copyRows = [&](const QVector<int>& used, const QVector<Pending>& rows) -> bool {
        requireSession(c_);
        QStringList cols;
        for (int ci : used)
            cols << quoteIdentifier(tg.columns[ci].name);
        try {
            CopyIn copy(c_, "copy " + tg.table.quoted + " (" + cols.join(", ") + ") from stdin");
            for (const Pending& row : rows)
                copy.addValues(row.bound.constData(), int(row.bound.size()));
            copy.finish();
            return true;
        } catch (const DbError& e) {
            if (PQstatus(pg) != CONNECTION_OK)
                throw DbError(e.message() + "\n" +
                              "Legatura cu serverul s-a intrerupt; tranzactia a fost anulata, nimic nu s-a salvat.");
            return false;
        }
    };

    auto flush = [&]() {
        if (batch.isEmpty())
            return;
        execInTx(c_, "savepoint kwr_import_batch");
        bool ok = false;
        if (pg) {
            ok = copyRows(batchUsed, batch);
        } else {
            QSqlQuery& q = execRows(batchUsed, batch.constData(), batch.size());
            ok = !q.lastError().isValid();
            if (!ok && !c_.isConnected())
                throw DbError(c_.mask(sqlErrorText(q.lastError())) + "\n" +
                              "Legatura cu serverul s-a intrerupt; tranzactia a fost anulata, nimic nu s-a salvat.");
        }
        if (ok) {
            execInTx(c_, "release savepoint kwr_import_batch");
            count.imported += batch.size();
        } else {
            execInTx(c_, "rollback to savepoint kwr_import_batch");
            oneByOne(batchUsed, batch);
            execInTx(c_, "release savepoint kwr_import_batch");
        }
        batch.clear();
    };

    QVector<std::optional<QVariant>> values(ncol);
    QVector<QVariant> row;
    const QString mText = stamp_;
    const QVariant nullText{QMetaType(QMetaType::QString)};
    const QString emptyText = QStringLiteral("");

    // The next row of the file as the table takes it: the columns it fills
    // and their values; false at the end of the file.
    auto nextRow = [&](QVector<int>& used, Pending& pending) -> bool {
        if (!reader.next(row))
            return false;
        count.inFile++;
        for (auto& v : values)
            v.reset();
        for (int i = 0; i < row.size(); ++i) {
            const int ci = map[i];
            if (ci < 0)
                continue;
            const Column& col = tg.columns[ci];
            if (zero[i]) {
                values[ci] = convertFor(QVariant(QString("0")), int(col.kind), col.length, col.precision,
                                        col.scale, col.minInt, col.maxInt);
                continue;
            }
            values[ci] = convertFor(row[i], int(col.kind), col.length, col.precision, col.scale, col.minInt,
                                    col.maxInt);
            if (!values[ci])
                count.passedOver[col.name]++;
        }
        // what every imported row gets: the import's stamp, no export stamp
        values[tg.dataImport] = mText;
        if (tg.dataExport >= 0)
            values[tg.dataExport] = QVariant();
        if (name == "doc") {
            if (tg.dataStoc >= 0)
                values[tg.dataStoc] = QVariant();
            if (tg.dataListare >= 0)
                values[tg.dataListare] = QVariant();
        } else if (name == "doc_poz" && tg.cantSold >= 0 && values[tg.cantSold] && !values[tg.cantSold]->isNull()) {
            values[tg.cantSold] = tg.cant >= 0 && values[tg.cant] ? *values[tg.cant] : QVariant();
        }

        used.clear();
        for (int ci = 0; ci < ncol; ++ci)
            if (values[ci])
                used << ci;
        pending.rowNo = reader.rowNumber();
        pending.bound.clear();
        pending.bound.reserve(used.size());
        for (int ci : used) {
            const QVariant& v = *values[ci];
            // an empty text stays '' on every path: a null QString would be
            // bound as NULL where COPY writes ''
            if (v.isNull())
                pending.bound << nullText;
            else if (v.typeId() == QMetaType::QString && v.toString().isNull())
                pending.bound << QVariant(emptyText);
            else
                pending.bound << v;
        }
        if ((count.inFile & 255) == 0)
            l_->progress(reader.bytesRead(), reader.fileSize());
        return true;
    };

    QVector<int> used;
    Pending pending;
    // A table whose refused row fails the import goes in as one COPY left
    // open while the file is read, so reading overlaps the server's work. A
    // refusal takes the file again in batches, which name the refused row.
    if (pg && !skipRefused) {
        execInTx(c_, "savepoint kwr_import_stream");
        bool streamed = true;
        try {
            std::optional<CopyIn> copy;
            QVector<int> copyUsed;
            qint64 rows = 0;
            while (nextRow(used, pending)) {
                if (!copy || used != copyUsed) {
                    if (copy)
                        copy->finish();
                    copy.reset();
                    QStringList cols;
                    for (int ci : used)
                        cols << quoteIdentifier(tg.columns[ci].name);
                    copy.emplace(c_, "copy " + tg.table.quoted + " (" + cols.join(", ") + ") from stdin");
                    copyUsed = used;
                }
                copy->addValues(pending.bound.constData(), int(pending.bound.size()));
                ++rows;
            }
            if (copy)
                copy->finish();
            count.imported = rows;
        } catch (const DbError& e) {
            if (PQstatus(pg) != CONNECTION_OK)
                throw DbError(e.message() + "\n" +
                              "Legatura cu serverul s-a intrerupt; tranzactia a fost anulata, nimic nu s-a salvat.");
            streamed = false;
        }
        if (streamed) {
            execInTx(c_, "release savepoint kwr_import_stream");
            l_->progress(reader.fileSize(), reader.fileSize());
            l_->logLine(count.logLine());
            return count;
        }
        execInTx(c_, "rollback to savepoint kwr_import_stream");
        execInTx(c_, "release savepoint kwr_import_stream");
        count.inFile = 0;
        count.passedOver.clear();
        readerBox.emplace();
        reader.open(path);
    }

    while (nextRow(used, pending)) {
        if (used != batchUsed) {
            flush();
            batchUsed = used;
            // the server takes at most 65535 parameters per statement
            batchLimit = pg ? 5000 : std::max(1, std::min(500, 30000 / int(std::max<qsizetype>(1, used.size()))));
        }
        batch << pending;
        if (batch.size() >= batchLimit)
            flush();
    }
    flush();
    l_->progress(reader.fileSize(), reader.fileSize());
    l_->logLine(count.logLine());
    return count;
}

ImportResult WorkPointImport::run(const QString& folder, const QString& emitent)
{
    const QString siteZone = prepareSession(c_);
    stamp_.clear();
    if (!TestImportFiles(folder))
        throw Error(error_);

    ensureDeferrableKey(c_);

    struct Release {
        std::vector<std::unique_ptr<QSqlQuery>>& p;
        ~Release() { p.clear(); }
    } release{prepared_};
    Transaction tx(c_);
    AdvisoryLock::lockForTransaction(c_, AdvisoryKey::pair(kLockClass, kImportLock));
    c_.exec("set constraints r_doc_doc__baza deferred");
    // M: the site's time to the second, after the last import's (the undo
    // finds an import's rows by it).
    stamp_ = c_.scalar("select to_char(greatest(date_trunc('second', now() at time zone :z), "
                       "coalesce((select date_trunc('second', max(data_actiune)) + interval '1 second' "
                       "from actiuni_baza_date where actiune = 'Import'), '-infinity'::timestamp)), "
                       "'YYYY-MM-DD HH24:MI:SS')",
                       {{"z", siteZone}})
                 .toString();
    // checked again under the lock: two consoles cannot take the same export
    if (!TestImportFiles(folder))
        throw Error(error_);

    ImportResult r;
    r.stamp = stamp_;
    r.sourcePL = sourcePL_;
    r.exportNumber = exportNumber_;

    // first pass: refused rows stay out
    for (const ExchangeTable& t :
         exchangeTables(c_, "where not da_nu_eroare_insert and nume_tabela <> 'doc_poz_stoc' order by scv")) {
        const QString n = t.name.toLower();
        if (n == "actiuni_baza_date" || n == "localit")
            continue;
        r.counts << importTable(t, true, folder);
    }
    // second pass: a refused row fails the import
    for (const ExchangeTable& t :
         exchangeTables(c_, "where da_nu_eroare_insert and nume_tabela <> 'doc_poz_stoc' order by scv")) {
        if (t.name.toLower() == "actiuni_baza_date")
            continue;
        r.counts << importTable(t, false, folder);
    }

    const QVariantMap i{{"i", stamp_}};
    l_->stage("doc_poz_stoc");
    execInTx(c_, "update doc set data_stoc = cast(:i as timestamp) from tip_doc where doc.tip_doc = tip_doc.tip_doc "
            "and not tip_doc.stoc_iesire and tip_doc.stoc_intrare and doc.data_import = cast(:i as timestamp)",
            i);
    r.counts << importTable(resolveTable(c_, "doc_poz_stoc"), false, folder);
    execInTx(c_, "update doc set data_stoc = cast(:i as timestamp) from tip_doc where doc.tip_doc = tip_doc.tip_doc "
            "and tip_doc.stoc_iesire and not tip_doc.stoc_intrare and doc.data_import = cast(:i as timestamp)",
            i);
    execInTx(c_, "update doc set data_listare = data_doc where data_import = cast(:i as timestamp) and tip_doc = 'FactCI'",
            i);

    const qint64 earlier = c_.scalar("select count(*) from actiuni_baza_date where actiune = 'Import' "
                                     "and eu_punct_lucru = :pl",
                                     {{"pl", sourcePL_}})
                               .toLongLong();
    ActiuneBD row;
    row.actiune = "Import";
    row.emitent = emitent;
    row.euPunctLucru = sourcePL_;
    row.obs = QString::number(earlier + 1);
    row.dataActiune = stampFromText(stamp_);
    requireSession(c_);
    TfrmProc::insertActiuneBD(c_, row);

    // the deferred key is checked here: the import commits whole or not at all
    requireSession(c_);
    tx.commit();
    return r;
}

void WorkPointImport::refuseUnlessLatest(const QString& stamp)
{
    // The imports of a work point follow its export numbers: undoing one
    // with later ones in place would leave its package unimportable for good.
    QSqlQuery q = c_.exec("select to_char(l.data_actiune, 'YYYY-MM-DD HH24:MI:SS'), l.obs, l.eu_punct_lucru "
                          "from actiuni_baza_date l where l.actiune = 'Import' "
                          "and date_trunc('second', l.data_actiune) > cast(:d as timestamp) "
                          "and exists (select 1 from actiuni_baza_date c where c.actiune = 'Import' "
                          "and date_trunc('second', c.data_actiune) = cast(:d as timestamp) "
                          "and c.eu_punct_lucru is not distinct from l.eu_punct_lucru) "
                          "order by l.data_actiune desc",
                          {{"d", stamp}});
    QStringList later;
    QString pl;
    while (q.next()) {
        later << q.value(0).toString() + " (obs " + q.value(1).toString() + ")";
        pl = q.value(2).toString();
    }
    if (!later.isEmpty())
        throw Error("Importul din " + stamp + " nu este ultimul importat de la punctul de lucru " + pl
                    + ". Anulati intai importurile ulterioare, in ordinea: " + later.join(", "));
}

UndoResult WorkPointImport::AnulareImport(const QDateTime& stamp)
{
    prepareSession(c_);
    ensureDeferrableKey(c_);
    const QVariantMap d{{"d", stampText(stamp)}};
    UndoResult r;
    Transaction tx(c_);
    auto affected = [this](const QString& sql, const QVariantMap& p) {
        requireSession(c_);
        return c_.execAffected(sql, p);
    };
    AdvisoryLock::lockForTransaction(c_, AdvisoryKey::pair(kLockClass, kImportLock));
    c_.exec("set constraints r_doc_doc__baza deferred");
    refuseUnlessLatest(stampText(stamp));
    // stock exits first, then the allocations, then the entries
    affected("update doc set data_stoc = null from tip_doc where doc.tip_doc = tip_doc.tip_doc "
                    "and tip_doc.stoc_iesire and not tip_doc.stoc_intrare and doc.data_import = cast(:d as timestamp)",
                    d);
    r.removed.append({"doc_poz_stoc", affected("delete from doc_poz_stoc where data_import = cast(:d as timestamp)", d)});
    affected("update doc set data_stoc = null where data_import = cast(:d as timestamp)", d);
    for (const ExchangeTable& t : exchangeTables(
             c_, "where nume_tabela <> 'doc_poz_stoc' and nume_tabela <> 'actiuni_baza_date' order by scv desc")) {
        r.removed.append(
            {t.name, affected("delete from " + t.quoted + " where data_import = cast(:d as timestamp)", d)});
    }
    r.removed.append({"actiuni_baza_date",
                      affected("delete from actiuni_baza_date where actiune = 'Import' "
                                      "and date_trunc('second', data_actiune) = cast(:d as timestamp)",
                                      d)});
    requireSession(c_);
    tx.commit();
    return r;
}

}  // namespace kwr::admin
