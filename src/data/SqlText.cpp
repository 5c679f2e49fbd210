#include "SqlText.h"

namespace kwr {

namespace {

bool isIdentStart(QChar c) { return c.isLetter() || c == '_'; }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == '_'; }

// When a quoted literal or identifier, a comment or a dollar-quoted body
// starts at i, returns the index just past it; else returns i.
int skipNonCode(const QString& sql, int i)
{
    const int n = int(sql.size());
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
        return qMin(j + 1, n);
    }
    if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
        const int j = sql.indexOf('\n', i);
        return j < 0 ? n : j;
    }
    if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
        const int j = sql.indexOf("*/", i + 2);
        return j < 0 ? n : j + 2;
    }
    if (c == '$') {
        // $tag$ ... $tag$ (a positional $1 is code)
        int j = i + 1;
        while (j < n && isIdentChar(sql[j]) && !(j == i + 1 && sql[j].isDigit()))
            ++j;
        if (j < n && sql[j] == '$') {
            const QString tag = sql.mid(i, j - i + 1);
            const int end = sql.indexOf(tag, j + 1);
            return end < 0 ? n : end + int(tag.size());
        }
    }
    return i;
}

}  // namespace

ParsedSql parseNamedParameters(const QString& sql, Placeholder style)
{
    ParsedSql out;
    out.text.reserve(sql.size());
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const int skipped = skipNonCode(sql, i);
        if (skipped != i) {
            out.text += QStringView(sql).mid(i, skipped - i);
            i = skipped;
            continue;
        }
        const QChar c = sql[i];
        if (c == ':' && i + 1 < n && sql[i + 1] == ':') {
            out.text += QStringLiteral("::");
            i += 2;
        } else if (c == ':' && i + 1 < n && isIdentStart(sql[i + 1])) {
            int j = i + 1;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            out.names << sql.mid(i + 1, j - i - 1);
            out.text += style == Placeholder::Dollar ? QStringLiteral("$%1").arg(out.names.size())
                                                     : QStringLiteral("?");
            i = j;
        } else {
            out.text += c;
            ++i;
        }
    }
    return out;
}

int statementCount(const QString& sql)
{
    const int n = int(sql.size());
    int count = 0;
    bool pending = false;  // code seen since the last semicolon
    int i = 0;
    while (i < n) {
        const int skipped = skipNonCode(sql, i);
        if (skipped != i) {
            // a comment alone does not make a statement
            if (sql[i] != '-' && sql[i] != '/')
                pending = true;
            i = skipped;
            continue;
        }
        if (sql[i] == ';') {
            if (pending)
                ++count;
            pending = false;
        } else if (!sql[i].isSpace()) {
            pending = true;
        }
        ++i;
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
