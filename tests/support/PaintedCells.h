#pragma once

#include "platform/grid/GridModel.h"

#include <QApplication>
#include <QPersistentModelIndex>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace kwr::test {

// Notes each cell a view paints with the text as far as it fits its
// place (a longer one ends in "…"), then paints it as usual.
class PaintRecorder : public QStyledItemDelegate {
public:
    struct Cell {
        QPersistentModelIndex index;
        QString text;
    };
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QWidget* w = option.widget;
        const QStyle* style = w ? w->style() : QApplication::style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
        const QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &o, w);
        cells.push_back({index, o.fontMetrics.elidedText(o.text, o.textElideMode, r.width() - 2 * margin)});
        QStyledItemDelegate::paint(painter, option, index);
    }

    mutable QList<Cell> cells;
};

// The cells a view paints now, in the order painted.
inline QList<PaintRecorder::Cell> paintedCells(QTreeView* view)
{
    QAbstractItemDelegate* was = view->itemDelegate();
    PaintRecorder recorder;
    view->setItemDelegate(&recorder);
    view->viewport()->grab();
    view->setItemDelegate(was);
    return recorder.cells;
}

// The group rows a grid's view paints now, top to bottom: per row its
// cells that show a text, as "field=text" joined by " | ".
inline QStringList paintedGroupRows(QTreeView* view)
{
    const auto* m = qobject_cast<const GridModel*>(view->model());
    if (!m)
        return {};
    QList<QPersistentModelIndex> rows;
    QStringList out;
    for (const PaintRecorder::Cell& c : paintedCells(view)) {
        if (!c.index.isValid() || !m->isGroupRow(c.index) || c.text.isEmpty())
            continue;
        const QPersistentModelIndex row(c.index.sibling(c.index.row(), 0));
        qsizetype at = rows.indexOf(row);
        if (at < 0) {
            rows << row;
            out << QString();
            at = out.size() - 1;
        }
        if (!out[at].isEmpty())
            out[at] += QStringLiteral(" | ");
        out[at] += m->fieldNames().value(c.index.column()) + QLatin1Char('=') + c.text;
    }
    return out;
}

}  // namespace kwr::test
