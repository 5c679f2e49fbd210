#include "PasswordColumns.h"

namespace kwr {

bool isPasswordColumn(const QString& name, QMetaType type)
{
    if (type.isValid() && type.id() != QMetaType::QString)
        return false;
    const QString lower = name.toLower();
    for (const char* part : {"parola", "password", "passwd", "psw"})
        if (lower.contains(QLatin1String(part)))
            return true;
    // words: runs of letters; a capital after a small letter starts a new one
    QString word;
    const auto isPass = [&word] { return word.compare(QLatin1String("pass"), Qt::CaseInsensitive) == 0; };
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool boundary = !c.isLetter() || (c.isUpper() && i > 0 && name[i - 1].isLower());
        if (boundary) {
            if (isPass())
                return true;
            word.clear();
        }
        if (c.isLetter())
            word += c;
    }
    return isPass();
}

QStringList passwordColumns(const QStringList& names)
{
    QStringList r;
    for (const QString& n : names)
        if (isPasswordColumn(n))
            r << n;
    return r;
}

}  // namespace kwr
