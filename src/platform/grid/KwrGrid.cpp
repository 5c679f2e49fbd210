#include "KwrGrid.h"

#include "data/export/SqlExportSource.h"

#include "data/Messages.h"
#include "data/grid/TypedNumber.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QSqlField>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>

namespace kwr {

namespace {
KwrGrid::LayoutHandler& layoutHandler()
{
    static KwrGrid::LayoutHandler h;
    return h;
}

// What a cell editor showed as it opened, and whether a key reached it since.
const char* const kOpenedAs = "kwrOpenedAs";
const char* const kKeyed = "kwrKeyed";

// What a cell editor shows: its value, a list's choice and the text of its
// lines (a date being typed is only text yet).
QVariantList shownBy(const QWidget* editor)
{
    QVariantList out;
    if (const QMetaProperty user = editor->metaObject()->userProperty(); user.isValid())
        out << user.read(editor);
    if (const auto* box = qobject_cast<const QComboBox*>(editor))
        out << box->currentIndex();
    for (const QLineEdit* line : editor->findChildren<QLineEdit*>())
        out << line->text();
    return out;
}

// Sees whether an error is shown while it lives: a value refused on its way
// into its row is said by whoever refuses it, the editor or the row.
// Errors go to `held` when one is given.
class RefusalWatch : public MessageSink {
public:
    explicit RefusalWatch(QStringList* held) : inner_(messages()), held_(held) { setMessageSink(this); }
    ~RefusalWatch() override { setMessageSink(&inner_); }
    void show(Kind kind, const QString& text) override
    {
        refused = refused || kind == Kind::Error;
        if (kind == Kind::Error && held_)
            *held_ << text;
        else
            inner_.show(kind, text);
    }
    bool ask(const QString& text) override { return inner_.ask(text); }
    bool refused = false;

private:
    MessageSink& inner_;
    QStringList* held_;
};

// A filter cell's condition in force, and the text it was typed as.
const char* const kFilterNumber = "filterNumber";
const char* const kFilterTyped = "filterTyped";

// A number column's filter cell takes a number as the column's cells do
// ("1,25" matches 1.25). Returns what the text matches; nothing while a
// number is only begun, or when the text is refused (said; the caller puts
// back the condition in force).
std::optional<QString> filterNumber(const QString& text, const QString& caption, bool* refused)
{
    if (isNumberStart(text))
        return std::nullopt;
    try {
        return typedNumber(text, caption).toString();
    } catch (const Error& e) {
        *refused = true;
        showError(e.message());
        return std::nullopt;
    }
}
}  // namespace

// A row of widgets lined up under (or over) the header's sections: the
// filter row and the footer.
class ColumnStrip : public QWidget {
public:
    ColumnStrip(QHeaderView* header, QWidget* parent) : QWidget(parent), header_(header)
    {
        setAutoFillBackground(true);
        connect(header, &QHeaderView::sectionResized, this, [this] { relayout(); });
        connect(header, &QHeaderView::sectionMoved, this, [this] { relayout(); });
        connect(header, &QHeaderView::geometriesChanged, this, [this] { relayout(); });
        connect(header, &QHeaderView::sectionCountChanged, this, [this] { relayout(); });
    }
    void setCell(int logical, QWidget* w)
    {
        delete cells_.take(logical);
        if (w) {
            w->setParent(this);
            cells_.insert(logical, w);
            w->show();
        }
        relayout();
    }
    QWidget* cell(int logical) const { return cells_.value(logical); }
    void clear()
    {
        qDeleteAll(cells_);
        cells_.clear();
    }
    void relayout()
    {
        const int h = sizeHint().height();
        const int x0 = header_->parentWidget() ? header_->geometry().x() : 0;
        for (auto it = cells_.begin(); it != cells_.end(); ++it) {
            const int l = it.key();
            if (l >= header_->count() || header_->isSectionHidden(l)) {
                it.value()->hide();
                continue;
            }
            it.value()->setGeometry(x0 + header_->sectionViewportPosition(l), 0, header_->sectionSize(l), h);
            it.value()->show();
        }
    }
    QSize sizeHint() const override { return {100, QLineEdit().sizeHint().height()}; }
    void resizeEvent(QResizeEvent*) override { relayout(); }

private:
    QHeaderView* header_;
    QHash<int, QWidget*> cells_;
};

QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Ctrl+End on a lazy result reads its last page, not every page before it
    if (action == MoveEnd)
        if (auto* lazy = qobject_cast<LazyGridModel*>(model()))
            lazy->fetchLast();
    return QTreeView::moveCursor(action, modifiers);
}

void GridView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* m = qobject_cast<const GridModel*>(model());
    if (!m || !m->isGroupRow(index)) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    // Drawn here rather than through the tree's first-column span, which
    // shows the first model column only: hidden, it drew an empty row.
    const QHeaderView* h = header();
    QList<int> shown;  // logical columns, in view order
    for (int v = 0; v < h->count(); ++v)
        if (const int l = h->logicalIndex(v); l >= 0 && !h->isSectionHidden(l))
            shown << l;
    if (shown.isEmpty())
        return;
    const int tree = treePosition() >= 0 ? treePosition() : shown.first();
    const int top = option.rect.y();
    const int height = option.rect.height();
    auto cellRect = [&](int l) { return QRect(columnViewportPosition(l), top, columnWidth(l), height); };
    const bool alternate =
        alternatingRowColors() && height > 0 && ((top + verticalOffset()) / height) % 2 == 1;

    QStyleOptionViewItem base = option;
    base.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    base.features.setFlag(QStyleOptionViewItem::Alternate, alternate);
    auto paintCell = [&](const QModelIndex& cell, const QRect& r) {
        QStyleOptionViewItem o = base;
        o.rect = r;
        if (selectionModel() && selectionModel()->isSelected(cell))
            o.state |= QStyle::State_Selected;
        style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &o, painter, this);
        itemDelegateForIndex(cell)->paint(painter, o, cell);
    };

    int headingRight = -1;  // the heading may run on into the room a summary's cell leaves
    for (int i = 0; i < shown.size();) {
        const int l = shown[i];
        const QModelIndex cell = index.siblingAtColumn(l);
        QRect r = cellRect(l);
        if (l != tree) {
            painter->save();
            if (r.left() <= headingRight)
                painter->setClipRect(QRect(headingRight + 1, top, r.right() - headingRight, height),
                                     Qt::IntersectClip);
            paintCell(cell, r);
            painter->restore();
            ++i;
            continue;
        }
        // the heading: on to the row's end, or up to the text of the first group summary
        for (++i; i < shown.size(); ++i) {
            const QRect next = cellRect(shown[i]);
            const QModelIndex sumCell = index.siblingAtColumn(shown[i]);
            const QString sum = m->groupFooters() ? m->data(sumCell).toString() : QString();
            if (!sum.isEmpty()) {
                // summaries sit at their cells' right
                const QFont font = sumCell.data(Qt::FontRole).value<QFont>().resolve(option.font);
                const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
                const int sumLeft = next.right() - margin - QFontMetrics(font).horizontalAdvance(sum);
                r.setRight(qMax(r.right(), sumLeft - 2 * margin));
                break;
            }
            r.setRight(next.right());
        }
        int level = rootIsDecorated() ? 1 : 0;
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
            ++level;
        const QRect branches(r.x(), top, qMin(level * indentation(), r.width()), height);
        if (branches.width() > 0) {
            QStyleOptionViewItem o = base;
            o.rect = branches;
            style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &o, painter, this);
            const QVariant bg = cell.data(Qt::BackgroundRole);
            if (bg.canConvert<QBrush>())
                painter->fillRect(branches, bg.value<QBrush>());
            drawBranches(painter, branches, index);
        }
        r.setLeft(branches.right() + 1);
        paintCell(cell, r);
        headingRight = r.right();
    }

    const QModelIndex cur = currentIndex();
    if (hasFocus() && cur.isValid() && cur.row() == index.row() && cur.parent() == index.parent()) {
        QStyleOptionFocusRect f;
        f.QStyleOption::operator=(option);
        f.state |= QStyle::State_KeyboardFocusChange;
        f.backgroundColor = option.palette.color(QPalette::Highlight);
        f.rect = QRect(cellRect(shown.first()).left(), top,
                       cellRect(shown.last()).right() - cellRect(shown.first()).left() + 1, height);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &f, painter, this);
    }
}

bool GridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const bool was = isEditing();
    const bool opened = QTreeView::edit(index, trigger, event);
    if (isEditing() != was)
        emit editingChanged();
    return opened;
}

