#include "LazyGridQuery.h"

#include "data/Error.h"
#include "data/SqlText.h"

namespace kwr {

namespace {

QString direction(Qt::SortOrder o)
{
    return o == Qt::DescendingOrder ? QStringLiteral("desc nulls last") : QStringLiteral("asc nulls first");
}

}  // namespace

int LazyGridQuery::fieldIndex(const QString& field) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString LazyGridQuery::from() const
{
    return QStringLiteral("(%1\n) as q").arg(sql);
}

QString LazyGridQuery::column(const QString& field) const
{
    // only names of this result reach the text, and always quoted
    const int c = fieldIndex(field);
    if (c < 0)
        throw Error(QStringLiteral("Coloana %1 nu exista in grila.").arg(field));
    return QStringLiteral("q.") + quoteIdentifier(fields[c].name);
}

QString LazyGridQuery::where(QVariantMap& values, const QVariantList& groupKeys) const
{
    QStringList parts;
    int n = 0;
    for (const FilterCondition& c : filter) {
        const int col = fieldIndex(c.field);
        if (col < 0)
            continue;
        const QString ref = column(c.field);
        const QString p = QStringLiteral("kwr_grid_f%1").arg(++n);
        const int type = fields[col].type.id();
        switch (c.op) {
        case FilterOp::IsNull:
            parts << ref + QStringLiteral(" is null");
            break;
        case FilterOp::NotNull:
            parts << ref + QStringLiteral(" is not null");
            break;
        case FilterOp::Equal: {
            QVariant v = c.value;
            if (type == QMetaType::Bool && v.metaType().id() != QMetaType::Bool) {
                const QString s = v.toString().toLower();
                v = s == "true" || s == "1" || s == "t";
            }
            parts << QStringLiteral("%1 = :%2").arg(ref, p);
            values[p] = v;
            break;
        }
        case FilterOp::Like: {
            // match the text the grid shows, as the client-side grid does
            QString text;
            if (fields[col].formatted)
                text = ref + QStringLiteral("::text");  // formatted numbers: match the plain value
            else if (type == QMetaType::QDate)
                text = QStringLiteral("to_char(%1, 'DD.MM.YYYY')").arg(ref);
            else if (type == QMetaType::QDateTime)
                text = QStringLiteral("to_char(%1, 'DD.MM.YYYY HH24:MI:SS')").arg(ref);
            else if (type == QMetaType::Bool)
                text = QStringLiteral("case when %1 then 'True' when not %1 then 'False' end").arg(ref);
            else
                text = ref + QStringLiteral("::text");
            parts << QStringLiteral("%1 ilike :%2").arg(text, p);
            values[p] = c.value.toString();
            break;
        }
        }
    }
    // the values of the enclosing groups
    for (int level = 0; level < groupKeys.size(); ++level) {
        const QString p = QStringLiteral("kwr_grid_g%1").arg(level + 1);
        parts << QStringLiteral("%1 is not distinct from :%2").arg(column(groups.value(level)), p);
        values[p] = groupKeys[level];
    }
    return parts.isEmpty() ? QString() : QStringLiteral("\nwhere ") + parts.join(QStringLiteral("\n  and "));
}

Qt::SortOrder LazyGridQuery::orderOf(const QString& field) const
{
    Qt::SortOrder o = Qt::AscendingOrder;
    for (const SortKey& k : sort)
        if (k.field == field)
            o = k.order;
    return o;
}

QString LazyGridQuery::orderBy(bool groupsFirst) const
{
    QStringList parts;
    if (groupsFirst)
        for (const QString& g : groups)
            parts << column(g) + QLatin1Char(' ') + direction(orderOf(g));
    for (const SortKey& k : sort)
        if (!(groupsFirst && groups.contains(k.field)))
            parts << column(k.field) + QLatin1Char(' ') + direction(k.order);
    return parts.isEmpty() ? QString() : QStringLiteral("\norder by ") + parts.join(QStringLiteral(", "));
}

QString LazyGridQuery::aggregate(const SummaryItem& item) const
{
    const int col = fieldIndex(item.field);
    if (col < 0)
        return item.kind == SummaryKind::Count ? QStringLiteral("count(*)") : QStringLiteral("null");
    const QString ref = column(item.field);
    const QMetaType type = fields[col].type;
    const bool numeric = isNumericType(type);
    switch (item.kind) {
    case SummaryKind::Count:
        return QStringLiteral("count(%1)").arg(ref);
    case SummaryKind::Sum:
        return numeric ? QStringLiteral("sum(%1)").arg(ref) : QStringLiteral("null");
    case SummaryKind::Avg:
        return numeric ? QStringLiteral("avg(%1)::float8").arg(ref) : QStringLiteral("null");
    case SummaryKind::Min:
        return type.id() == QMetaType::Bool ? QStringLiteral("bool_and(%1)").arg(ref)
                                            : QStringLiteral("min(%1)").arg(ref);
    case SummaryKind::Max:
        return type.id() == QMetaType::Bool ? QStringLiteral("bool_or(%1)").arg(ref)
                                            : QStringLiteral("max(%1)").arg(ref);
    }
    return QStringLiteral("null");
}

LazyGridQuery::Statement LazyGridQuery::select(const QStringList& columns) const
{
    Statement s{{}, params};
    QStringList cols;
    for (const QString& c : columns)
        cols << column(c);
    const QString w = where(s.values, {});
    s.text = QStringLiteral("select %1\nfrom %2%3%4")
                 .arg(cols.isEmpty() ? QStringLiteral("q.*") : cols.join(QStringLiteral(", ")), from(), w,
                      orderBy(true));
    return s;
}

LazyGridQuery::Statement LazyGridQuery::rows(const QVariantList& groupKeys) const
{
    Statement s{{}, params};
    const QString w = where(s.values, groupKeys);
    s.text = QStringLiteral("select q.*\nfrom %1%2%3").arg(from(), w, orderBy(false));
    return s;
}

LazyGridQuery::Statement LazyGridQuery::totals(const QList<SummaryItem>& summaries) const
{
    Statement s{{}, params};
    QStringList aggs{QStringLiteral("count(*)")};
    for (const SummaryItem& it : summaries)
        aggs << aggregate(it);
    const QString w = where(s.values, {});
    s.text = QStringLiteral("select %1\nfrom %2%3").arg(aggs.join(QStringLiteral(", ")), from(), w);
    return s;
}

LazyGridQuery::Statement LazyGridQuery::groupLevel(const QVariantList& groupKeys,
                                                   const QList<SummaryItem>& summaries) const
{
    const QString field = groups.value(int(groupKeys.size()));
    Statement s{{}, params};
    const QString g = column(field);
    QStringList aggs{g, QStringLiteral("count(*)")};
    for (const SummaryItem& it : summaries)
        aggs << aggregate(it);
    const QString w = where(s.values, groupKeys);
    s.text = QStringLiteral("select %1\nfrom %2%3\ngroup by %4\norder by %4 %5")
                 .arg(aggs.join(QStringLiteral(", ")), from(), w, g, direction(orderOf(field)));
    return s;
}

}  // namespace kwr
