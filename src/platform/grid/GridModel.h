#pragma once

#include <functional>
#include <memory>

#include "data/grid/ColumnSpec.h"
#include "data/grid/GridTypes.h"
#include "data/export/ExportSource.h"

#include <QAbstractItemModel>
#include <QBrush>

namespace kwr {

// What the grid widget shows: a tree whose top level holds data rows, or
// group rows (one level per grouping column) with their rows beneath.
// Columns are the fields of the result, in result order; the view hides
// and reorders them. Two kinds: ClientGridModel (rows held by a Dataset,
// filtered, sorted, grouped and summed here) and LazyGridModel (a
// statement fetched page by page; filter, sort, groups and summaries run as
// SQL). Changes to conditions, sorting, grouping and summaries take effect
// at once.
class GridModel : public QAbstractItemModel {
    Q_OBJECT
public:
    using QAbstractItemModel::QAbstractItemModel;

    // ---- columns
    virtual QStringList fieldNames() const = 0;
    virtual QMetaType fieldType(int column) const = 0;
    int fieldIndex(const QString& field) const;
    // The column definitions the model reads captions, formats, masking and
    // read-only columns from; the grid widget shares its own set.
    virtual void setColumnSet(std::shared_ptr<ColumnSet> columns);
    const ColumnSet& columnSet() const { return *columns_; }
    void setCaption(const QString& field, const QString& caption);
    QString caption(const QString& field) const { return columns_->column(field).captionText(); }
    // A header caption set from outside (translation) is the column's caption.
    bool setHeaderData(int section, Qt::Orientation o, const QVariant& value, int role = Qt::EditRole) override;
    // Display format of a numeric column's cells (FormatFloat style).
    void setDisplayFormat(const QString& field, const QString& format);
    QString displayFormat(const QString& field) const { return columns_->column(field).format; }
    bool isMasked(int column) const
    {
        return columns_->column(fieldNames().value(column)).isMasked(fieldType(column));
    }
    // The text a cell shows (also what a LIKE condition is matched against).
    QString cellText(const QVariant& v, int column) const;

    // ---- filter
    // Asked with the conditions about to hold before they take the place of
    // those in force; false keeps those in force (the change returns 0 or
    // false).
    std::function<bool(const QList<FilterCondition>& next)> conditionsGuard;
    int addCondition(FilterCondition c);  // returns its id
    bool removeCondition(int id);
    bool replaceCondition(int id, FilterCondition c);
    bool clearConditions();
    bool setConditions(const QList<FilterCondition>& list);
    QList<FilterCondition> conditions() const { return conditions_; }
    // The display text of a condition as the filter bar shows it.
    QString describe(const FilterCondition& c) const { return c.describe(caption(c.field)); }

    // ---- sorting, grouping, summaries
    void setSortKeys(const QList<SortKey>& keys);
    QList<SortKey> sortKeys() const { return sort_; }
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    void setGrouping(const QStringList& fields);
    QStringList grouping() const { return grouping_; }
    void setFooterSummaries(const QList<SummaryItem>& items);
    QList<SummaryItem> footerSummaries() const { return footer_; }
    void setGroupSummaries(const QList<SummaryItem>& items);
    QList<SummaryItem> groupSummaries() const { return groupItems_; }
    // The footer value of item i (raw: numeric text, date...) and its text.
    virtual QVariant footerValue(int i) const = 0;
    QString footerText(int i) const;
    // Formatted summary value (count, sums as text: never through a double).
    QString summaryText(const SummaryItem& item, const QVariant& v) const;

    // ---- rows
    bool isGroupRow(const QModelIndex& index) const;
    virtual int groupLevel(const QModelIndex& index) const = 0;  // -1 for data rows
    // The value, row count and summary item i of a group row.
    virtual QVariant groupKey(const QModelIndex& groupRow) const = 0;
    virtual qint64 groupCount(const QModelIndex& groupRow) const = 0;
    virtual QVariant groupSummaryValue(const QModelIndex& groupRow, int i) const = 0;
    // Heading of a group row: "Caption: value (count)" and, unless left
    // out, its summaries. The grouped column's caption and value show
    // whether that column is visible or not.
    QString groupHeading(const QModelIndex& index, bool withSummaries = true) const;
    // Group footers: each group summary under its own column in the group
    // row (which then no longer spans the grid), the heading in the column
    // that holds the tree. Off: the heading, summaries included, in every
    // column (the view paints the first visible one across the row).
    void setGroupFooters(bool on);
    bool groupFooters() const { return groupFooters_; }
    void setGroupHeadingColumn(int column) { headingColumn_ = column; }
    // Records that pass the filter (lazy: from the database; -1 while it is
    // still counting them).
    virtual qint64 totalRecords() const = 0;
    // Values of a data row, one per field.
    virtual QVariantList rowValues(const QModelIndex& index) const = 0;
    // Re-reads the rows (client: the dataset refresh; lazy: new cursors).
    virtual void reload() = 0;
    virtual bool isLazy() const = 0;

    void setGroupRowBrush(const QBrush& b) { groupBrush_ = b; }

signals:
    void conditionsChanged();
    void summariesChanged();
    void arrangementChanged();  // sort or grouping

protected:
    // The tree plumbing of both models: a node keeps its parent, its row
    // under it and its kids; an index's internal pointer is its parent node.
    template <class Node>
    static Node* treeNode(const QModelIndex& index, const Node* root)
    {
        if (!index.isValid())
            return const_cast<Node*>(root);
        const Node* parent = static_cast<const Node*>(index.internalPointer());
        if (!parent || index.row() < 0 || size_t(index.row()) >= parent->kids.size())
            return nullptr;
        return rawNode(parent->kids[size_t(index.row())]);
    }
    template <class Node>
    QModelIndex treeIndex(int row, int column, const QModelIndex& parent, const Node* root) const
    {
        Node* p = treeNode(parent, root);
        if (!p || row < 0 || size_t(row) >= p->kids.size() || column < 0 || column >= columnCount())
            return {};
        return createIndex(row, column, p);
    }
    template <class Node>
    QModelIndex treeParent(const QModelIndex& child, const Node* root) const
    {
        if (!child.isValid())
            return {};
        const Node* p = static_cast<const Node*>(child.internalPointer());
        if (!p || p == root)
            return {};
        return createIndex(p->row, 0, p->parent);
    }
    template <class Node>
    static int treeRowCount(const QModelIndex& parent, const Node* root)
    {
        if (parent.column() > 0)
            return 0;
        const Node* n = treeNode(parent, root);
        return n ? int(n->kids.size()) : 0;
    }
    template <class Node>
    static Node* rawNode(Node* n) { return n; }
    template <class Node>
    static Node* rawNode(const std::unique_ptr<Node>& n) { return n.get(); }

    // Rebuild after a change of filter, sort or grouping.
    virtual void rebuild() = 0;
    // What a group row shows (display, background, font, alignment).
    QVariant groupRowData(const QModelIndex& index, int role) const;
    // Sort keys and grouping spelled as the result's fields.
    void normalize();
    // The guard's answer on next; a refusal is signalled.
    bool mayFilter(const QList<FilterCondition>& next);

    QList<FilterCondition> conditions_;
    QList<SortKey> sort_;
    QStringList grouping_;
    QList<SummaryItem> footer_;
    QList<SummaryItem> groupItems_;
    std::shared_ptr<ColumnSet> columns_ = std::make_shared<ColumnSet>();
    QBrush groupBrush_;
    bool groupFooters_ = false;
    int headingColumn_ = 0;
    int nextId_ = 1;
};

}  // namespace kwr