namespace {

// Tab ending a cell: the row's next (back: previous) editable cell opens;
// past its last one, the next row's first, leaving the row as a move does
// (which posts it); the last row is posted and kept.
void tabToCell(KwrGrid& grid, bool back)
{
    GridView* view = grid.view();
    GridModel* model = grid.model();
    const QModelIndex left = view->currentIndex();
    const QStringList cols = grid.visibleColumns();
    if (!model || !left.isValid() || cols.isEmpty())
        return;
    // the row's editable cells in view order (check boxes toggle, they are not typed into)
    auto editable = [&](const QModelIndex& row) {
        QList<QModelIndex> cells;
        for (const QString& f : cols)
            if (const QModelIndex c = row.siblingAtColumn(model->fieldIndex(f)); model->flags(c) & Qt::ItemIsEditable)
                cells << c;
        if (back)
            std::reverse(cells.begin(), cells.end());
        return cells;
    };
    auto open = [view](const QModelIndex& cell) {
        view->setCurrentIndex(cell);
        view->scrollTo(cell);
        if (view->currentIndex() == cell)
            view->edit(cell);
    };
    const int at = int(cols.indexOf(model->fieldNames().value(left.column())));
    for (const QModelIndex& c : editable(left)) {
        const int pos = int(cols.indexOf(model->fieldNames().value(c.column())));
        if (back ? pos < at : pos > at) {
            open(c);
            return;
        }
    }
    QModelIndex row = back ? view->indexAbove(left) : view->indexBelow(left);
    while (row.isValid() && model->isGroupRow(row)) {
        view->expand(row);
        row = back ? view->indexAbove(row) : view->indexBelow(row);
    }
    const QList<QModelIndex> cells = row.isValid() ? editable(row) : QList<QModelIndex>();
    if (cells.isEmpty()) {
        if (!back && grid.dataset() && grid.dataset()->isEditing())
            grid.navigate(KwrGrid::NavButton::Post);
        return;
    }
    const int column = cells.first().column();
    view->setCurrentIndex(cells.first());  // may re-sort the rows
    Dataset* ds = grid.dataset();
    ClientGridModel* cm = grid.clientModel();
    if (cm && ds && (ds->state() == Dataset::State::Insert || cm->sourceRow(view->currentIndex()) != ds->recNo())) {
        // the row was refused (said): the keyboard stays on the cell it left
        const int src = ds->state() == Dataset::State::Insert ? ClientGridModel::kInsertRow : ds->recNo();
        if (const QModelIndex kept = cm->indexOfSourceRow(src, left.column()); kept.isValid()) {
            view->setCurrentIndex(kept);
            view->scrollTo(kept);
        }
        return;
    }
    open(view->currentIndex().siblingAtColumn(column));
}

}  // namespace

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // a value refused on its way out (Enter, Tab, the focus leaving) keeps
    // its editor open on the value the row keeps, with the focus back
    if (std::exchange(refused_, false) && hint != QAbstractItemDelegate::RevertModelCache && editor
        && editor->isVisible()) {
        editor->setProperty(kKeptOpenAfterRefusal, true);
        QTimer::singleShot(0, editor, [editor] {
            // a click in another window took the focus: it comes back to
            // the cell's window
            if (!editor->isActiveWindow() && !QApplication::activeModalWidget())
                editor->activateWindow();
            editor->setFocus(Qt::OtherFocusReason);
        });
        return;
    }
    // Enter in a cell ends it with SubmitModelCache, Tab with EditNextItem
    // (Shift+Tab EditPreviousItem): Tab keeps to the row, in every grid,
    // never QTreeView's step to another row's cell
    const bool next = enterNext_ && hint == QAbstractItemDelegate::SubmitModelCache;
    const bool tab = hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
    QTreeView::closeEditor(editor, next || tab ? QAbstractItemDelegate::NoHint : hint);
    emit editingChanged();
    if (next)
        emit nextCellRequested();
    if (auto* grid = qobject_cast<KwrGrid*>(parentWidget()); grid && tab)
        tabToCell(*grid, hint == QAbstractItemDelegate::EditPreviousItem);
}

void GridView::commitData(QWidget* editor)
{
    refused_ = false;
    const QVariant opened = editor->property(kOpenedAs);
    if (opened.isValid() && !editor->property(kKeyed).toBool() && opened.toList() == shownBy(editor))
        return;
    RefusalWatch watch(heldErrors_);
    QTreeView::commitData(editor);
    refused_ = watch.refused;
}

bool GridView::viewportEvent(QEvent* event)
{
    // the viewport's child widgets are the cell editors: what each shows
    // once it is filled is taken when it appears, before any key reaches it
    if (event->type() == QEvent::ChildAdded)
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
            child->installEventFilter(this);
    return QTreeView::viewportEvent(event);
}

bool GridView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType() && watched->parent() == viewport()
        && !watched->property(kOpenedAs).isValid()) {
        auto* editor = static_cast<QWidget*>(watched);
        editor->setProperty(kOpenedAs, shownBy(editor));
        // the keys typed reach its parts (the line of a "..." cell)
        for (QWidget* part : editor->findChildren<QWidget*>())
            part->installEventFilter(this);
    }
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod) {
        // whatever it then shows, what was typed goes to the row: a date
        // typed the same as the one an empty cell opens on is taken
        QObject* editor = watched;
        while (editor && editor->parent() != viewport())
            editor = editor->parent();
        if (editor)
            editor->setProperty(kKeyed, true);
    }
    return QTreeView::eventFilter(watched, event);
}

void GridView::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (event->modifiers() == Qt::NoModifier &&
        ((enterNext_ && enter) || (tabNext_ && event->key() == Qt::Key_Tab))) {
        // from an open editor the key comes on here too: its closing moves
        if (!isEditing())
            emit nextCellRequested();
        return;
    }
    QTreeView::keyPressEvent(event);
}

