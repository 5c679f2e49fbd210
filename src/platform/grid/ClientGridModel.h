#pragma once

#include "DatasetModel.h"
#include "GridModel.h"

#include <QPointer>
#include <memory>
#include <vector>

namespace kwr {

// The grid over a Dataset held in memory (editable master-data grids, small
// tables): filtering, sorting, grouping and summaries run here; edits go
// to the dataset. While a row is being inserted it shows as the last row
// (outside any group); a row being edited stays visible until it is posted.
class ClientGridModel : public GridModel {
    Q_OBJECT
public:
    static constexpr int kInsertRow = -2;

    explicit ClientGridModel(Dataset* dataset, QObject* parent = nullptr);

    Dataset* dataset() const { return ds_; }
    DatasetModel* source() const { return source_; }
    void setColumnSet(std::shared_ptr<ColumnSet> columns) override;

    // Dataset row of a data row (kInsertRow for the row being inserted), -1 for groups.
    int sourceRow(const QModelIndex& index) const;
    QModelIndex indexOfSourceRow(int row, int column = 0) const;
    // Whether the dataset row would pass the filter conditions (as shown
    // under them, the row being edited aside).
    bool passes(int row, const QList<FilterCondition>& conditions) const;
    // Every data row in the order the grid shows them (groups walked in order).
    QList<QModelIndex> dataRowsInViewOrder() const;

    QStringList fieldNames() const override;
    QMetaType fieldType(int column) const override;
    QVariant footerValue(int i) const override;
    int groupLevel(const QModelIndex& index) const override;
    QVariant groupKey(const QModelIndex& groupRow) const override;
    qint64 groupCount(const QModelIndex& groupRow) const override;
    qint64 totalRecords() const override { return filteredCount_; }
    QVariantList rowValues(const QModelIndex& index) const override;
    void reload() override;
    bool isLazy() const override { return false; }
    QVariant groupSummaryValue(const QModelIndex& groupRow, int i) const override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

    // A snapshot of the rows as shown, for the export (taken on the
    // user-interface thread, so a worker may write it while the grid changes): with expand, group headings
    // and then each group's rows; without, the rows in group order only.
    std::unique_ptr<ExportSource> exportSource(const QList<int>& visibleColumnsInOrder,
                                               bool expand) const;

protected:
    void rebuild() override;

private:
    struct Node {
        Node* parent = nullptr;
        int row = 0;       // position under the parent
        int src = -1;      // dataset row, kInsertRow, or -1 for a group
        int level = -1;    // grouping level of a group
        QVariant key;      // group value
        int count = 0;     // data rows under a group
        QVariantList sums; // group summaries
        std::vector<Node*> kids;
    };
    Node* nodeOf(const QModelIndex& index) const;
    QVariant valueAt(int src, int column) const;
    QVariantList summarize(const QList<SummaryItem>& items, const std::vector<int>& rows) const;

    QPointer<Dataset> ds_;  // a window may free its dataset before its grid
    DatasetModel* source_;
    std::vector<std::unique_ptr<Node>> nodes_;
    Node root_;
    QHash<int, Node*> bySource_;
    QVariantList footerValues_;
    qint64 filteredCount_ = 0;
};

// Compares two values of one column for sorting: NULLs first, numbers as
// numbers (also numeric text), dates, then text (locale-aware, case-insensitive).
int compareValues(const QVariant& a, const QVariant& b, bool numeric = false);

// Sum/count/min/max/avg of values; sums exact over numeric text.
QVariant aggregate(SummaryKind kind, const QVariantList& values, bool numeric = false);

}  // namespace kwr
