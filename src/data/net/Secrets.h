#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace kwr {

// The secrets of one call (passwords, keys, tokens) and the one way they
// are kept out of every text we show, raise or store.
class Secrets {
public:
    Secrets() = default;
    Secrets(const QStringList& values);  // NOLINT: a list of values is a set of secrets
    Secrets(std::initializer_list<QString> values) : Secrets(QStringList(values)) {}

    Secrets& operator<<(const QString& value);
    Secrets& operator<<(const Secrets& other);
    const QStringList& values() const { return values_; }

    // Each secret replaced by *** in each form a text may carry it in: as
    // typed; percent-encoded (UTF-8 or Latin-1 bytes, either hex case, a
    // blank as "+" or "%20", as QUrl shows it: any mix of those); XML-escaped
    // (entities and character references); JSON-escaped. Mask before cutting
    // a text: a cut secret is no longer recognised.
    QString mask(const QString& text) const;
    // The first `keep` characters of the text, masked: a secret that begins
    // there and ends further on is masked whole, and the text is cut after
    // its ***; nothing of a secret that begins past `keep` is kept.
    QString mask(const QString& text, qsizetype keep) const;
    // The most characters (UTF-8 bytes too) one secret takes in any form
    // mask() knows, leading zeros of a character reference aside: a text cut
    // that much past a point still holds whole each secret begun before it.
    qsizetype longestForm() const { return longestForm_; }
    // The address as it may be shown: built from its parts, without user
    // info or fragment; a path segment or a query item holding a secret
    // (compared decoded) shows as ***.
    QString shownUrl(const QUrl& url) const;

private:
    bool heldIn(const QString& decoded) const;

    QStringList values_;                   // longest first
    QList<QRegularExpression> patterns_;   // one per value, same order
    qsizetype longestForm_ = 0;
};

}  // namespace kwr