bool GridView::commitOpenEditor(bool commit, QStringList* heldErrors)
{
    heldErrors_ = heldErrors;
    const auto done = qScopeGuard([this] { heldErrors_ = nullptr; });
    // the viewport's only child widgets are the open cell editors; a
    // refusal's message box runs an event loop, which may delete them
    QList<QPointer<QWidget>> editors;
    for (QWidget* w : viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        editors << w;
    for (const QPointer<QWidget>& w : std::as_const(editors)) {
        if (!w || !w->isVisible())
            continue;  // one already closed, waiting for deletion
        if (commit) {
            commitData(w);
            if (refused_) {
                refused_ = false;
                if (w)
                    w->setFocus(Qt::OtherFocusReason);
                return false;
            }
            if (!w)
                continue;
        }
        closeEditor(w, QAbstractItemDelegate::NoHint);
    }
    return true;
}

static const struct {
    KwrGrid::NavButton b;
    const char* text;
    const char* name;
} kNavButtons[] = {
    {KwrGrid::NavButton::First, "|<", "First"},     {KwrGrid::NavButton::Prior, "<", "Prior"},
    {KwrGrid::NavButton::Next, ">", "Next"},        {KwrGrid::NavButton::Last, ">|", "Last"},
    {KwrGrid::NavButton::Insert, "+", "Insert"},    {KwrGrid::NavButton::Delete, "-", "Delete"},
    {KwrGrid::NavButton::Edit, "^", "Edit"},        {KwrGrid::NavButton::Post, "\u2713", "Post"},
    {KwrGrid::NavButton::Cancel, "\u2717", "Cancel"}, {KwrGrid::NavButton::Refresh, "\u21BB", "Refresh"},
};

KwrGrid::KwrGrid(QWidget* parent) : QWidget(parent)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    groupBox_ = new QLabel(this);
    groupBox_->setObjectName(QStringLiteral("groupByBox"));
    groupBox_->setAutoFillBackground(true);
    groupBox_->hide();

    view_ = new GridView(this);
    view_->setObjectName(QStringLiteral("gridView"));
    view_->setUniformRowHeights(true);
    view_->setAlternatingRowColors(true);
    view_->setRootIsDecorated(false);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    view_->setAllColumnsShowFocus(true);
    view_->header()->setSectionsMovable(true);
    view_->header()->setSectionsClickable(true);
    view_->header()->setSortIndicatorShown(false);
    view_->header()->setStretchLastSection(false);
    view_->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    delegate_ = new GridDelegate(view_);
    view_->setItemDelegate(delegate_);

    filterRow_ = new ColumnStrip(view_->header(), this);
    filterRow_->setObjectName(QStringLiteral("filterRow"));
    filterRow_->setFixedHeight(filterRow_->sizeHint().height());
    footer_ = new ColumnStrip(view_->header(), this);
    footer_->setObjectName(QStringLiteral("footer"));
    footer_->setFixedHeight(footer_->sizeHint().height());

    filterBar_ = new QWidget(this);
    filterBar_->setObjectName(QStringLiteral("filterBar"));
    filterBar_->setAutoFillBackground(true);
    filterBarLayout_ = new QHBoxLayout(filterBar_);
    filterBarLayout_->setContentsMargins(4, 1, 4, 1);
    filterBar_->hide();

    navigator_ = new QWidget(this);
    navigator_->setObjectName(QStringLiteral("navigator"));
    auto* nl = new QHBoxLayout(navigator_);
    nl->setContentsMargins(2, 1, 2, 1);
    nl->setSpacing(1);
    for (const auto& nb : kNavButtons) {
        auto* b = new QToolButton(navigator_);
        b->setText(QString::fromUtf8(nb.text));
        b->setObjectName(QString::fromLatin1(nb.name));
        b->setToolTip(QString::fromLatin1(nb.name));
        b->setAutoRaise(true);
        const NavButton which = nb.b;
        connect(b, &QToolButton::clicked, this, [this, which] { navigate(which); });
        navButtons_.insert(int(nb.b), b);
        nl->addWidget(b);
    }
    recordInfo_ = new QLabel(navigator_);
    recordInfo_->setObjectName(QStringLiteral("recordInfo"));
    nl->addSpacing(8);
    nl->addWidget(recordInfo_);
    nl->addStretch(1);

    lay->addWidget(groupBox_);
    lay->addWidget(filterRow_);
    lay->addWidget(view_, 1);
    lay->addWidget(footer_);
    lay->addWidget(filterBar_);
    lay->addWidget(navigator_);
    footer_->hide();

    // the keys of the platform's grid: Ins adds a row, Ctrl+Del deletes one
    auto* ins = new QAction(this);
    ins->setShortcut(QKeySequence(Qt::Key_Insert));
    ins->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(ins, &QAction::triggered, this, [this] { navigate(NavButton::Insert); });
    view_->addAction(ins);
    auto* del = new QAction(this);
    del->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    del->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(del, &QAction::triggered, this, [this] { navigate(NavButton::Delete); });
    view_->addAction(del);

    exportAction_ = new QAction(QStringLiteral("ExportGrid"), this);
    exportAction_->setObjectName(QStringLiteral("ExportGrid"));
    connect(exportAction_, &QAction::triggered, this, &KwrGrid::exportRequested);
    layoutAction_ = new QAction(QStringLiteral("Layout..."), this);
    layoutAction_->setObjectName(QStringLiteral("Layout"));
    connect(layoutAction_, &QAction::triggered, this, [this] {
        emit layoutRequested();
        if (layoutHandler())
            layoutHandler()(this);
    });

    connect(view_->header(), &QHeaderView::sectionClicked, this, [this](int logical) {
        if (!model_ || logical < 0 || logical >= model_->columnCount())
            return;
        const QString f = model_->fieldNames()[logical];
        const QList<SortKey> keys = model_->sortKeys();
        Qt::SortOrder o = Qt::AscendingOrder;
        if (!keys.isEmpty() && keys.first().field == f && keys.first().order == Qt::AscendingOrder)
            o = Qt::DescendingOrder;
        setSort({SortKey{f, o}});
    });
    connect(view_->header(), &QHeaderView::customContextMenuRequested, this, [this](const QPoint& p) {
        showContextMenu(view_->header()->mapToGlobal(p), view_->header()->logicalIndexAt(p));
    });
    connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        showContextMenu(view_->viewport()->mapToGlobal(p), view_->columnAt(p.x()));
    });
    connect(view_->header(), &QHeaderView::sectionMoved, this, [this] { updateTreeColumn(); });
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        filterRow_->relayout();
        footer_->relayout();
    });
    // the value in an open cell counts as an edit: it can be posted or cancelled
    connect(view_, &GridView::editingChanged, this, [this] { updateNavigator(); });
    connect(view_, &GridView::nextCellRequested, this, [this] { moveToNextCell(); });
    connect(view_, &QTreeView::expanded, this, [this](const QModelIndex& g) { noteGroup(g, true); });
    connect(view_, &QTreeView::collapsed, this, [this](const QModelIndex& g) { noteGroup(g, false); });
    connect(delegate_, &GridDelegate::ellipsisClicked, this, [this](const QModelIndex& i) {
        if (model_ && i.isValid())
            emit ellipsisClicked(model_->fieldNames().value(i.column()));
    });
    applyStyleSheet(QStringLiteral("StandardKWR"));
    updateNavigator();
}

KwrGrid::~KwrGrid()
{
    // an editor closing while the children go must not reach this grid
    disconnect(view_, nullptr, this, nullptr);
    // nor rows a lazy model fetches while the view is hidden on the way out
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
}

// ---- modes -----------------------------------------------------------------

void KwrGrid::setDataset(Dataset* dataset)
{
    dataset_ = dataset;
    attach(new ClientGridModel(dataset, this));
    connect(dataset, &Dataset::currentChanged, this, [this] { syncFromDataset(); });
    connect(dataset, &Dataset::stateChanged, this, [this] { updateNavigator(); });
    syncFromDataset();
}

void KwrGrid::setQuery(const Connection& connection, const QString& sql, const QVariantMap& params)
{
    dataset_ = nullptr;
    // a new search keeps the user's filter, sort, groups and summaries
    LazyGridModel* m = lazyModel();
    if (!m) {
        m = new LazyGridModel(this);
        attach(m);
    }
    m->setQuery(connection, sql, params);
}

void KwrGrid::attach(GridModel* m)
{
    QAbstractItemModel* old = view_->model();
    m->setColumnSet(columns_);
    model_ = m;
    if (sheet_.groupRows.background.isValid())
        m->setGroupRowBrush(QBrush(sheet_.groupRows.background));
    m->setGroupFooters(groupFooters_);
    view_->setModel(m);
    if (old && old->parent() == this)
        old->deleteLater();
    knownFields_.clear();
    // a dataset's rows built again (a post, a cancel, a re-read) keep the
    // current column and where the view was scrolled
    auto kept = std::make_shared<QPoint>();
    connect(m, &QAbstractItemModel::modelAboutToBeReset, this, [this, kept] {
        keptColumn_ = view_->currentIndex().isValid() ? view_->currentIndex().column() : -1;
        *kept = {view_->horizontalScrollBar()->value(), view_->verticalScrollBar()->value()};
    });
    connect(m, &QAbstractItemModel::modelReset, this, [this, kept] {
        // the dataset went away (its window is being torn down): nothing to show
        if (clientModel() && !dataset_)
            return;
        applyColumnSettings();
        view_->setRootIsDecorated(!model_->grouping().isEmpty());
        widenToFit();
        restoreGroups({}, 0, model_->rowCount() - 1);  // before the current row opens its own
        if (clientModel()) {
            view_->doItemsLayout();  // the scroll bars' ranges of the rows as they are now
            view_->horizontalScrollBar()->setValue(kept->x());
            view_->verticalScrollBar()->setValue(kept->y());
        }
        syncFromDataset();
        keptColumn_ = -1;
        updateNavigator();
    });
    connect(m, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
        restoreGroups(parent, first, last);  // a lazy grid's groups come page by page
        updateNavigator();
    });
    connect(m, &GridModel::conditionsChanged, this, [this] {
        rebuildFilterBar();
        currentToShownRow();
    });
    connect(m, &GridModel::summariesChanged, this, [this] {
        updateFooter();
        updateNavigator();  // a lazy grid's count arrives with its summaries
    });
    connect(m, &GridModel::arrangementChanged, this, [this] {
        const QList<SortKey> keys = model_->sortKeys();
        view_->header()->setSortIndicatorShown(!keys.isEmpty());
        if (!keys.isEmpty())
            view_->header()->setSortIndicator(logical(keys.first().field), keys.first().order);
        const QStringList g = model_->grouping();
        QStringList caps;
        for (const QString& f : g)
            caps << model_->caption(f);
        groupBox_->setText(QStringLiteral("Grupat dupa: ") + caps.join(QStringLiteral(" > ")));
        groupBox_->setVisible(!g.isEmpty());
    });
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& cur) { onViewCurrentChanged(cur); });
    applyColumnSettings();
    applyFooterFromColumns();
    rebuildFilterBar();
    updateFooter();
    updateNavigator();
}

void KwrGrid::applyFooterFromColumns()
{
    QList<SummaryItem> items;
    for (const ColumnSpec& c : columns_->defined())
        if (c.summary)
            items << SummaryItem{c.field, c.summary->kind, c.summary->format};
    if (model_ && !items.isEmpty())
        model_->setFooterSummaries(items);
}

int KwrGrid::charsToPixels(int chars) const
{
    // a long text column stays within reach: the user widens it when needed
    const int margin = 2 * (view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1) + 8;
    return qMin(chars, 40) * view_->fontMetrics().averageCharWidth() + margin;
}

