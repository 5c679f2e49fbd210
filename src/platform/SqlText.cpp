#include "SqlText.h"

namespace kwr {

namespace {

bool isIdentStart(QChar c) { return c.isLetter() || c == '_'; }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == '_'; }

}  // namespace

ParsedSql parseNamedParameters(const QString& sql, Placeholder style)
{
    ParsedSql out;
    out.text.reserve(sql.size());
    const int n = int(sql.size());
    int i = 0;
    auto copyUntil = [&](int end) {
        out.text += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == '\'' || c == '"') {
            // quoted literal or identifier; a doubled quote stays inside
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            copyUntil(qMin(j + 1, n));
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            int j = sql.indexOf('\n', i);
            copyUntil(j < 0 ? n : j);
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            int j = sql.indexOf("*/", i + 2);
            copyUntil(j < 0 ? n : j + 2);
        } else if (c == '$') {
            // $tag$ ... $tag$ (a positional $1 is copied as it is)
            int j = i + 1;
            while (j < n && isIdentChar(sql[j]) && !(j == i + 1 && sql[j].isDigit()))
                ++j;
            if (j < n && sql[j] == '$') {
                const QString tag = sql.mid(i, j - i + 1);
                int end = sql.indexOf(tag, j + 1);
                copyUntil(end < 0 ? n : end + int(tag.size()));
            } else {
                copyUntil(i + 1);
            }
        } else if (c == ':' && i + 1 < n && sql[i + 1] == ':') {
            copyUntil(i + 2);
        } else if (c == ':' && i + 1 < n && isIdentStart(sql[i + 1])
                   && (i == 0 || sql[i - 1] != ':')) {
            int j = i + 1;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            out.names << sql.mid(i + 1, j - i - 1);
            out.text += style == Placeholder::Dollar ? QStringLiteral("$%1").arg(out.names.size())
                                                     : QStringLiteral("?");
            i = j;
        } else {
            copyUntil(i + 1);
        }
    }
    return out;
}

int statementCount(const QString& sql)
{
    const int n = int(sql.size());
    int count = 0;
    bool pending = false;  // text seen since the last semicolon
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == '\'' || c == '"') {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            pending = true;
            i = j + 1;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            const int j = sql.indexOf('\n', i);
            i = j < 0 ? n : j;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const int j = sql.indexOf("*/", i + 2);
            i = j < 0 ? n : j + 2;
        } else if (c == '$') {
            int j = i + 1;
            while (j < n && isIdentChar(sql[j]) && !(j == i + 1 && sql[j].isDigit()))
                ++j;
            if (j < n && sql[j] == '$') {
                const QString tag = sql.mid(i, j - i + 1);
                const int end = sql.indexOf(tag, j + 1);
                i = end < 0 ? n : end + int(tag.size());
            } else {
                ++i;
            }
            pending = true;
        } else if (c == ';') {
            if (pending)
                ++count;
            pending = false;
            ++i;
        } else {
            if (!c.isSpace())
                pending = true;
            ++i;
        }
    }
    return count + (pending ? 1 : 0);
}

QStringList parameterNames(const QString& sql)
{
    QStringList names;
    for (const QString& n : parseNamedParameters(sql, Placeholder::Question).names)
        if (!names.contains(n, Qt::CaseInsensitive))
            names << n;
    return names;
}

QString quoteIdentifier(const QString& name)
{
    QString q = name;
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

QString quoteQualifiedName(const QString& name)
{
    const int dot = name.indexOf('.');
    if (dot < 0)
        return quoteIdentifier(name);
    return quoteIdentifier(name.left(dot)) + '.' + quoteIdentifier(name.mid(dot + 1));
}

}  // namespace kwr
