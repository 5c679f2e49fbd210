#pragma once

#include "ClientGridModel.h"
#include "GridDelegate.h"
#include "GridStyle.h"
#include "data/grid/GridTypes.h"
#include "LazyGridModel.h"
#include "data/export/ExportSource.h"

#include <QPointer>
#include <QTreeView>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QAction;
class QLabel;
class QHBoxLayout;
class QToolButton;

namespace kwr {

class ColumnStrip;

// The tree view under the grid: closes and commits an open cell editor on demand.
class GridView : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;
    using QTreeView::edit;
    // commit false: the editor's text is dropped (Cancel). False when the
    // value was refused (said once, by whoever refused it): the editor then
    // stays open on the value its row keeps, and the caller stops. With
    // `heldErrors` the refusal's text goes there instead, for a caller that
    // says it as its own refusal.
    bool commitOpenEditor(bool commit = true, QStringList* heldErrors = nullptr);
    // A cell editor is open (its text not yet in the row).
    bool isEditing() const { return state() == EditingState; }
    // Enter (and Tab with tab) ends the cell and asks for the next one.
    void setNextCellKeys(bool enter, bool tab)
    {
        enterNext_ = enter;
        tabNext_ = tab;
    }

signals:
    void editingChanged();
    void nextCellRequested();

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    // A group row's heading runs on over the cells that show nothing of their own.
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    // An editor still showing what it opened with writes nothing into its row.
    void commitData(QWidget* editor) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool enterNext_ = false;
    bool tabNext_ = false;
    bool refused_ = false;  // the last commit's value was refused
    QStringList* heldErrors_ = nullptr;  // where a commit's refusals go instead of the sink
};

// The data grid of every window. Two modes:
//  - setDataset(): the rows of a Dataset, editable; filter, sort, groups and
//    summaries on the client; the current row follows the dataset's both
//    ways (moving to another row posts a pending edit).
//  - setQuery(): a read-only statement of any size fetched page by page on
//    its own session; filter, sort, groups and summaries run as SQL.
// Around the view: a filter row above the columns (typing filters that
// column: a case-insensitive LIKE prefix match where "%" and "_" are
// wildcards; a choice for check boxes), a filter bar listing every active
// condition with a button to remove it, a footer with the summaries, the
// group-by box, and a navigator with the record count. Columns are named
// by field; settings made before the dataset opens apply when it does.
//
//   grid->setDataset(dsJudet);
//   grid->setColumns({{.field = "judet", .caption = "Judet", .width = 15},
//                     {.field = "zona", .caption = "Zona", .editor = CellEditor::ellipsis()}});
//   grid->addEqualCondition("discontinued", false, "False");
//   connect(grid, &KwrGrid::ellipsisClicked, this, &W::pickZona);
//   connect(grid, &KwrGrid::exportRequested, this, &W::exportGrid);
class KwrGrid : public QWidget, public ExportProvider {
    Q_OBJECT
public:
    enum class NavButton { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };

    explicit KwrGrid(QWidget* parent = nullptr);
    ~KwrGrid() override;

    // ---- modes
    void setDataset(Dataset* dataset);
    void setQuery(const Connection& connection, const QString& sql, const QVariantMap& params = {});
    GridModel* model() const { return model_; }
    ClientGridModel* clientModel() const { return qobject_cast<ClientGridModel*>(model_); }
    LazyGridModel* lazyModel() const { return qobject_cast<LazyGridModel*>(model_); }
    Dataset* dataset() const { return dataset_; }
    GridView* view() const { return view_; }

