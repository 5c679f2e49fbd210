#pragma once

#include "data/grid/ColumnSpec.h"
#include "data/Dataset.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <memory>

namespace kwr {

// A Qt table model over a Dataset: one row per record, one column per
// field; editing a cell edits (and on row change posts) the dataset row.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(Dataset* dataset, QObject* parent = nullptr);

    Dataset* dataset() const { return ds_; }
    // The column definitions read for captions, masking and read-only
    // fields (a grid shares its own; by default a set of this model's).
    void setColumnSet(std::shared_ptr<ColumnSet> columns);
    const ColumnSet& columnSet() const { return *columns_; }
    // Header captions by field name (the field name when none is given).
    void setCaption(const QString& field, const QString& caption);
    // Fields shown masked (password columns are, unless told otherwise).
    void setMasked(const QString& field, bool masked = true);
    void setReadOnlyField(const QString& field, bool ro = true);
    bool isMasked(const QString& field) const;
    bool isReadOnlyField(const QString& field) const { return columns_->column(field).readOnly; }
    QString caption(const QString& field) const { return columns_->column(field).captionText(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

    // Display text of a value, as the grid shows it.
    static QString displayText(const QVariant& v);
    // A tick box's state: an empty value is neither ticked nor unticked.
    static QVariant checkState(const QVariant& v)
    {
        return v.isNull() ? Qt::PartiallyChecked : v.toBool() ? Qt::Checked : Qt::Unchecked;
    }

private:
    QPointer<Dataset> ds_;
    std::shared_ptr<ColumnSet> columns_ = std::make_shared<ColumnSet>();
    int rows_ = 0;
    int cols_ = 0;
};

}  // namespace kwr