void KwrGrid::applyColumnSettings()
{
    const QStringList fields = model_ ? model_->fieldNames() : QStringList();
    if (fields == knownFields_)
        return;
    knownFields_ = fields;
    QHeaderView* h = view_->header();
    for (int c = 0; c < fields.size(); ++c) {
        const QString key = fields[c].toLower();
        const ColumnSpec colDef = columns_->column(fields[c]);
        h->setSectionHidden(c, !colDef.visible || (undefinedHidden_ && !columns_->has(fields[c])));
        // a caption, date or time is never cut: the column is at least as wide
        const int fit = fitWidth(c);
        if (widths_.contains(key))
            h->resizeSection(c, qMax(widths_.value(key), fit));
        else if (colDef.width > 0)
            h->resizeSection(c, qMax(charsToPixels(colDef.width), fit));
        else if (fit > 0)
            h->resizeSection(c, qMax(h->sectionSize(c), fit));
        delegate_->setEditor(c, colDef.cellEditor(model_->fieldType(c)));
    }
    if (!order_.isEmpty()) {
        int to = 0;
        for (const QString& f : order_) {
            const int l = logical(f);
            if (l < 0)
                continue;
            h->moveSection(h->visualIndex(l), to++);
        }
    }
    updateTreeColumn();
    rebuildFilterRow();
    updateFooter();
}

int KwrGrid::fitWidth(int logical) const
{
    if (!model_)
        return 0;
    QString sample;
    switch (model_->fieldType(logical).id()) {
    case QMetaType::QDateTime:
        sample = QStringLiteral("88.88.8888 88:88:88");
        break;
    case QMetaType::QDate:
        sample = QStringLiteral("88.88.8888");
        break;
    case QMetaType::QTime:
        sample = QStringLiteral("88:88:88");
        break;
    default:
        break;
    }
    // the header's caption with the style's margins and sort mark
    const int caption = view_->header()->sectionSizeHint(logical);
    if (sample.isEmpty())
        return qMax(caption, 0);
    // the cell's text plus the margins the style puts around it
    const int margin = 2 * (view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1);
    // the tree column of a grouped grid holds its rows' indentation too
    const int indent = logical == view_->treePosition() && !model_->grouping().isEmpty()
                           ? view_->indentation() * int(model_->grouping().size() + 1)
                           : 0;
    return qMax(caption, view_->fontMetrics().horizontalAdvance(sample) + margin + 8 + indent);
}

void KwrGrid::widenToFit()
{
    QHeaderView* h = view_->header();
    for (int l = 0; model_ && l < h->count(); ++l)
        if (!h->isSectionHidden(l) && h->sectionSize(l) < fitWidth(l))
            h->resizeSection(l, fitWidth(l));
}

void KwrGrid::updateTreeColumn()
{
    if (!model_)
        return;
    QHeaderView* h = view_->header();
    int first = 0;
    for (int v = 0; v < h->count(); ++v) {
        const int l = h->logicalIndex(v);
        if (l >= 0 && !h->isSectionHidden(l)) {
            first = l;
            break;
        }
    }
    model_->setGroupHeadingColumn(first);
    if (view_->treePosition() != first) {
        view_->setTreePosition(first);
        widenToFit();
        view_->viewport()->update();
    }
}

int KwrGrid::logical(const QString& field) const
{
    return model_ ? model_->fieldIndex(field) : -1;
}

QStringList KwrGrid::fieldNames() const
{
    return model_ ? model_->fieldNames() : QStringList();
}

// ---- current row -------------------------------------------------------------

void KwrGrid::syncFromDataset()
{
    auto* cm = clientModel();
    if (!cm || !dataset_ || syncing_)
        return;
    QModelIndex target = dataset_->state() == Dataset::State::Insert
                             ? cm->indexOfSourceRow(ClientGridModel::kInsertRow)
                             : cm->indexOfSourceRow(dataset_->recNo());
    const QModelIndex cur = view_->currentIndex();
    if (target.isValid() && cur.isValid() && cur.row() == target.row() && cur.parent() == target.parent())
        return;
    syncing_ = true;
    if (target.isValid()) {
        if (cur.isValid())
            target = target.siblingAtColumn(cur.column());
        else if (keptColumn_ >= 0 && keptColumn_ < model_->columnCount())
            target = target.siblingAtColumn(keptColumn_);
        else if (view_->header()->count() > 0)
            target = target.siblingAtColumn(view_->header()->logicalIndex(0));
        target = shownFor(target);
        view_->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
        view_->scrollTo(target);
    }
    syncing_ = false;
    updateNavigator();
}

QModelIndex KwrGrid::shownFor(const QModelIndex& row)
{
    QList<QModelIndex> groups;
    for (QModelIndex g = row.parent(); g.isValid(); g = g.parent())
        groups.prepend(g);
    for (const QModelIndex& g : std::as_const(groups)) {
        if (view_->isExpanded(g))
            continue;
        // a group the user closed stays closed: its heading stands for the row
        if (closedByUser(g))
            return g.siblingAtColumn(row.column());
        view_->expand(g);
    }
    return row;
}

void KwrGrid::currentToShownRow()
{
    auto* cm = clientModel();
    if (!cm || !dataset_ || !dataset_->isOpen() || dataset_->isEditing() ||
        cm->indexOfSourceRow(dataset_->recNo()).isValid())
        return;
    // the filter hid the current row: the first row shown takes its place
    const QList<QModelIndex> rows = cm->dataRowsInViewOrder();
    if (!rows.isEmpty())
        dataset_->setRecNo(cm->sourceRow(rows.first()));
}

void KwrGrid::onViewCurrentChanged(const QModelIndex& current)
{
    updateNavigator();
    auto* cm = clientModel();
    if (!cm || !dataset_ || syncing_ || !current.isValid())
        return;
    const int src = cm->sourceRow(current);
    if (src < 0)
        return;  // a group row, or the row being inserted
    if (src == dataset_->recNo() && dataset_->state() != Dataset::State::Insert)
        return;
    try {
        syncing_ = true;
        dataset_->setRecNo(src);  // posts a pending edit first
        syncing_ = false;
        // posting re-sorts and re-filters the rows: find the row again
        syncFromDataset();
    } catch (const Error& e) {
        syncing_ = false;
        showError(e.message());
        // the row could not be left: go back to it
        QTimer::singleShot(0, this, [this] { syncFromDataset(); });
    }
    updateNavigator();
}

// ---- columns -----------------------------------------------------------------

void KwrGrid::setColumns(const QList<ColumnSpec>& columns)
{
    QStringList order;
    for (const ColumnSpec& c : columns) {
        columns_->set(c);
        order << c.field;
    }
    reapplyColumns();
    setColumnOrder(order);
}

void KwrGrid::setColumn(const ColumnSpec& column)
{
    columns_->set(column);
    reapplyColumns();
}

void KwrGrid::setUndefinedColumnsHidden(bool hidden)
{
    undefinedHidden_ = hidden;
    reapplyColumns();
}

void KwrGrid::reapplyColumns()
{
    knownFields_.clear();  // every column's settings apply again
    if (model_) {
        if (model_->columnCount() > 0)
            emit model_->headerDataChanged(Qt::Horizontal, 0, model_->columnCount() - 1);
        applyColumnSettings();
        applyFooterFromColumns();
        view_->viewport()->update();
    }
    rebuildFilterBar();
}

void KwrGrid::setCaption(const QString& field, const QString& caption)
{
    (*columns_)[field].caption = caption;
    if (model_)
        model_->setCaption(field, caption);
    widenToFit();
    rebuildFilterBar();
}

void KwrGrid::setColumnVisible(const QString& field, bool visible)
{
    (*columns_)[field].visible = visible;
    const int l = logical(field);
    if (l >= 0) {
        view_->header()->setSectionHidden(l, !visible);
        widenToFit();
        updateTreeColumn();
        filterRow_->relayout();
        footer_->relayout();
    }
}

bool KwrGrid::isColumnVisible(const QString& field) const
{
    const int l = logical(field);
    return l >= 0 ? !view_->header()->isSectionHidden(l) : columns_->column(field).visible;
}

void KwrGrid::setColumnWidth(const QString& field, int width)
{
    widths_[field.toLower()] = width;
    const int l = logical(field);
    if (l >= 0)
        view_->header()->resizeSection(l, qMax(width, fitWidth(l)));
}

int KwrGrid::columnWidth(const QString& field) const
{
    const int l = logical(field);
    if (l >= 0 && !view_->header()->isSectionHidden(l))
        return view_->header()->sectionSize(l);
    return widths_.value(field.toLower(), l >= 0 ? view_->header()->defaultSectionSize() : 0);
}

