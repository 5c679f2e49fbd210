#include "Workbook.h"

#include "WorkbookFormats.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <charconv>
#include <cmath>

namespace kwr {

std::unique_ptr<Workbook> Workbook::open(const QString& path)
{
    QFile f(path);
    if (!QFileInfo(path).isFile())
        throw Error(QStringLiteral("Fisierul %1 nu exista.").arg(path));
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Fisierul %1 nu poate fi citit: %2").arg(path, f.errorString()));
    const QByteArray head = f.read(8);
    f.close();
    // The content decides: a renamed file is still read for what it is.
    if (head.startsWith("PK\x03\x04"))
        return workbook::openXlsx(path);
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return workbook::openXls(path);
    if (QFileInfo(path).suffix().compare("csv", Qt::CaseInsensitive) == 0
        || QFileInfo(path).suffix().compare("txt", Qt::CaseInsensitive) == 0)
        return workbook::openCsv(path);
    throw Error(QStringLiteral("Fisierul %1 nu este un registru Excel (.xls, .xlsx) sau un fisier .csv.")
                    .arg(QFileInfo(path).fileName()));
}

std::unique_ptr<SheetReader> Workbook::sheet(const QString& name)
{
    const QStringList names = sheetNames();
    if (format_ == Format::Csv && names.size() == 1)
        return sheet(0);
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return sheet(i);
    throw Error(QStringLiteral("Foaia \"%1\" nu exista in %2 (foi: %3).")
                    .arg(name, QFileInfo(path_).fileName(), names.join(", ")));
}

SheetTable::SheetTable(std::unique_ptr<SheetReader> reader) : reader_(std::move(reader))
{
    SheetRow header;
    if (!reader_->next(header))
        throw Error(QStringLiteral("Foaia este goala: lipseste randul cu numele coloanelor."));
    // up to the last used cell
    int n = header.size();
    while (n > 0 && cellText(header[n - 1]).trimmed().isEmpty())
        --n;
    for (int i = 0; i < n; ++i)
        columns_ << cellText(header[i]);
    if (columns_.isEmpty())
        throw Error(QStringLiteral("Foaia este goala: lipseste randul cu numele coloanelor."));
}

int SheetTable::columnIndex(const QString& name) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool SheetTable::next(SheetRow& row)
{
    if (!reader_->next(row))
        return false;
    row.resize(columns_.size());
    ++rows_;
    return true;
}

qint64 SheetTable::rowCountHint() const
{
    const qint64 n = reader_->rowCountHint();
    return n > 0 ? n - 1 : -1;
}

QString numberText(double d)
{
    if (!std::isfinite(d))
        return std::isnan(d) ? QStringLiteral("NaN") : (d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity"));
    if (d == 0)
        return QStringLiteral("0");
    char buf[400];
    const double a = std::fabs(d);
    // plain digits where that stays short; the exponent form beyond
    const auto fmt = (a >= 1e-6 && a < 1e21) ? std::chars_format::fixed : std::chars_format::general;
    const auto r = std::to_chars(buf, buf + sizeof buf, d, fmt);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

QString cellText(const QVariant& v)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(v.toDouble());
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        return v.toString();
    }
}

namespace {

void appendDigits(QByteArray& out, int value, int width)
{
    char buf[12];
    int n = 0;
    do {
        buf[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 || n < width);
    while (n > 0)
        out += buf[--n];
}

void appendDate(QByteArray& out, const QDate& d)
{
    int y = 0, m = 0, day = 0;
    d.getDate(&y, &m, &day);
    if (y < 1 || y > 9999) {
        out += d.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        return;
    }
    appendDigits(out, y, 4);
    out += '-';
    appendDigits(out, m, 2);
    out += '-';
    appendDigits(out, day, 2);
}

void appendTime(QByteArray& out, const QTime& t)
{
    appendDigits(out, t.hour(), 2);
    out += ':';
    appendDigits(out, t.minute(), 2);
    out += ':';
    appendDigits(out, t.second(), 2);
}

}  // namespace

void appendCellText(QByteArray& out, const QVariant& v)
{
    if (v.isNull())
        return;
    switch (v.typeId()) {
    case QMetaType::QString:
        out += v.toString().toUtf8();
        return;
    case QMetaType::LongLong: {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v.toLongLong());
        out.append(buf, int(r.ptr - buf));
        return;
    }
    case QMetaType::Double: {
        const double d = v.toDouble();
        const double a = std::fabs(d);
        if (d != 0 && std::isfinite(d) && a >= 1e-6 && a < 1e21) {
            char buf[400];
            const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
            out.append(buf, int(r.ptr - buf));
            return;
        }
        break;
    }
    case QMetaType::QDate:
        appendDate(out, v.toDate());
        return;
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        appendDate(out, dt.date());
        out += ' ';
        appendTime(out, dt.time());
        return;
    }
    case QMetaType::Bool:
        out += v.toBool() ? "true" : "false";
        return;
    default:
        break;
    }
    out += cellText(v).toUtf8();
}

namespace workbook {

QDateTime serialToDateTime(double serial, bool date1904)
{
    qint64 secs = qint64(std::llround(serial * 86400.0));
    qint64 days = secs / 86400;
    qint64 rest = secs % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    QDate base;
    if (date1904) {
        base = QDate(1904, 1, 1);
    } else {
        // day 60 is Excel's 29 February 1900, a day that never was
        base = QDate(1899, 12, 30);
        if (days < 60)
            days += 1;
    }
    // UTC: a wall-clock reading with no zone, so no hour is lost to a
    // daylight-saving gap (and no zone look-up per cell)
    return QDateTime(base.addDays(days), QTime::fromMSecsSinceStartOfDay(int(rest) * 1000), Qt::UTC);
}

QDate serialToDate(double serial, bool date1904)
{
    return serialToDateTime(serial, date1904).date();
}

}  // namespace workbook

}  // namespace kwr