    // ---- columns (by field name)
    // Defines these columns and puts them first, in this order (the
    // others follow with their own or the default definitions).
    void setColumns(const QList<ColumnSpec>& columns);
    // Defines one column; its place stays.
    void setColumn(const ColumnSpec& column);
    ColumnSpec column(const QString& field) const { return columns_->column(field); }
    // Fields without a definition of their own are hidden (the user may show them).
    void setUndefinedColumnsHidden(bool hidden);
    // Single settings of a column's definition.
    void setCaption(const QString& field, const QString& caption);
    void setColumnVisible(const QString& field, bool visible);
    bool isColumnVisible(const QString& field) const;
    // Pixels, as the user or a layout sized it.
    void setColumnWidth(const QString& field, int width);
    int columnWidth(const QString& field) const;
    // Puts these fields first, in this order (the others follow).
    void setColumnOrder(const QStringList& fields);
    // Visible fields in view order.
    QStringList visibleColumns() const;
    void setEditor(const QString& field, const CellEditor& editor);
    // Shown as dots, not filterable, left out of exports.
    void setMasked(const QString& field, bool masked = true);
    void setReadOnlyColumn(const QString& field, bool ro = true);
    void setDisplayFormat(const QString& field, const QString& format);

    // ---- filter
    int addCondition(const FilterCondition& c);
    int addLikeCondition(const QString& field, const QString& pattern, const QString& displayText = {});
    int addEqualCondition(const QString& field, const QVariant& value, const QString& displayText = {});
    // Puts c in place of condition id (one re-filter); adds it when id is
    // gone (the user removed it). Returns the condition's id.
    int replaceCondition(int id, const FilterCondition& c);
    bool removeCondition(int id);
    void clearConditions();
    QList<FilterCondition> conditions() const;
    // As if typed into the filter row (empty removes that column's condition).
    void setFilterRowText(const QString& field, const QString& text);
    QString filterRowText(const QString& field) const;
    void setFilterRowVisible(bool visible);
    // The filter bar's texts, one per condition, in order.
    QStringList filterBarTexts() const;

    // ---- sorting, grouping, summaries
    void setSort(const QList<SortKey>& keys);
    QList<SortKey> sortKeys() const;
    void setGrouping(const QStringList& fields);
    QStringList grouping() const;
    void expandAll();
    void collapseAll();
    void setFooterSummaries(const QList<SummaryItem>& items);
    void setGroupSummaries(const QList<SummaryItem>& items);
    // The footer text under a column ("" when it has no summary).
    QString footerText(const QString& field) const;
    // Each group row shows its summaries under their columns.
    void setGroupFootersVisible(bool visible);
    bool groupFootersVisible() const { return groupFooters_; }

    // ---- navigator
    void setNavigatorVisible(bool visible);
    void setNavigatorButtonVisible(NavButton b, bool visible);
    QAbstractButton* navigatorButton(NavButton b) const;
    void navigate(NavButton b);  // what pressing the button does
    // Whether Delete (button or Ctrl+Del) asks "Stergeti inregistrarea?" first; it does by default.
    void setDeleteConfirmed(bool ask) { askDelete_ = ask; }
    QString recordInfoText() const;
    // Rows are never added or deleted in this grid (its list is kept whole):
    // Ins, Ctrl+Del and the navigator refuse without a word and the
    // navigator's insert and delete buttons are hidden. A grid over a
    // read-only dataset refuses the same way.
    void setRowsFixed(bool fixed = true);
    bool mayInsertOrDelete() const;
    // Enter (and Tab with tab) moves to the next cell; from a row's last
    // cell to the next row's first, posting the row; the last row's last
    // cell posts it and stays (no row is added).
    void setEnterMovesToNextCell(bool on, bool tab = false) { view_->setNextCellKeys(on, on && tab); }
    void moveToNextCell();
    // After an insert: the keyboard in the new row's first editable cell.
    void focusNewRow();

    // ---- look
    void applyStyleSheet(const GridStyleSheet& sheet);
    void applyStyleSheet(const QString& name) { applyStyleSheet(GridStyleSheet::named(name)); }
    QString styleSheetName() const { return sheet_.name; }

    // ---- layout
    GridLayout currentLayout() const;
    void applyLayout(const GridLayout& layout);
    QByteArray saveLayout() const { return currentLayout().toBytes(); }
    void restoreLayout(const QByteArray& bytes) { applyLayout(GridLayout::fromBytes(bytes)); }
    QStringList fieldNames() const;
    // The key the grid's named layouts are stored under: the one set, else
    // the window's object name (and the grid's, when the window has more
    // than one grid), at most 30 characters.
    void setLayoutKey(const QString& key) { layoutKey_ = key; }
    QString layoutKey() const;
    // What "Layout..." opens, for every grid (the program installs the
    // layout store); without one the action is not offered.
    using LayoutHandler = std::function<void(KwrGrid*)>;
    static void setLayoutHandler(LayoutHandler handler);

