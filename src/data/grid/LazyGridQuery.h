#pragma once

#include "GridTypes.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace kwr {

// What a lazy grid reads, as SQL over its base statement: the filter becomes
// a WHERE with bound values (LIKE patterns bound as patterns), the sort an
// ORDER BY, the groups a GROUP BY per level and the summaries aggregates
// over the same WHERE. Only the base result's own columns reach the text,
// always quoted. The grid reads through it and an export re-runs it, so both
// see the same rows in the same order.
class LazyGridQuery {
public:
    struct Field {
        QString name;
        QMetaType type;
        bool formatted = false;  // shown through a number format: filtered on its plain value
    };
    // A statement and every value it binds (the base statement's and the filter's).
    struct Statement {
        QString text;
        QVariantMap values;
    };

    QString sql;           // the base statement, ":name" parameters, no trailing ";"
    QVariantMap params;    // its values
    QList<Field> fields;   // its result's columns
    QList<FilterCondition> filter;
    QList<SortKey> sort;
    QStringList groups;    // grouping columns, outermost first

    // The rows as the grid shows them: the given columns (all when empty),
    // filtered, sorted with the group columns first.
    Statement select(const QStringList& columns = {}) const;
    // The rows inside the enclosing groups (their keys, outermost first),
    // filtered and in the grid's sort, without the group columns first.
    Statement rows(const QVariantList& groupKeys = {}) const;
    // The record count and the summaries over the filtered rows.
    Statement totals(const QList<SummaryItem>& summaries) const;
    // The groups of one level inside the enclosing ones: key, count(*), the
    // summaries; in the grid's order of that column.
    Statement groupLevel(const QVariantList& groupKeys, const QList<SummaryItem>& summaries) const;

    // q."column" for a column of the result; throws Error for another name.
    QString column(const QString& field) const;
    // The aggregate of one summary ("null" where it does not apply).
    QString aggregate(const SummaryItem& item) const;

private:
    int fieldIndex(const QString& field) const;
    QString from() const;
    QString where(QVariantMap& values, const QVariantList& groupKeys) const;
    QString orderBy(bool groupsFirst) const;
    Qt::SortOrder orderOf(const QString& field) const;
};

}  // namespace kwr
