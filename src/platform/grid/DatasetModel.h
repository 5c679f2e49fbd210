#pragma once

#include "platform/Dataset.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace kwr {

// A Qt table model over a Dataset: one row per record, one column per
// field; editing a cell edits (and on row change posts) the dataset row.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(Dataset* dataset, QObject* parent = nullptr);

    Dataset* dataset() const { return ds_; }
    // Header captions by field name (the field name when none is given).
    void setCaption(const QString& field, const QString& caption);
    // Fields shown masked (passwords).
    void setMasked(const QString& field, bool masked = true);
    void setReadOnlyField(const QString& field, bool ro = true);
    bool isMasked(const QString& field) const { return masked_.contains(field.toLower()); }
    bool isReadOnlyField(const QString& field) const { return readOnly_.contains(field.toLower()); }
    QString caption(const QString& field) const { return captions_.value(field.toLower(), field); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

    // Display text of a value, as the grid shows it.
    static QString displayText(const QVariant& v);

private:
    QPointer<Dataset> ds_;
    QHash<QString, QString> captions_;
    QSet<QString> masked_;
    QSet<QString> readOnly_;
    int rows_ = 0;
    int cols_ = 0;
};

}  // namespace kwr
