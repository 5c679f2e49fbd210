#include "DatasetModel.h"

#include "data/Messages.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSqlField>

namespace kwr {

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent)
    : QAbstractTableModel(parent), ds_(dataset)
{
    auto reset = [this] {
        beginResetModel();
        rows_ = ds_ ? ds_->recordCount() : 0;
        cols_ = ds_ ? ds_->fieldCount() : 0;
        endResetModel();
    };
    connect(ds_, &Dataset::rowsReset, this, reset);
    connect(ds_, &Dataset::rowInserted, this, [this](int row) {
        beginInsertRows({}, row, row);
        rows_ = ds_->recordCount();
        endInsertRows();
    });
    connect(ds_, &Dataset::rowRemoved, this, [this](int row) {
        beginRemoveRows({}, row, row);
        rows_ = ds_->recordCount();
        endRemoveRows();
    });
    connect(ds_, &Dataset::rowChanged, this, [this](int row) {
        if (row >= 0 && row < rows_)
            emit dataChanged(index(row, 0), index(row, cols_ - 1));
    });
    reset();
}

void DatasetModel::setColumnSet(std::shared_ptr<ColumnSet> columns)
{
    columns_ = columns ? std::move(columns) : std::make_shared<ColumnSet>();
}

void DatasetModel::setCaption(const QString& field, const QString& caption)
{
    (*columns_)[field].caption = caption;
}

void DatasetModel::setMasked(const QString& field, bool masked)
{
    (*columns_)[field].masked = masked;
}

void DatasetModel::setReadOnlyField(const QString& field, bool ro)
{
    (*columns_)[field].readOnly = ro;
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : cols_;
}

QString DatasetModel::displayText(const QVariant& v)
{
    if (v.isNull())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().toString("dd.MM.yyyy");
    case QMetaType::QDateTime:
        return v.toDateTime().toString("dd.MM.yyyy hh:mm:ss");
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

bool DatasetModel::isMasked(const QString& field) const
{
    const int i = ds_ ? ds_->fieldIndex(field) : -1;
    return columns_->column(field).isMasked(i >= 0 ? ds_->fieldDefs().field(i).metaType() : QMetaType());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!ds_ || !index.isValid())
        return {};
    const QVariant v = ds_->value(index.row(), index.column());
    const QString name = ds_->fieldDefs().fieldName(index.column());
    const bool isBool = ds_->fieldDefs().field(index.column()).metaType().id() == QMetaType::Bool;
    switch (role) {
    case Qt::DisplayRole:
        if (isBool)
            return {};
        if (isMasked(name))
            return v.isNull() ? QString() : QString(8, QChar(0x2022));
        return displayText(v);
    case Qt::EditRole:
        return v;
    case Qt::CheckStateRole:
        if (isBool)
            return checkState(v);
        return {};
    case Qt::TextAlignmentRole: {
        const int t = ds_->fieldDefs().field(index.column()).metaType().id();
        if (t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    default:
        return {};
    }
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!ds_ || !index.isValid())
        return false;
    const bool isBool = ds_->fieldDefs().field(index.column()).metaType().id() == QMetaType::Bool;
    QVariant v = value;
    if (role == Qt::CheckStateRole && isBool)
        v = value.toInt() == Qt::Checked;
    else if (role != Qt::EditRole)
        return false;
    try {
        if (ds_->recNo() != index.row())
            ds_->setRecNo(index.row());
        if (ds_->state() == Dataset::State::Browse)
            ds_->edit();
        ds_->setValue(ds_->fieldDefs().fieldName(index.column()), v);
    } catch (const Error& e) {
        showError(e.message());
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!ds_ || !index.isValid() || ds_->isReadOnly())
        return f;
    if (isReadOnlyField(ds_->fieldDefs().fieldName(index.column())))
        return f;
    if (ds_->fieldDefs().field(index.column()).metaType().id() == QMetaType::Bool)
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, o, role);
    if (o == Qt::Vertical)
        return section + 1;
    if (!ds_ || section >= cols_)
        return {};
    return caption(ds_->fieldDefs().fieldName(section));
}

}  // namespace kwr