void KwrGrid::setColumnOrder(const QStringList& fields)
{
    order_ = fields;
    QHeaderView* h = view_->header();
    int to = 0;
    for (const QString& f : fields) {
        const int l = logical(f);
        if (l >= 0)
            h->moveSection(h->visualIndex(l), to++);
    }
    updateTreeColumn();
}

QStringList KwrGrid::visibleColumns() const
{
    QStringList out;
    if (!model_)
        return out;
    const QStringList names = model_->fieldNames();
    QHeaderView* h = view_->header();
    for (int v = 0; v < h->count(); ++v) {
        const int l = h->logicalIndex(v);
        if (l >= 0 && l < names.size() && !h->isSectionHidden(l))
            out << names[l];
    }
    return out;
}

void KwrGrid::setEditor(const QString& field, const CellEditor& editor)
{
    (*columns_)[field].editor = editor;
    const int l = logical(field);
    if (l >= 0)
        delegate_->setEditor(l, columns_->column(field).cellEditor(model_->fieldType(l)));
}

void KwrGrid::setMasked(const QString& field, bool masked)
{
    (*columns_)[field].masked = masked;
    const int l = logical(field);
    if (l >= 0)
        delegate_->setEditor(l, columns_->column(field).cellEditor(model_->fieldType(l)));
    rebuildFilterRow();
    view_->viewport()->update();
}

void KwrGrid::setReadOnlyColumn(const QString& field, bool ro)
{
    (*columns_)[field].readOnly = ro;
}

void KwrGrid::setDisplayFormat(const QString& field, const QString& format)
{
    (*columns_)[field].format = format;
    view_->viewport()->update();
}

// ---- filter --------------------------------------------------------------------

int KwrGrid::addCondition(const FilterCondition& c)
{
    return model_ ? model_->addCondition(c) : 0;
}

int KwrGrid::addLikeCondition(const QString& field, const QString& pattern, const QString& displayText)
{
    FilterCondition c;
    c.field = field;
    c.op = FilterOp::Like;
    c.value = pattern;
    c.displayText = displayText;
    return addCondition(c);
}

int KwrGrid::addEqualCondition(const QString& field, const QVariant& value, const QString& displayText)
{
    FilterCondition c;
    c.field = field;
    c.op = FilterOp::Equal;
    c.value = value;
    c.displayText = displayText;
    return addCondition(c);
}

int KwrGrid::replaceCondition(int id, const FilterCondition& c)
{
    if (!model_)
        return 0;
    for (const FilterCondition& old : model_->conditions())
        if (old.id == id) {
            model_->replaceCondition(id, c);
            return id;
        }
    return model_->addCondition(c);
}

bool KwrGrid::removeCondition(int id)
{
    return model_ && model_->removeCondition(id);
}

void KwrGrid::clearConditions()
{
    if (model_)
        model_->clearConditions();
}

QList<FilterCondition> KwrGrid::conditions() const
{
    return model_ ? model_->conditions() : QList<FilterCondition>();
}

void KwrGrid::onFilterEdited(const QString& field, const QString& text)
{
    if (!model_)
        return;
    const QString key = field.toLower();
    const int l = logical(field);
    const bool isBool = l >= 0 && model_->fieldType(l).id() == QMetaType::Bool;
    const int old = rowConditions_.value(key, 0);
    auto alive = [this](int id) {
        for (const auto& x : model_->conditions())
            if (x.id == id)
                return true;
        return false;
    };
    if (text.isEmpty()) {
        if (old && alive(old) && !model_->removeCondition(old)) {
            restoreFilterCell(field);
            return;
        }
        rowConditions_.remove(key);
        return;
    }
    FilterCondition c;
    c.field = model_->fieldNames().value(l, field);
    c.tag = QStringLiteral("row");
    if (isBool) {
        c.op = FilterOp::Equal;
        c.value = text == QLatin1String("True");
        c.displayText = text;
    } else if (l >= 0 && isNumericType(model_->fieldType(l))) {
        bool refused = false;
        const auto number = filterNumber(text, model_->caption(c.field), &refused);
        if (!number) {
            if (refused)
                restoreFilterCell(field);
            return;
        }
        c.op = FilterOp::Like;
        c.value = *number + QLatin1Char('%');
    } else {
        c.op = FilterOp::Like;
        c.value = text + QLatin1Char('%');
    }
    bool taken = false;
    if (old && alive(old)) {
        taken = model_->replaceCondition(old, c);
    } else if (const int id = model_->addCondition(c)) {
        rowConditions_[key] = id;
        taken = true;
    } else {
        rowConditions_.remove(key);
    }
    if (!taken) {
        restoreFilterCell(field);
    } else if (QWidget* cell = filterRow_->cell(l)) {
        // a later refusal puts back the text this condition was typed as
        cell->setProperty(kFilterNumber, c.value);
        cell->setProperty(kFilterTyped, text);
    }
}

void KwrGrid::restoreFilterCell(const QString& field)
{
    // a refused change leaves the cell showing the condition still in force
    const int l = logical(field);
    QWidget* w = l >= 0 ? filterRow_->cell(l) : nullptr;
    const int id = rowConditions_.value(field.toLower(), 0);
    std::optional<FilterCondition> inForce;
    for (const FilterCondition& c : model_->conditions())
        if (id && c.id == id)
            inForce = c;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        QString t = inForce ? inForce->value.toString() : QString();
        if (inForce && e->property(kFilterNumber) == inForce->value)
            t = e->property(kFilterTyped).toString();
        else if (t.endsWith(QLatin1Char('%')))
            t.chop(1);
        QSignalBlocker b(e);
        e->setText(t);
        if (auto* pause = e->findChild<QTimer*>())
            pause->stop();
    } else if (auto* box = qobject_cast<QComboBox*>(w)) {
        QSignalBlocker b(box);
        if (inForce)
            box->setCurrentText(inForce->displayText);
        else
            box->setCurrentIndex(0);
    }
}

void KwrGrid::setFilterRowText(const QString& field, const QString& text)
{
    const int l = logical(field);
    QWidget* w = l >= 0 ? filterRow_->cell(l) : nullptr;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        QSignalBlocker block(e);
        e->setText(text);
        if (auto* pause = e->findChild<QTimer*>())
            pause->stop();
    } else if (auto* b = qobject_cast<QComboBox*>(w)) {
        QSignalBlocker block(b);
        b->setCurrentText(text);
    }
    onFilterEdited(field, text);
}

QString KwrGrid::filterRowText(const QString& field) const
{
    const int l = logical(field);
    QWidget* w = l >= 0 ? filterRow_->cell(l) : nullptr;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* b = qobject_cast<QComboBox*>(w))
        return b->currentText();
    return {};
}

void KwrGrid::setFilterRowVisible(bool visible)
{
    filterRow_->setVisible(visible);
}

void KwrGrid::rebuildFilterRow()
{
    filterRow_->clear();
    if (!model_)
        return;
    const QStringList names = model_->fieldNames();
    for (int c = 0; c < names.size(); ++c) {
        const QString field = names[c];
        if (columns_->column(field).isMasked(model_->fieldType(c)))
            continue;  // passwords are not filterable
        if (model_->fieldType(c).id() == QMetaType::Bool) {
            auto* box = new QComboBox;
            box->addItems({QString(), QStringLiteral("True"), QStringLiteral("False")});
            connect(box, &QComboBox::currentTextChanged, this,
                    [this, field](const QString& t) { onFilterEdited(field, t); });
            filterRow_->setCell(c, box);
        } else {
            auto* e = new QLineEdit;
            e->setObjectName(QStringLiteral("filter_") + field);
            e->setClearButtonEnabled(true);
            // a lazy grid asks the database: wait for a pause in the typing
            auto* pause = new QTimer(e);
            pause->setSingleShot(true);
            pause->setInterval(300);
            connect(pause, &QTimer::timeout, this, [this, field, e] { onFilterEdited(field, e->text()); });
            connect(e, &QLineEdit::textChanged, this, [this, field, pause](const QString& t) {
                if (model_ && model_->isLazy())
                    pause->start();
                else
                    onFilterEdited(field, t);
            });
            filterRow_->setCell(c, e);
        }
    }
    // show the filter row's conditions that exist (a restored layout)
    for (const FilterCondition& c : model_->conditions())
        if (c.tag == QLatin1String("row"))
            rowConditions_[c.field.toLower()] = c.id;
    rebuildFilterBar();
}

QStringList KwrGrid::filterBarTexts() const
{
    QStringList out;
    if (model_)
        for (const FilterCondition& c : model_->conditions())
            out << model_->describe(c);
    return out;
}

