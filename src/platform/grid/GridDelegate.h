#pragma once

#include "data/grid/ColumnSpec.h"

#include <QHash>
#include <QStyledItemDelegate>

namespace kwr {

// Set on a cell editor its view kept open after refusing its value.
inline constexpr char kKeptOpenAfterRefusal[] = "kwrKeptOpenAfterRefusal";

// The grid's cell editors, per model column.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setEditor(int column, const CellEditor& e) { editors_[column] = e; }
    CellEditor editorFor(int column) const { return editors_.value(column); }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

signals:
    // The ellipsis button of a cell was pressed (the window opens its picker).
    void ellipsisClicked(const QModelIndex& index) const;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QHash<int, CellEditor> editors_;
};

}  // namespace kwr
