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

}  // namespace kwr