    // ---- export
    // Client-side grids: a snapshot of the rows as shown (visible columns in
    // view order; grouped and expanded: headings, then each group's rows).
    // Lazy grids: their statement streamed again on a session of its own,
    // with the grid's filter, sort and groups. A grid not filled yet (no
    // dataset opened, no statement run): the header of the columns it is
    // told of (definitions and column order) and no rows. Never nullptr.
    std::unique_ptr<ExportSource> exportSource(bool expandGroups) override;
    bool isGrouped() const override;
    QList<ExportColumn> exportColumns() const;
    QString currentSql() const;
    QVariantMap currentParams() const;

    // "ExportGrid" and "Layout..."; the context menu offers "ExportGrid"
    // only when the grid's window exports it (exportRequested is connected).
    QAction* exportAction() const { return exportAction_; }
    QAction* layoutAction() const { return layoutAction_; }

signals:
    void ellipsisClicked(const QString& field);
    void exportRequested();
    void layoutRequested();

private:
    void attach(GridModel* m);
    // A model with fields: a dataset opened or a statement run at least once.
    bool isFilled() const;
    void applyColumnSettings();
    void syncFromDataset();
    // The row itself, its closed groups opened; or the heading of the
    // outermost group the user closed above it, left closed.
    QModelIndex shownFor(const QModelIndex& row);
    void currentToShownRow();
    void onViewCurrentChanged(const QModelIndex& current);
    void rebuildFilterRow();
    void rebuildFilterBar();
    void updateFooter();
    void updateNavigator();
    // The tree (and the group headings) go in the first visible column.
    void updateTreeColumn();
    int fitWidth(int logical) const;
    // Columns narrower than what fitWidth() asks are widened.
    void widenToFit();
    void showContextMenu(const QPoint& pos, int logical);
    int logical(const QString& field) const;
    void onFilterEdited(const QString& field, const QString& text);
    void restoreFilterCell(const QString& field);
    void applyFooterFromColumns();
    void reapplyColumns();
    int charsToPixels(int chars) const;
    // Groups stay open or closed as the user left them, by their values,
    // across a post, a refresh or a filter; a group not met yet as the
    // last "expand all" or "collapse all" left the grid.
    QString groupPath(const QModelIndex& group) const;
    void noteGroup(const QModelIndex& group, bool open);
    // Closed by the user, itself or by "collapse all", not just never opened.
    bool closedByUser(const QModelIndex& group) const;
    void restoreGroups(const QModelIndex& parent, int first, int last);

    GridModel* model_ = nullptr;
    QPointer<Dataset> dataset_;
    GridView* view_;
    GridDelegate* delegate_;
    QLabel* groupBox_;
    ColumnStrip* filterRow_;
    QWidget* filterBar_;
    QHBoxLayout* filterBarLayout_;
    ColumnStrip* footer_;
    QWidget* navigator_;
    QLabel* recordInfo_;
    QHash<int, QToolButton*> navButtons_;
    QAction* exportAction_;
    QAction* layoutAction_;
    GridStyleSheet sheet_;
    QStringList knownFields_;
    // the column definitions, shared with the model and kept across re-opens
    std::shared_ptr<ColumnSet> columns_ = std::make_shared<ColumnSet>();
    QHash<QString, int> widths_;  // pixels the user or a layout set
    QStringList order_;
    QHash<QString, int> rowConditions_;  // field -> id of its filter-row condition
    QString layoutKey_;
    bool groupFooters_ = false;
    QHash<QString, bool> groupOpen_;  // by groupPath()
    QStringList groupedBy_;           // the grouping groupOpen_ holds
    bool groupsOpen_ = false;
    bool groupsClosedByUser_ = false;  // the last "collapse all" was the user's
    int keptColumn_ = -1;              // the current column across a reset of the rows
    bool syncing_ = false;
    bool undefinedHidden_ = false;
    bool askDelete_ = true;
    bool rowsFixed_ = false;
};

}  // namespace kwr
