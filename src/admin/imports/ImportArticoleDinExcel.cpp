#include "ImportArticoleDinExcel.h"

#include "data/SqlText.h"
#include "data/workbook/CopyIn.h"
#include "data/workbook/Prefetch.h"
#include "data/workbook/Workbook.h"

#include <QHash>
#include <QSqlQuery>

namespace kwr::admin {

ImportArticoleDinExcel::ImportArticoleDinExcel(const Connection& base)
    : conn_(base.clone(QStringLiteral("importArticoleExcel")))
{
}

ImportArticoleDinExcel::~ImportArticoleDinExcel()
{
    try {
        close();
    } catch (...) {
    }
}

QString ImportArticoleDinExcel::normalizeHeader(const QString& header)
{
    QString s = header;
    // as many passes as the sheet layout has always used; each replaces all
    for (int i = 0; i < 3; ++i)
        s.replace(QChar(' '), QChar('_'), Qt::CaseInsensitive);
    for (int i = 0; i < 3; ++i)
        s.replace(QChar(','), QChar('_'), Qt::CaseInsensitive);
    for (const QChar gone : {QChar('-'), QChar('('), QChar(')'), QChar('%')})
        for (int i = 0; i < 3; ++i)
            s.remove(gone, Qt::CaseInsensitive);
    return s.toLower();
}

QStringList ImportArticoleDinExcel::columnNames(const QStringList& headers)
{
    QStringList names;
    QHash<QString, int> seen;
    for (int i = 0; i < headers.size(); ++i) {
        const int col = i + 1;
        if (headers[i].trimmed().isEmpty())
            throw Error(QStringLiteral("Coloana %1 nu are nume in primul rand al foii.").arg(col));
        const QString n = normalizeHeader(headers[i]);
        if (n.trimmed().isEmpty() || n.count('_') == n.size())
            throw Error(QStringLiteral("Numele coloanei %1 (\"%2\") nu da un nume de coloana.").arg(col).arg(headers[i]));
        if (n.toUtf8().size() > 63)
            throw Error(QStringLiteral("Numele coloanei %1 (\"%2\") este mai lung de 63 de caractere.")
                            .arg(col)
                            .arg(headers[i]));
        if (seen.contains(n))
            throw Error(QStringLiteral("Coloanele %1 si %2 au acelasi nume: %3.").arg(seen.value(n)).arg(col).arg(n));
        seen.insert(n, col);
        names << n;
    }
    return names;
}

void ImportArticoleDinExcel::lock()
{
    if (lock_)
        return;
    lock_ = AdvisoryLock::tryTake(*conn_, AdvisoryKey::named(QString::fromLatin1(kWorkTable)));
    if (!lock_)
        throw Error(QStringLiteral("Tabela de lucru %1 este folosita acum de un alt import de articole "
                                   "(alt utilizator). Incercati din nou dupa ce acesta se termina.")
                        .arg(QString::fromLatin1(kWorkTable)));
}

void ImportArticoleDinExcel::unlock()
{
    std::optional<AdvisoryLock> held = std::move(lock_);
    lock_.reset();
    if (held)
        held->release();
}

void ImportArticoleDinExcel::close()
{
    try {
        unlock();
    } catch (...) {
        // the session ends below, and its locks with it
    }
    conn_->close();
}

qint64 ImportArticoleDinExcel::load(const QString& path, const Progress& progress)
{
    // everything that can be refused is checked before the table is touched
    auto book = Workbook::open(path);
    SheetTable sheet(prefetch(book->sheet(book->activeSheet())));
    const QStringList names = columnNames(sheet.columns());
    const int n = int(names.size());

    const bool lockedBefore = holdsLock();
    lock();
    QVector<QVector<QString>> preview;
    qint64 rows = 0;
    try {
        const QString table = quoteIdentifier(QString::fromLatin1(kWorkTable));
        QStringList defs, cols;
        for (const QString& c : names) {
            defs << quoteIdentifier(c) + " text";
            cols << quoteIdentifier(c);
        }
        Transaction tx(*conn_);
        conn_->exec("drop table if exists " + table);
        conn_->exec("create table " + table + " (" + defs.join(", ") + ")");
        {
            CopyIn copy(*conn_, "copy " + table + " (" + cols.join(", ") + ") from stdin");
            const qint64 total = sheet.rowCountHint();
            SheetRow row;
            while (sheet.next(row)) {
                copy.addCells(row.constData(), n);
                if (preview.size() < kPreviewRows) {
                    QVector<QString> text(n);
                    for (int c = 0; c < n; ++c)
                        text[c] = cellText(row[c]);
                    preview.append(text);
                }
                ++rows;
                if (rows % 1000 == 0 && progress && !progress(rows, total)) {
                    copy.abort(QStringLiteral("oprit de utilizator"));
                    throw LoadCancelled();
                }
            }
            copy.finish();
            if (progress && !progress(rows, rows)) {
                throw LoadCancelled();
            }
        }
        tx.commit();
    } catch (...) {
        if (!lockedBefore) {
            try {
                unlock();
            } catch (...) {
            }
        }
        throw;
    }
    columns_ = names;
    preview_ = std::move(preview);
    return rows;
}

void ImportArticoleDinExcel::importArticole(const QString& emitent)
{
    const bool lockedBefore = holdsLock();
    lock();
    try {
        conn_->exec(QStringLiteral("SELECT o_import_articole_excel(:pemitent)"), {{"pemitent", emitent}});
    } catch (...) {
        // a table loaded here stays ours for another try
        if (!lockedBefore) {
            try {
                unlock();
            } catch (...) {
            }
        }
        throw;
    }
    unlock();
}

}  // namespace kwr::admin
