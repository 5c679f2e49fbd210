#include "TypedDate.h"

#include "data/Error.h"

#include <QRegularExpression>

namespace kwr {

QDate typedDate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    static const QRegularExpression re(QStringLiteral("^([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]{4})$"));
    const QRegularExpressionMatch m = re.match(t);
    const QDate d = m.hasMatch() ? QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()) : QDate();
    if (!d.isValid())
        throw Error(QStringLiteral("'%1' nu este o data valida (zz.ll.aaaa).").arg(t));
    return d;
}

QDateTime typedDateTime(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    static const QRegularExpression re(QStringLiteral(
        "^([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]{4})(?: +([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?)?$"));
    const QRegularExpressionMatch m = re.match(t);
    QDateTime dt;
    if (m.hasMatch()) {
        const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        const QTime time = m.captured(4).isEmpty()
                               ? QTime(0, 0)
                               : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (d.isValid() && time.isValid())
            dt = QDateTime(d, time, Qt::UTC);
    }
    if (!dt.isValid())
        throw Error(QStringLiteral("'%1' nu este o data si ora valida (zz.ll.aaaa hh:mm:ss).").arg(t));
    return dt;
}

}  // namespace kwr
