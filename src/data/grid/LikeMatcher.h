#pragma once

#include <QRegularExpression>
#include <QString>

namespace kwr {

// A LIKE pattern made ready for many texts (a filter tries every row): a
// literal with "%" at its start, its end or both is compared as text, any
// other pattern through its regular expression (case-insensitive, anchored,
// as likeMatch).
class LikeMatcher {
public:
    explicit LikeMatcher(const QString& pattern = {});
    bool matches(const QString& text) const;

private:
    enum class Shape { Equal, Prefix, Suffix, Infix, Expression };
    Shape shape_ = Shape::Equal;
    QString literal_;
    QRegularExpression rx_;
};

}  // namespace kwr