void KwrGrid::rebuildFilterBar()
{
    while (QLayoutItem* it = filterBarLayout_->takeAt(0)) {
        delete it->widget();
        delete it;
    }
    if (!model_)
        return;
    const QList<FilterCondition> conds = model_->conditions();
    // the filter row follows conditions removed elsewhere
    for (auto it = rowConditions_.begin(); it != rowConditions_.end();) {
        bool alive = false;
        for (const FilterCondition& c : conds)
            alive = alive || c.id == it.value();
        if (alive) {
            ++it;
            continue;
        }
        const int l = logical(it.key());
        QWidget* w = l >= 0 ? filterRow_->cell(l) : nullptr;
        it = rowConditions_.erase(it);
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            QSignalBlocker b(e);
            e->clear();
        } else if (auto* box = qobject_cast<QComboBox*>(w)) {
            QSignalBlocker b(box);
            box->setCurrentIndex(0);
        }
    }
    for (auto it = rowConditions_.begin(); it != rowConditions_.end(); ++it) {
        const int l = logical(it.key());
        for (const FilterCondition& c : conds)
            if (c.id == it.value() && l >= 0) {
                if (auto* e = qobject_cast<QLineEdit*>(filterRow_->cell(l))) {
                    QString t = c.value.toString();
                    if (t.endsWith(QLatin1Char('%')))
                        t.chop(1);
                    if (e->text() != t && e->property(kFilterNumber).toString() != t) {
                        QSignalBlocker b(e);
                        e->setText(t);
                    }
                }
            }
    }
    filterBar_->setVisible(!conds.isEmpty());
    if (conds.isEmpty())
        return;
    for (const FilterCondition& c : conds) {
        auto* remove = new QToolButton(filterBar_);
        remove->setText(QStringLiteral("\u00D7"));
        remove->setAutoRaise(true);
        remove->setObjectName(QStringLiteral("removeCondition"));
        remove->setProperty("conditionId", c.id);
        auto* label = new QLabel(model_->describe(c), filterBar_);
        const int id = c.id;
        connect(remove, &QToolButton::clicked, this, [this, id] {
            // the bar is rebuilt by the removal: leave this slot first
            QTimer::singleShot(0, this, [this, id] { removeCondition(id); });
        });
        filterBarLayout_->addWidget(remove);
        filterBarLayout_->addWidget(label);
        filterBarLayout_->addSpacing(8);
    }
    filterBarLayout_->addStretch(1);
}

// ---- sorting, grouping, summaries ---------------------------------------------

void KwrGrid::setSort(const QList<SortKey>& keys)
{
    if (model_)
        model_->setSortKeys(keys);
}

QList<SortKey> KwrGrid::sortKeys() const
{
    return model_ ? model_->sortKeys() : QList<SortKey>();
}

void KwrGrid::setGrouping(const QStringList& fields)
{
    if (model_)
        model_->setGrouping(fields);
}

QStringList KwrGrid::grouping() const
{
    return model_ ? model_->grouping() : QStringList();
}

void KwrGrid::expandAll()
{
    groupOpen_.clear();
    groupedBy_ = grouping();
    groupsOpen_ = true;
    groupsClosedByUser_ = false;
    view_->expandAll();
}

void KwrGrid::collapseAll()
{
    groupOpen_.clear();
    groupedBy_ = grouping();
    groupsOpen_ = false;
    groupsClosedByUser_ = true;
    view_->collapseAll();
}

bool KwrGrid::closedByUser(const QModelIndex& group) const
{
    const auto it = groupOpen_.constFind(groupPath(group));
    return it != groupOpen_.cend() ? !*it : groupsClosedByUser_;
}

void KwrGrid::noteGroup(const QModelIndex& group, bool open)
{
    if (const QString path = groupPath(group); !path.isEmpty())
        groupOpen_[path] = open;
}

QString KwrGrid::groupPath(const QModelIndex& group) const
{
    // the fields grouped by and each level's value down to this group; text
    // as the groups compare it, without regard to case
    QStringList parts;
    for (QModelIndex g = group.siblingAtColumn(0); model_ && g.isValid(); g = g.parent()) {
        const int level = model_->groupLevel(g);
        if (level < 0)
            return {};
        const QVariant key = model_->groupKey(g);
        QString value = key.isNull() ? QStringLiteral("\u0001") : key.toString();
        if (key.typeId() == QMetaType::QString)
            value = value.toCaseFolded();
        parts.prepend(model_->grouping().value(level) + QLatin1Char('=') + value);
    }
    return parts.join(QChar(0x1f));
}

void KwrGrid::restoreGroups(const QModelIndex& parent, int first, int last)
{
    if (!model_ || model_->grouping().isEmpty())
        return;
    const QString by = model_->grouping().join(QLatin1Char(','));
    if (by.compare(groupedBy_.join(QLatin1Char(',')), Qt::CaseInsensitive) != 0) {
        // another grouping starts with its groups closed
        groupedBy_ = model_->grouping();
        groupOpen_.clear();
        groupsOpen_ = false;
        groupsClosedByUser_ = false;
    }
    for (int r = first; r <= last; ++r) {
        const QModelIndex g = model_->index(r, 0, parent);
        if (!model_->isGroupRow(g))
            continue;
        if (groupOpen_.value(groupPath(g), groupsOpen_))
            view_->expand(g);
        // a closed group's own groups are kept as they were for when it opens
        if (model_->groupLevel(g) + 1 < model_->grouping().size())
            restoreGroups(g, 0, model_->rowCount(g) - 1);
    }
}

void KwrGrid::setGroupFootersVisible(bool visible)
{
    groupFooters_ = visible;
    if (model_)
        model_->setGroupFooters(visible);
}

void KwrGrid::setFooterSummaries(const QList<SummaryItem>& items)
{
    if (model_)
        model_->setFooterSummaries(items);
}

void KwrGrid::setGroupSummaries(const QList<SummaryItem>& items)
{
    if (model_)
        model_->setGroupSummaries(items);
}

QString KwrGrid::footerText(const QString& field) const
{
    if (!model_)
        return {};
    QStringList parts;
    const QList<SummaryItem> items = model_->footerSummaries();
    for (int i = 0; i < items.size(); ++i)
        if (items[i].field.compare(field, Qt::CaseInsensitive) == 0)
            parts << model_->footerText(i);
    return parts.join(QStringLiteral("  "));
}

void KwrGrid::updateFooter()
{
    footer_->clear();
    if (!model_ || model_->footerSummaries().isEmpty()) {
        footer_->hide();
        return;
    }
    const QStringList names = model_->fieldNames();
    for (int c = 0; c < names.size(); ++c) {
        const QString t = footerText(names[c]);
        if (t.isEmpty())
            continue;
        auto* l = new QLabel(t);
        l->setObjectName(QStringLiteral("footer_") + names[c]);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QPalette p = l->palette();
        if (sheet_.footer.text.isValid())
            p.setColor(QPalette::WindowText, sheet_.footer.text);
        l->setPalette(p);
        QFont f = l->font();
        f.setBold(sheet_.footer.bold);
        l->setFont(f);
        footer_->setCell(c, l);
    }
    footer_->show();
}

// ---- navigator ----------------------------------------------------------------

void KwrGrid::setNavigatorVisible(bool visible)
{
    navigator_->setVisible(visible);
}

void KwrGrid::setNavigatorButtonVisible(NavButton b, bool visible)
{
    if (QToolButton* t = navButtons_.value(int(b)))
        t->setVisible(visible);
}

QAbstractButton* KwrGrid::navigatorButton(NavButton b) const
{
    return navButtons_.value(int(b));
}

