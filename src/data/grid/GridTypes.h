#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kwr {

// One condition of a grid's filter; all active conditions are joined by AND.
//  Like: case-insensitive match of the value's display text against a LIKE
//        pattern ("%" any run, "_" one character, "\" escapes), anchored at
//        both ends (the filter row appends "%": a prefix match).
//  Equal: the value equals (check boxes, keys); a NULL value never matches.
enum class FilterOp { Like, Equal, IsNull, NotNull };

struct FilterCondition {
    QString field;
    FilterOp op = FilterOp::Like;
    QVariant value;
    QString displayText;  // what the filter bar shows; built when empty
    QString tag;          // "row" for the filter row's own conditions
    int id = 0;           // given by the grid

    // "caption LIKE 'abc%'", "discontinued = False" ...
    QString describe(const QString& caption) const;
};

// True when text matches a LIKE pattern (case-insensitive, anchored).
bool likeMatch(const QString& text, const QString& pattern);
// Translates a LIKE pattern into an anchored regular expression.
QString likeToRegex(const QString& pattern);

enum class SummaryKind { Sum, Count, Min, Max, Avg };

struct SummaryItem {
    QString field;
    SummaryKind kind = SummaryKind::Sum;
    QString format;  // FormatFloat style, e.g. ",0.00;-,0.00"; empty: plain value
};
QString summaryKindName(SummaryKind k);
SummaryKind summaryKindFromName(const QString& n);

// Integer and floating-point types (summed, averaged, shown through a number format).
bool isNumericType(QMetaType t);

struct SortKey {
    QString field;
    Qt::SortOrder order = Qt::AscendingOrder;
    bool operator==(const SortKey& o) const { return field == o.field && order == o.order; }
};

// The arrangement of a grid that a layout keeps: columns in view order with
// widths and visibility, sorting, grouping, filter and summaries.
struct GridLayout {
    struct Column {
        QString field;
        int width = 0;
        bool visible = true;
    };
    QList<Column> columns;  // in view order
    QList<SortKey> sort;
    QStringList grouping;
    QList<FilterCondition> filter;
    QList<SummaryItem> footer;
    QList<SummaryItem> groupSummaries;
    // Parts the layout carries (an older text layout brings neither: the
    // grid keeps its own filter and summaries then).
    bool hasFilter = true;
    bool hasSummaries = true;

    // Binary form stored in grid_style.grid_style_bytea. fromBytes throws
    // kwr::Error when the bytes are not a layout of this kind.
    QByteArray toBytes() const;
    static GridLayout fromBytes(const QByteArray& bytes);
    static bool looksLikeBinary(const QByteArray& bytes);

    // An older layout text (INI sections per view and item, written by the
    // earlier console): item order, widths, visibility, sorting and grouping
    // of the items whose names end in one of the given field names are
    // taken; everything else in the text is skipped.
    static GridLayout fromIniText(const QString& text, const QStringList& fields);
};

}  // namespace kwr
