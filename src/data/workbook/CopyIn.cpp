#include "CopyIn.h"

#include "Workbook.h"

#include <libpq-fe.h>
#include <optional>

namespace kwr {

namespace {

constexpr int kBlock = 256 * 1024;

PGconn* handleOf(Connection& c)
{
    PGconn* pg = c.pgConn();
    if (!pg)
        throw DbError(QStringLiteral("Conexiunea %1 nu este o conexiune PostgreSQL.").arg(c.label()));
    return pg;
}

DbError resultError(Connection& c, PGresult* r, PGconn* conn)
{
    QString text = serverMessageText(QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(conn)));
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return DbError(c.mask(text), state ? QString::fromLatin1(state) : QString());
}

void appendEscaped(QByteArray& out, const QByteArray& u)
{
    const char* p = u.constData();
    const char* end = p + u.size();
    const char* run = p;
    for (; p < end; ++p) {
        const char ch = *p;
        const char* esc = nullptr;
        switch (ch) {
        case '\\': esc = "\\\\"; break;
        case '\t': esc = "\\t"; break;
        case '\n': esc = "\\n"; break;
        case '\r': esc = "\\r"; break;
        default: continue;
        }
        out.append(run, int(p - run));
        out.append(esc, 2);
        run = p + 1;
    }
    out.append(run, int(end - run));
}

}  // namespace

CopyIn::CopyIn(Connection& c, const QString& statement) : c_(c)
{
    conn_ = handleOf(c);
    PGresult* r = PQexec(conn_, statement.toUtf8().constData());
    if (PQresultStatus(r) != PGRES_COPY_IN) {
        const DbError e = resultError(c_, r, conn_);
        PQclear(r);
        throw e;
    }
    PQclear(r);
    open_ = true;
    buf_.reserve(kBlock + 4096);
}

CopyIn::~CopyIn()
{
    if (open_) {
        try {
            abort(QStringLiteral("copiere intrerupta"));
        } catch (...) {
        }
    }
}

void CopyIn::addRow(const QVector<QString>& values)
{
    for (int i = 0; i < values.size(); ++i) {
        if (i)
            buf_ += '\t';
        if (values[i].isNull())
            buf_ += "\\N";
        else
            appendEscaped(buf_, values[i].toUtf8());
    }
    buf_ += '\n';
    if (buf_.size() >= kBlock)
        flush();
}

namespace {

// UTF-16 to UTF-8 straight into the buffer, with COPY's escapes.
void appendEscapedUtf16(QByteArray& out, QStringView s)
{
    const qsizetype start = out.size();
    out.resize(start + s.size() * 6);  // worst case: every unit escaped or 3 bytes
    char* o = out.data() + start;
    const char16_t* p = s.utf16();
    const char16_t* end = p + s.size();
    while (p < end) {
        const char32_t u = *p++;
        if (u < 0x80) {
            switch (u) {
            case '\\': *o++ = '\\'; *o++ = '\\'; break;
            case '\t': *o++ = '\\'; *o++ = 't'; break;
            case '\n': *o++ = '\\'; *o++ = 'n'; break;
            case '\r': *o++ = '\\'; *o++ = 'r'; break;
            default: *o++ = char(u);
            }
        } else if (u < 0x800) {
            *o++ = char(0xC0 | (u >> 6));
            *o++ = char(0x80 | (u & 0x3F));
        } else if (u >= 0xD800 && u < 0xDC00 && p < end && *p >= 0xDC00 && *p < 0xE000) {
            const char32_t cp = 0x10000 + ((u - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
            *o++ = char(0xF0 | (cp >> 18));
            *o++ = char(0x80 | ((cp >> 12) & 0x3F));
            *o++ = char(0x80 | ((cp >> 6) & 0x3F));
            *o++ = char(0x80 | (cp & 0x3F));
        } else {
            const char32_t cp = (u >= 0xD800 && u < 0xE000) ? 0xFFFD : u;  // a lone surrogate
            *o++ = char(0xE0 | (cp >> 12));
            *o++ = char(0x80 | ((cp >> 6) & 0x3F));
            *o++ = char(0x80 | (cp & 0x3F));
        }
    }
    out.resize(o - out.data());
}

}  // namespace

void CopyIn::addCells(const QVariant* cells, int n)
{
    for (int i = 0; i < n; ++i) {
        if (i)
            buf_ += '\t';
        const QVariant& v = cells[i];
        if (v.isNull())
            buf_ += "\\N";
        else if (v.typeId() == QMetaType::QString)
            appendEscapedUtf16(buf_, *static_cast<const QString*>(v.constData()));
        else
            appendCellText(buf_, v);  // numbers, dates and flags need no escapes
    }
    buf_ += '\n';
    if (buf_.size() >= kBlock)
        flush();
}

void CopyIn::addValues(const QVariant* values, int n)
{
    for (int i = 0; i < n; ++i) {
        if (i)
            buf_ += '\t';
        const QVariant& v = values[i];
        if (v.isNull())
            buf_ += "\\N";
        else if (v.typeId() == QMetaType::QByteArray)
            buf_ += "\\\\x" + v.toByteArray().toHex();  // bytea's input form, its backslash escaped
        else if (v.typeId() == QMetaType::QString)
            appendEscapedUtf16(buf_, *static_cast<const QString*>(v.constData()));
        else
            appendEscapedUtf16(buf_, v.toString());
    }
    buf_ += '\n';
    if (buf_.size() >= kBlock)
        flush();
}

void CopyIn::flush()
{
    if (buf_.isEmpty())
        return;
    if (PQputCopyData(conn_, buf_.constData(), buf_.size()) != 1) {
        open_ = false;
        const DbError e = resultError(c_, nullptr, conn_);
        finishWith("send failed");
        throw e;
    }
    buf_.resize(0);  // keeps the block's room
}

void CopyIn::finishWith(const char* error)
{
    PQputCopyEnd(conn_, error);
    // drain every result so the session is ready for the next statement
    while (PGresult* r = PQgetResult(conn_))
        PQclear(r);
}

qint64 CopyIn::finish()
{
    flush();
    open_ = false;
    if (PQputCopyEnd(conn_, nullptr) != 1) {
        const DbError e = resultError(c_, nullptr, conn_);
        while (PGresult* r = PQgetResult(conn_))
            PQclear(r);
        throw e;
    }
    qint64 rows = 0;
    std::optional<DbError> failure;
    while (PGresult* r = PQgetResult(conn_)) {
        if (PQresultStatus(r) == PGRES_COMMAND_OK)
            rows = QByteArray(PQcmdTuples(r)).toLongLong();
        else if (!failure)
            failure = resultError(c_, r, conn_);
        PQclear(r);
    }
    if (failure)
        throw *failure;
    return rows;
}

void CopyIn::abort(const QString& why)
{
    if (!open_)
        return;
    open_ = false;
    buf_.clear();
    finishWith(why.toUtf8().constData());
}

}  // namespace kwr