void KwrGrid::navigate(NavButton b)
{
    if (!model_)
        return;
    // its question and refusals are this grid's window's, whichever window is active
    const MessagesFrom reporting(this);
    // a value refused in the open cell stops what the button asked
    if (!view_->commitOpenEditor(b != NavButton::Cancel))
        return;
    try {
        switch (b) {
        case NavButton::First:
        case NavButton::Prior:
        case NavButton::Next:
        case NavButton::Last: {
            QList<QModelIndex> rows;
            int count = 0;
            const QModelIndex cur = view_->currentIndex();
            int pos = -1;
            if (auto* cm = clientModel()) {
                rows = cm->dataRowsInViewOrder();
                count = int(rows.size());
                for (int i = 0; i < rows.size() && cur.isValid(); ++i)
                    if (rows[i].row() == cur.row() && rows[i].parent() == cur.parent())
                        pos = i;
            } else {
                // the top level's rows by number: a long result is never listed
                if (b == NavButton::Last)
                    lazyModel()->fetchLast();  // its last page only
                count = model_->rowCount();
                if (cur.isValid() && !cur.parent().isValid())
                    pos = cur.row();
            }
            if (count == 0)
                break;
            int to = 0;
            if (b == NavButton::Last)
                to = count - 1;
            else if (b == NavButton::Prior)
                to = qMax(0, pos - 1);
            else if (b == NavButton::Next)
                to = pos < 0 ? 0 : qMin(count - 1, pos + 1);
            QModelIndex target = rows.isEmpty() ? model_->index(to, 0) : rows[to];
            if (cur.isValid())
                target = target.siblingAtColumn(cur.column());
            if (target.parent().isValid())
                view_->expand(target.parent());
            view_->setCurrentIndex(target);
            view_->scrollTo(target);
            break;
        }
        case NavButton::Insert:
            if (mayInsertOrDelete()) {
                dataset_->append();
                syncFromDataset();
                focusNewRow();
            }
            break;
        case NavButton::Delete:
            if (!mayInsertOrDelete() || !dataset_->isOpen() ||
                (dataset_->recordCount() == 0 && dataset_->state() != Dataset::State::Insert))
                break;
            // a delete that would be refused is refused before it is asked about
            dataset_->checkRemove();
            if (!askDelete_ || messages().ask(QStringLiteral("Stergeti inregistrarea?")))
                dataset_->remove();
            break;
        case NavButton::Edit:
            if (dataset_)
                dataset_->edit();
            break;
        case NavButton::Post:
            if (dataset_)
                dataset_->post();
            break;
        case NavButton::Cancel:
            if (dataset_)
                dataset_->cancel();
            break;
        case NavButton::Refresh:
            if (dataset_) {
                // a pending row is stored first, never dropped by the re-read
                if (dataset_->isEditing())
                    dataset_->post();
                dataset_->requery();
            } else {
                model_->reload();
            }
            break;
        }
    } catch (const Error& e) {
        showError(e.message());
    }
    updateNavigator();
}

void KwrGrid::focusNewRow()
{
    auto* cm = clientModel();
    const QModelIndex row = cm ? cm->indexOfSourceRow(ClientGridModel::kInsertRow) : QModelIndex();
    if (!row.isValid())
        return;
    // the keyboard goes to the row's first cell that takes typing, whatever
    // had it before (the navigator's button, the filter row)
    QModelIndex target;
    for (const QString& f : visibleColumns()) {
        const QModelIndex cell = row.siblingAtColumn(logical(f));
        if (!target.isValid())
            target = cell;
        if (model_->flags(cell) & Qt::ItemIsEditable) {
            target = cell;
            break;
        }
    }
    if (!target.isValid())
        return;
    view_->setFocus(Qt::OtherFocusReason);
    view_->setCurrentIndex(target);
    view_->scrollTo(target);
    if (view_->isVisible() && (model_->flags(target) & Qt::ItemIsEditable)) {
        view_->edit(target);
        if (QWidget* editor = view_->indexWidget(target))
            editor->setFocus(Qt::OtherFocusReason);
    }
}

void KwrGrid::moveToNextCell()
{
    const QModelIndex cur = view_->currentIndex();
    const QStringList cols = visibleColumns();
    if (!model_ || !cur.isValid() || cols.isEmpty())
        return;
    const int at = int(cols.indexOf(model_->fieldNames().value(cur.column())));
    if (at >= 0 && at + 1 < cols.size()) {
        view_->setCurrentIndex(cur.siblingAtColumn(logical(cols[at + 1])));
        return;
    }
    QModelIndex below = view_->indexBelow(cur);
    while (below.isValid() && model_->isGroupRow(below)) {
        view_->expand(below);
        below = view_->indexBelow(below);
    }
    if (below.isValid()) {
        view_->setCurrentIndex(below.siblingAtColumn(logical(cols.first())));  // leaving the row posts it
        view_->scrollTo(view_->currentIndex());
        return;
    }
    try {
        if (dataset_ && dataset_->isEditing())
            dataset_->post();
    } catch (const Error& e) {
        showError(e.message());
    }
    updateNavigator();
}

QString KwrGrid::recordInfoText() const
{
    if (!model_)
        return {};
    qint64 pos = 0;
    qint64 total = model_->totalRecords();
    const QModelIndex cur = view_->currentIndex();
    if (auto* cm = clientModel()) {
        // the dataset's current row, a row being added counted among the rows
        const QModelIndex adding = cm->indexOfSourceRow(ClientGridModel::kInsertRow);
        const QModelIndex current = adding.isValid() ? adding
                                    : dataset_       ? cm->indexOfSourceRow(dataset_->recNo())
                                                     : cur;
        if (adding.isValid())
            ++total;
        const QList<QModelIndex> rows = cm->dataRowsInViewOrder();
        for (int i = 0; i < rows.size(); ++i)
            if (current.isValid() && rows[i].row() == current.row() && rows[i].parent() == current.parent())
                pos = i + 1;
    } else if (cur.isValid() && !cur.parent().isValid() && model_->grouping().isEmpty()) {
        pos = cur.row() + 1;
    }
    return QStringLiteral("%1 din %2").arg(pos).arg(total < 0 ? QStringLiteral("?") : QString::number(total));
}

void KwrGrid::setRowsFixed(bool fixed)
{
    rowsFixed_ = fixed;
    setNavigatorButtonVisible(NavButton::Insert, !fixed);
    setNavigatorButtonVisible(NavButton::Delete, !fixed);
    updateNavigator();
}

bool KwrGrid::mayInsertOrDelete() const
{
    return dataset_ && !dataset_->isReadOnly() && !rowsFixed_;
}

void KwrGrid::updateNavigator()
{
    recordInfo_->setText(recordInfoText());
    const bool editable = dataset_ && !dataset_->isReadOnly();
    const bool editing = dataset_ && (dataset_->state() == Dataset::State::Edit ||
                                      dataset_->state() == Dataset::State::Insert);
    navButtons_.value(int(NavButton::Insert))->setEnabled(mayInsertOrDelete());
    navButtons_.value(int(NavButton::Delete))->setEnabled(mayInsertOrDelete());
    // a value still in its cell editor is an edit too
    const bool pending = editing || (editable && view_->isEditing());
    navButtons_.value(int(NavButton::Edit))->setEnabled(editable && !pending);
    navButtons_.value(int(NavButton::Post))->setEnabled(pending);
    navButtons_.value(int(NavButton::Cancel))->setEnabled(pending);
}

// ---- look -----------------------------------------------------------------------

void KwrGrid::applyStyleSheet(const GridStyleSheet& s)
{
    sheet_ = s;
    QFont f(s.fontFamily);
    f.setPointSize(s.fontPoints);
    setFont(f);
    QPalette p = view_->palette();
    auto set = [&p](QPalette::ColorRole role, const QColor& c) {
        if (c.isValid())
            p.setColor(QPalette::All, role, c);
    };
    set(QPalette::Window, s.gridBackground.background);
    set(QPalette::Base, s.evenRows.background.isValid() ? s.evenRows.background : s.content.background);
    set(QPalette::AlternateBase, s.oddRows.background);
    set(QPalette::Text, s.evenRows.text.isValid() ? s.evenRows.text : s.content.text);
    // the current row stays readable in both states: the text of a pale
    // selection is the sheet's (else the rows' own dark text)
    const QColor rowText = s.evenRows.text.isValid() ? s.evenRows.text
                           : s.content.text.isValid() ? s.content.text
                                                      : QColor(Qt::black);
    if (s.selection.background.isValid()) {
        p.setColor(QPalette::Active, QPalette::Highlight, s.selection.background);
        p.setColor(QPalette::Active, QPalette::HighlightedText,
                   s.selection.text.isValid() ? s.selection.text : rowText);
    }
    if (s.inactiveSelection.background.isValid()) {
        p.setColor(QPalette::Inactive, QPalette::Highlight, s.inactiveSelection.background);
        p.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   s.inactiveSelection.text.isValid() ? s.inactiveSelection.text
                   : s.selection.text.isValid()        ? s.selection.text
                                                       : rowText);
    }
    view_->setPalette(p);
    QString header = QStringLiteral("QHeaderView::section {");
    if (s.header.background.isValid())
        header += QStringLiteral(" background-color: %1;").arg(s.header.background.name());
    if (s.header.text.isValid())
        header += QStringLiteral(" color: %1;").arg(s.header.text.name());
    if (s.header.bold)
        header += QStringLiteral(" font-weight: bold;");
    header += QStringLiteral(" }");
    view_->header()->setStyleSheet(header);
    auto paint = [](QWidget* w, const GridStyleSheet::Part& part) {
        QPalette wp = w->palette();
        if (part.background.isValid())
            wp.setColor(QPalette::Window, part.background);
        if (part.text.isValid())
            wp.setColor(QPalette::WindowText, part.text);
        w->setPalette(wp);
        QFont wf = w->font();
        wf.setBold(part.bold);
        w->setFont(wf);
    };
    paint(groupBox_, s.groupByBox);
    paint(filterBar_, s.filterBox);
    paint(footer_, s.footer);
    widenToFit();  // the sheet's fonts
    model_ ? model_->setGroupRowBrush(s.groupRows.background.isValid() ? QBrush(s.groupRows.background)
                                                                        : QBrush())
           : void();
    updateFooter();
}

