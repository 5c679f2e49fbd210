#include "GridModel.h"

#include "data/grid/FormatFloat.h"
#include "platform/grid/DatasetModel.h"

#include <QFont>

namespace kwr {

int GridModel::fieldIndex(const QString& field) const
{
    const QStringList names = fieldNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void GridModel::setColumnSet(std::shared_ptr<ColumnSet> columns)
{
    columns_ = columns ? std::move(columns) : std::make_shared<ColumnSet>();
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void GridModel::setCaption(const QString& field, const QString& caption)
{
    (*columns_)[field].caption = caption;
    const int c = fieldIndex(field);
    if (c >= 0)
        emit headerDataChanged(Qt::Horizontal, c, c);
}

bool GridModel::setHeaderData(int section, Qt::Orientation o, const QVariant& value, int role)
{
    const QString field = fieldNames().value(section);
    if (o != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || field.isEmpty())
        return false;
    setCaption(field, value.toString());
    return true;
}

QString GridModel::groupHeading(const QModelIndex& index, bool withSummaries) const
{
    const int level = groupLevel(index);
    if (level < 0)
        return {};
    const QString field = grouping_.value(level);
    QString text = QStringLiteral("%1: %2 (%3)")
                       .arg(caption(field), cellText(groupKey(index), fieldIndex(field)))
                       .arg(groupCount(index));
    for (int i = 0; withSummaries && i < groupItems_.size(); ++i) {
        const QString v = summaryText(groupItems_[i], groupSummaryValue(index, i));
        if (!v.isEmpty())
            text += QStringLiteral("  %1 %2=%3").arg(caption(groupItems_[i].field),
                                                     summaryKindName(groupItems_[i].kind), v);
    }
    return text;
}

void GridModel::setGroupFooters(bool on)
{
    if (groupFooters_ == on)
        return;
    emit layoutAboutToBeChanged();
    groupFooters_ = on;
    emit layoutChanged();
}

QVariant GridModel::groupRowData(const QModelIndex& index, int role) const
{
    const int col = index.column();
    // the group summaries that sit under this column
    auto summaryHere = [&] {
        QStringList parts;
        const QString field = fieldNames().value(col);
        for (int i = 0; i < groupItems_.size(); ++i)
            if (groupItems_[i].field.compare(field, Qt::CaseInsensitive) == 0) {
                const QString v = summaryText(groupItems_[i], groupSummaryValue(index, i));
                if (!v.isEmpty())
                    parts << v;
            }
        return parts.join(QStringLiteral("  "));
    };
    switch (role) {
    case Qt::DisplayRole:
        if (!groupFooters_)
            return groupHeading(index);
        if (col == headingColumn_) {
            const QString sum = summaryHere();
            return sum.isEmpty() ? groupHeading(index, false)
                                 : groupHeading(index, false) + QStringLiteral("  ") + sum;
        }
        return summaryHere();
    case Qt::TextAlignmentRole:
        if (groupFooters_ && col != headingColumn_)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::BackgroundRole:
        if (groupBrush_.style() != Qt::NoBrush)
            return groupBrush_;
        return {};
    case Qt::FontRole: {
        QFont f;
        f.setBold(true);
        return f;
    }
    default:
        return {};
    }
}

void GridModel::setDisplayFormat(const QString& field, const QString& format)
{
    (*columns_)[field].format = format;
}

QString GridModel::cellText(const QVariant& v, int column) const
{
    const QStringList names = fieldNames();
    if (column >= 0 && column < names.size()) {
        const QString f = columns_->column(names[column]).format;
        if (!f.isEmpty() && !v.isNull())
            return formatFloat(f, v);
    }
    return DatasetModel::displayText(v);
}

bool GridModel::mayFilter(const QList<FilterCondition>& next)
{
    return !conditionsGuard || conditionsGuard(next);
}

int GridModel::addCondition(FilterCondition c)
{
    c.id = nextId_;
    if (!mayFilter(conditions_ + QList<FilterCondition>{c}))
        return 0;
    ++nextId_;
    conditions_ << c;
    rebuild();
    emit conditionsChanged();
    return c.id;
}

bool GridModel::removeCondition(int id)
{
    for (int i = 0; i < conditions_.size(); ++i)
        if (conditions_[i].id == id) {
            QList<FilterCondition> next = conditions_;
            next.removeAt(i);
            if (!mayFilter(next))
                return false;
            conditions_ = next;
            rebuild();
            emit conditionsChanged();
            return true;
        }
    return false;
}

bool GridModel::replaceCondition(int id, FilterCondition c)
{
    for (int i = 0; i < conditions_.size(); ++i)
        if (conditions_[i].id == id) {
            c.id = id;
            QList<FilterCondition> next = conditions_;
            next[i] = c;
            if (!mayFilter(next))
                return false;
            conditions_ = next;
            rebuild();
            emit conditionsChanged();
            return true;
        }
    return false;
}

bool GridModel::clearConditions()
{
    if (!mayFilter({}))
        return false;
    conditions_.clear();
    rebuild();
    emit conditionsChanged();
    return true;
}

bool GridModel::setConditions(const QList<FilterCondition>& list)
{
    QList<FilterCondition> next;
    int id = nextId_;
    for (FilterCondition c : list) {
        c.id = id++;
        next << c;
    }
    if (!mayFilter(next))
        return false;
    nextId_ = id;
    conditions_ = next;
    rebuild();
    emit conditionsChanged();
    return true;
}

void GridModel::setSortKeys(const QList<SortKey>& keys)
{
    sort_ = keys;
    normalize();
    rebuild();
    emit arrangementChanged();
}

void GridModel::normalize()
{
    // field names as the result spells them; names it lacks are dropped
    // (kept while the result is not known yet)
    const QStringList names = fieldNames();
    if (names.isEmpty())
        return;
    QList<SortKey> keys;
    for (const SortKey& k : sort_) {
        const int c = fieldIndex(k.field);
        if (c >= 0)
            keys << SortKey{names[c], k.order};
    }
    sort_ = keys;
    QStringList groups;
    for (const QString& g : grouping_) {
        const int c = fieldIndex(g);
        if (c >= 0 && !groups.contains(names[c]))
            groups << names[c];
    }
    grouping_ = groups;
}

void GridModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= fieldNames().size()) {
        setSortKeys({});
        return;
    }
    setSortKeys({SortKey{fieldNames()[column], order}});
}

void GridModel::setGrouping(const QStringList& fields)
{
    grouping_ = fields;
    normalize();
    rebuild();
    emit arrangementChanged();
}

void GridModel::setFooterSummaries(const QList<SummaryItem>& items)
{
    footer_ = items;
    rebuild();
    emit summariesChanged();
}

void GridModel::setGroupSummaries(const QList<SummaryItem>& items)
{
    groupItems_ = items;
    rebuild();
    emit summariesChanged();
}

QString GridModel::summaryText(const SummaryItem& item, const QVariant& v) const
{
    if (v.isNull() || !v.isValid())
        return {};
    const int c = fieldIndex(item.field);
    const bool numeric = item.kind == SummaryKind::Count || item.kind == SummaryKind::Sum ||
                         item.kind == SummaryKind::Avg ||
                         (c >= 0 && isNumericType(fieldType(c)));
    if (numeric)
        return formatFloat(item.format, v);
    return DatasetModel::displayText(v);
}

QString GridModel::footerText(int i) const
{
    if (i < 0 || i >= footer_.size())
        return {};
    return summaryText(footer_[i], footerValue(i));
}

bool GridModel::isGroupRow(const QModelIndex& index) const
{
    return index.isValid() && groupLevel(index) >= 0;
}

}  // namespace kwr
