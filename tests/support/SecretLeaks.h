#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

namespace kwr::test {

// Whether a text shows a secret in a form a reader can decode: as typed,
// percent-encoded (a blank as "+" too), XML-escaped or JSON-escaped.
inline bool showsSecret(const QString& text, const QString& secret)
{
    auto percent = [](QString t, bool plusBlank) {
        if (plusBlank)
            t.replace(QLatin1Char('+'), QLatin1Char(' '));
        return QUrl::fromPercentEncoding(t.toUtf8());
    };
    auto xml = [](const QString& t) {
        static const QRegularExpression ref(QStringLiteral("&(#[xX][0-9a-fA-F]+|#[0-9]+|amp|lt|gt|quot|apos);"));
        QString out;
        qsizetype at = 0;
        for (auto m = ref.globalMatch(t); m.hasNext();) {
            const auto r = m.next();
            out += t.mid(at, r.capturedStart() - at);
            const QString name = r.captured(1);
            if (name.startsWith(QLatin1String("#x")) || name.startsWith(QLatin1String("#X"))) {
                const char32_t cp = name.mid(2).toUInt(nullptr, 16);
                out += QString::fromUcs4(&cp, 1);
            } else if (name.startsWith('#')) {
                const char32_t cp = name.mid(1).toUInt();
                out += QString::fromUcs4(&cp, 1);
            } else {
                out += name == QLatin1String("amp") ? QStringLiteral("&")
                    : name == QLatin1String("lt")   ? QStringLiteral("<")
                    : name == QLatin1String("gt")   ? QStringLiteral(">")
                    : name == QLatin1String("quot") ? QStringLiteral("\"")
                                                    : QStringLiteral("'");
            }
            at = r.capturedEnd();
        }
        return out + t.mid(at);
    };
    auto json = [](const QString& t) {
        QString out;
        for (qsizetype i = 0; i < t.size(); ++i) {
            if (t[i] != QLatin1Char('\\') || i + 1 >= t.size()) {
                out += t[i];
                continue;
            }
            const QChar e = t[++i];
            if (e == QLatin1Char('u') && i + 4 < t.size()) {
                out += QChar(char16_t(t.mid(i + 1, 4).toUShort(nullptr, 16)));
                i += 4;
            } else {
                out += e == QLatin1Char('n') ? QChar('\n') : e == QLatin1Char('t') ? QChar('\t') : e;
            }
        }
        return out;
    };
    for (const QString& t : {text, percent(text, false), percent(text, true), xml(text), json(text)})
        if (t.contains(secret))
            return true;
    return false;
}

// The forms a service or Qt writes a secret in, made the way they make
// them: as typed, percent-encoded (either hex case, a blank as "+"), as
// QUrl shows a query value and a path, XML-escaped (entities, decimal and
// hex references), JSON-escaped (as Qt writes it, and every unit as \\u).
inline QList<QPair<const char*, QString>> secretForms(const QString& secret)
{
    const QString percent = QString::fromLatin1(QUrl::toPercentEncoding(secret));
    QString lower;
    for (qsizetype i = 0; i < percent.size(); ++i)
        lower += i > 0 && (percent[i - 1] == '%' || (i > 1 && percent[i - 2] == '%')) ? percent[i].toLower() : percent[i];
    QString plusBlank = QString::fromLatin1(QUrl::toPercentEncoding(secret, " "));
    plusBlank.replace(QLatin1Char(' '), QLatin1Char('+'));
    QString json = QString::fromUtf8(QJsonDocument(QJsonArray{secret}).toJson(QJsonDocument::Compact));
    json = json.mid(2, json.size() - 4);
    QString units;
    for (QChar c : secret)
        units += QStringLiteral("\\u") + QString::number(c.unicode(), 16).rightJustified(4, QLatin1Char('0'));
    QString decimal, hex;
    for (char32_t cp : secret.toUcs4()) {
        decimal += QStringLiteral("&#") + QString::number(cp) + QLatin1Char(';');
        hex += QStringLiteral("&#x") + QString::number(cp, 16).toUpper() + QLatin1Char(';');
    }
    QUrl query(QStringLiteral("https://h/p"));
    query.setQuery(QStringLiteral("k=") + percent, QUrl::StrictMode);
    QUrl path(QStringLiteral("https://h/"));
    path.setPath(QStringLiteral("/") + percent, QUrl::StrictMode);
    return {{"as typed", secret},
            {"percent-encoded", percent},
            {"percent-encoded, lower-case hex", lower},
            {"form-encoded, blank as +", plusBlank},
            {"as QUrl shows a query value", query.toString().mid(QStringLiteral("https://h/p?k=").size())},
            {"as QUrl shows a path", path.toString().mid(QStringLiteral("https://h/").size())},
            {"XML entities", secret.toHtmlEscaped()},
            {"XML decimal references", decimal},
            {"XML hex references", hex},
            {"JSON", json},
            {"JSON, every unit escaped", units}};
}

}  // namespace kwr::test