// ---- layout -----------------------------------------------------------------------

GridLayout KwrGrid::currentLayout() const
{
    GridLayout l;
    if (!model_)
        return l;
    const QStringList names = model_->fieldNames();
    QHeaderView* h = view_->header();
    for (int v = 0; v < h->count(); ++v) {
        const int lg = h->logicalIndex(v);
        if (lg < 0 || lg >= names.size())
            continue;
        GridLayout::Column c;
        c.field = names[lg];
        c.visible = !h->isSectionHidden(lg);
        c.width = c.visible ? h->sectionSize(lg) : widths_.value(names[lg].toLower(), 0);
        l.columns << c;
    }
    l.sort = model_->sortKeys();
    l.grouping = model_->grouping();
    l.filter = model_->conditions();
    l.footer = model_->footerSummaries();
    l.groupSummaries = model_->groupSummaries();
    return l;
}

void KwrGrid::applyLayout(const GridLayout& layout)
{
    if (!model_)
        return;
    QHeaderView* h = view_->header();
    const QStringList names = model_->fieldNames();
    QSet<int> named;
    int to = 0;
    for (const GridLayout::Column& c : layout.columns) {
        const int l = logical(c.field);
        if (l < 0 || named.contains(l))
            continue;  // a column this grid does not have
        named.insert(l);
        h->moveSection(h->visualIndex(l), to++);
        if (c.width > 0) {
            widths_[names[l].toLower()] = c.width;
            h->resizeSection(l, c.width);
        }
        h->setSectionHidden(l, !c.visible);
        (*columns_)[names[l]].visible = c.visible;
    }
    // columns the layout does not name are not part of the arrangement
    if (!named.isEmpty())
        for (int l = 0; l < names.size(); ++l)
            if (!named.contains(l)) {
                h->setSectionHidden(l, true);
                (*columns_)[names[l]].visible = false;
            }
    order_.clear();
    model_->setSortKeys(layout.sort);
    model_->setGrouping(layout.grouping);
    if (layout.hasFilter) {
        rowConditions_.clear();
        model_->setConditions(layout.filter);
        for (const FilterCondition& c : model_->conditions())
            if (c.tag == QLatin1String("row"))
                rowConditions_[c.field.toLower()] = c.id;
        rebuildFilterBar();
    }
    if (layout.hasSummaries) {
        model_->setFooterSummaries(layout.footer);
        model_->setGroupSummaries(layout.groupSummaries);
    }
    updateTreeColumn();
    filterRow_->relayout();
    footer_->relayout();
}

QString KwrGrid::layoutKey() const
{
    if (!layoutKey_.isEmpty())
        return layoutKey_;
    const QWidget* w = window();
    QString key = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()).section(':', -1)
                                            : w->objectName();
    if (w != this && w->findChildren<KwrGrid*>().size() > 1 && !objectName().isEmpty())
        key += QLatin1Char('.') + objectName();
    return key.left(30);
}

void KwrGrid::setLayoutHandler(LayoutHandler handler)
{
    layoutHandler() = std::move(handler);
}

// ---- export --------------------------------------------------------------------------

bool KwrGrid::isGrouped() const
{
    return model_ && !model_->grouping().isEmpty();
}

bool KwrGrid::isFilled() const
{
    return model_ && !model_->fieldNames().isEmpty();
}

QList<ExportColumn> KwrGrid::exportColumns() const
{
    QList<ExportColumn> out;
    if (!isFilled()) {
        // nothing read yet: the columns it is told of, as it will show them
        QStringList fields;
        for (const QString& f : order_)
            if ((columns_->has(f) || !undefinedHidden_) && !fields.contains(f, Qt::CaseInsensitive))
                fields << f;
        for (const ColumnSpec& c : columns_->defined())
            if (!fields.contains(c.field, Qt::CaseInsensitive))
                fields << c.field;
        for (const QString& f : fields) {
            const ColumnSpec c = columns_->column(f);
            if (!c.visible || c.isMasked())
                continue;
            ExportColumn e;
            e.name = c.field;
            e.caption = c.captionText();
            const int px = widths_.value(f.toLower());
            e.width = px > 0 ? qMax(1, px / 7) : c.width;
            out << e;
        }
        return out;
    }
    for (const QString& f : visibleColumns()) {
        if (model_->isMasked(logical(f)))
            continue;  // passwords never go to files for people
        ExportColumn c;
        c.name = f;
        c.caption = model_->headerData(logical(f), Qt::Horizontal).toString();
        c.kind = cellKindFor(model_->fieldType(logical(f)));
        c.width = qMax(1, columnWidth(f) / 7);
        out << c;
    }
    return out;
}

namespace {

// The export of a grid not filled yet: its header and no rows.
class HeaderOnlySource : public ExportSource {
public:
    explicit HeaderOnlySource(QList<ExportColumn> columns) : columns_(std::move(columns)) {}
    QList<ExportColumn> columns() const override { return columns_; }
    qint64 rowCountHint() const override { return 0; }
    bool forEachRow(const std::function<bool(const ExportRow&)>&) override { return true; }

private:
    QList<ExportColumn> columns_;
};

}  // namespace

std::unique_ptr<ExportSource> KwrGrid::exportSource(bool expandGroups)
{
    view_->commitOpenEditor();
    if (!isFilled())
        return std::make_unique<HeaderOnlySource>(exportColumns());
    if (auto* cm = clientModel()) {
        QList<int> cols;
        for (const ExportColumn& c : exportColumns())
            cols << logical(c.name);
        return cm->exportSource(cols, expandGroups && isGrouped());
    }
    // Lazy grids: the export re-runs the statement with the grid's filter and
    // sort on a session of its own, streamed; rows come in group order.
    if (auto* lm = lazyModel(); lm && lm->connection())
        return std::make_unique<SqlExportSource>(*lm->connection(), lm->query(), exportColumns());
    return std::make_unique<HeaderOnlySource>(exportColumns());
}

QString KwrGrid::currentSql() const
{
    if (auto* lm = lazyModel()) {
        QStringList cols;
        for (const ExportColumn& c : exportColumns())
            cols << c.name;
        return lm->currentSql(cols);
    }
    return {};
}

QVariantMap KwrGrid::currentParams() const
{
    if (auto* lm = lazyModel())
        return lm->currentParams();
    return {};
}

// ---- context menu -------------------------------------------------------------------------

void KwrGrid::showContextMenu(const QPoint& pos, int logicalIndex)
{
    if (!model_)
        return;
    QMenu menu(this);
    const QString field = model_->fieldNames().value(logicalIndex);
    if (!field.isEmpty()) {
        const QString cap = model_->caption(field);
        menu.addAction(QStringLiteral("Sortare crescatoare"), this,
                       [this, field] { setSort({SortKey{field, Qt::AscendingOrder}}); });
        menu.addAction(QStringLiteral("Sortare descrescatoare"), this,
                       [this, field] { setSort({SortKey{field, Qt::DescendingOrder}}); });
        if (!grouping().contains(field))
            menu.addAction(QStringLiteral("Grupare dupa %1").arg(cap), this,
                           [this, field] { setGrouping(grouping() << field); });
        menu.addAction(QStringLiteral("Ascunde coloana %1").arg(cap), this,
                       [this, field] { setColumnVisible(field, false); });
    }
    if (isGrouped()) {
        menu.addAction(QStringLiteral("Fara grupare"), this, [this] { setGrouping({}); });
        menu.addAction(QStringLiteral("Expandeaza tot"), this, [this] { expandAll(); });
        menu.addAction(QStringLiteral("Restringe tot"), this, [this] { collapseAll(); });
    }
    QMenu* cols = menu.addMenu(QStringLiteral("Coloane"));
    for (const QString& f : model_->fieldNames()) {
        QAction* a = cols->addAction(model_->caption(f));
        a->setCheckable(true);
        a->setChecked(isColumnVisible(f));
        connect(a, &QAction::toggled, this, [this, f](bool on) { setColumnVisible(f, on); });
    }
    if (!model_->conditions().isEmpty())
        menu.addAction(QStringLiteral("Sterge filtrul"), this, [this] { clearConditions(); });
    menu.addSeparator();
    if (layoutHandler())
        menu.addAction(layoutAction_);
    // a window that writes no file of its grid (a picker) has nothing to do with it
    if (isSignalConnected(QMetaMethod::fromSignal(&KwrGrid::exportRequested)))
        menu.addAction(exportAction_);
    menu.exec(pos);
}

}  // namespace kwr
