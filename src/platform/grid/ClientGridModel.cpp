#include "ClientGridModel.h"

#include "data/grid/FormatFloat.h"
#include "data/grid/LikeMatcher.h"
#include "data/grid/TypedNumber.h"
#include "data/Messages.h"

#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QSqlField>
#include <algorithm>
#include <utility>

namespace kwr {

int compareValues(const QVariant& a, const QVariant& b, bool numeric)
{
    const bool an = a.isNull() || !a.isValid(), bn = b.isNull() || !b.isValid();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const int ta = a.metaType().id(), tb = b.metaType().id();
    if (ta == QMetaType::Bool && tb == QMetaType::Bool)
        return int(a.toBool()) - int(b.toBool());
    if (ta == QMetaType::QDate && tb == QMetaType::QDate)
        return a.toDate() < b.toDate() ? -1 : (b.toDate() < a.toDate() ? 1 : 0);
    if (ta == QMetaType::QDateTime && tb == QMetaType::QDateTime)
        return a.toDateTime() < b.toDateTime() ? -1 : (b.toDateTime() < a.toDateTime() ? 1 : 0);
    if (numeric || isNumericType(a.metaType()) || isNumericType(b.metaType())) {
        bool oka = false, okb = false;
        const Decimal da = Decimal::fromVariant(a, &oka), db = Decimal::fromVariant(b, &okb);
        if (oka && okb)
            return da.compare(db);
    }
    return QString::localeAwareCompare(a.toString().toLower(), b.toString().toLower());
}

QVariant aggregate(SummaryKind kind, const QVariantList& values, bool numeric)
{
    qint64 count = 0;
    Decimal sum;
    bool allNumeric = true;
    QVariant best;
    for (const QVariant& v : values) {
        if (v.isNull() || !v.isValid())
            continue;
        ++count;
        if (kind == SummaryKind::Sum || kind == SummaryKind::Avg) {
            bool ok = false;
            const Decimal d = Decimal::fromVariant(v, &ok);
            if (ok)
                sum = sum + d;
            else
                allNumeric = false;
        } else if (kind == SummaryKind::Min || kind == SummaryKind::Max) {
            if (!best.isValid())
                best = v;
            else {
                const int c = compareValues(v, best, numeric);
                if ((kind == SummaryKind::Min && c < 0) || (kind == SummaryKind::Max && c > 0))
                    best = v;
            }
        }
    }
    switch (kind) {
    case SummaryKind::Count:
        return count;
    case SummaryKind::Sum:
        return count && allNumeric ? QVariant(sum.toString()) : QVariant();
    case SummaryKind::Avg:
        return count && allNumeric ? QVariant(sum.toDouble() / double(count)) : QVariant();
    case SummaryKind::Min:
    case SummaryKind::Max:
        return best;
    }
    return {};
}

ClientGridModel::ClientGridModel(Dataset* dataset, QObject* parent)
    : GridModel(parent), ds_(dataset), source_(new DatasetModel(dataset, this))
{
    source_->setColumnSet(columns_);
    connect(ds_, &QObject::destroyed, this, [this] {
        beginResetModel();
        bySource_.clear();
        root_.kids.clear();
        nodes_.clear();
        footerValues_.clear();
        filteredCount_ = 0;
        endResetModel();
    });
    connect(ds_, &Dataset::rowsReset, this, [this] { rebuild(); });
    connect(ds_, &Dataset::rowInserted, this, [this] { rebuild(); });
    connect(ds_, &Dataset::rowRemoved, this, [this] { rebuild(); });
    connect(ds_, &Dataset::stateChanged, this, [this, was = ds_->state()](Dataset::State s) mutable {
        const Dataset::State before = std::exchange(was, s);
        // an opening dataset resets its rows next, and that rebuilds once
        if (s == Dataset::State::Insert || (s == Dataset::State::Browse && before != Dataset::State::Inactive))
            rebuild();
    });
    connect(ds_, &Dataset::rowChanged, this, [this](int row) {
        if (ds_->state() == Dataset::State::Insert) {
            const QModelIndex i = indexOfSourceRow(kInsertRow);
            if (i.isValid())
                emit dataChanged(i, index(i.row(), columnCount() - 1, i.parent()));
            return;
        }
        const QModelIndex i = indexOfSourceRow(row);
        if (i.isValid())
            emit dataChanged(i, index(i.row(), columnCount() - 1, i.parent()));
    });
    rebuild();
}

void ClientGridModel::setColumnSet(std::shared_ptr<ColumnSet> columns)
{
    GridModel::setColumnSet(columns);
    source_->setColumnSet(columns_);
}

QStringList ClientGridModel::fieldNames() const
{
    return ds_ ? ds_->fieldNames() : QStringList();
}

QMetaType ClientGridModel::fieldType(int column) const
{
    return ds_ ? ds_->fieldDefs().field(column).metaType() : QMetaType();
}

QVariant ClientGridModel::valueAt(int src, int column) const
{
    if (!ds_)
        return {};
    if (src == kInsertRow)
        return ds_->value(ds_->fieldDefs().fieldName(column));
    return ds_->value(src, column);
}

QVariantList ClientGridModel::summarize(const QList<SummaryItem>& items, const std::vector<int>& rows) const
{
    QVariantList out;
    for (const SummaryItem& it : items) {
        const int col = fieldIndex(it.field);
        QVariantList values;
        if (col >= 0) {
            values.reserve(int(rows.size()));
            for (int r : rows)
                values << valueAt(r, col);
        } else if (it.kind == SummaryKind::Count) {
            for (size_t i = 0; i < rows.size(); ++i)
                values << 1;
        }
        out << aggregate(it.kind, values, col >= 0 && isNumericType(fieldType(col)));
    }
    return out;
}

namespace {

// One filter condition made ready for testing every row.
struct Test {
    const FilterCondition* condition;
    int col;
    bool numeric;
    QString format;    // the column's display format (Like on a text compares the text shown)
    LikeMatcher like;  // a Like condition's pattern
};

std::vector<Test> filterTests(const GridModel& m, const QList<FilterCondition>& conditions)
{
    std::vector<Test> filter;
    const QStringList names = m.fieldNames();
    for (const FilterCondition& c : conditions) {
        const int col = m.fieldIndex(c.field);
        if (col < 0)
            continue;  // a condition on a field this result lacks filters nothing
        filter.push_back({&c, col, isNumericType(m.fieldType(col)), m.columnSet().column(names[col]).format,
                          LikeMatcher(c.op == FilterOp::Like ? c.value.toString() : QString())});
    }
    return filter;
}

bool rowPasses(const Dataset& ds, int src, const std::vector<Test>& tests)
{
    for (const Test& t : tests) {
        const FilterCondition& c = *t.condition;
        const QVariant v = ds.value(src, t.col);
        const bool null = v.isNull() || !v.isValid();
        switch (c.op) {
        case FilterOp::IsNull:
            if (!null)
                return false;
            break;
        case FilterOp::NotNull:
            if (null)
                return false;
            break;
        case FilterOp::Equal:
            if (null || c.value.isNull())
                return false;
            if (v.metaType().id() == QMetaType::Bool || c.value.metaType().id() == QMetaType::Bool) {
                const QString s = c.value.toString().toLower();
                const bool want = c.value.metaType().id() == QMetaType::Bool
                                      ? c.value.toBool()
                                      : (s == "true" || s == "1" || s == "t");
                if (v.toBool() != want)
                    return false;
            } else if (t.numeric) {
                bool oka = false, okb = false;
                const Decimal da = Decimal::fromVariant(v, &oka), db = Decimal::fromVariant(c.value, &okb);
                if (!oka || !okb || da.compare(db) != 0)
                    return false;
            } else if (v.metaType().id() == QMetaType::QString || c.value.metaType().id() == QMetaType::QString) {
                if (v.toString() != c.value.toString())
                    return false;
            } else if (compareValues(v, c.value, false) != 0) {
                return false;
            }
            break;
        case FilterOp::Like:
            // a number matches as its plain value, whatever format shows it (as
            // the lazy grid's SQL does); other values as the cell shows them
            if (null || !t.like.matches(t.numeric           ? numberEditText(v)
                                        : t.format.isEmpty() ? DatasetModel::displayText(v)
                                                             : formatFloat(t.format, v)))
                return false;
            break;
        }
    }
    return true;
}

}  // namespace

bool ClientGridModel::passes(int row, const QList<FilterCondition>& conditions) const
{
    return ds_ && row >= 0 && row < ds_->recordCount() && rowPasses(*ds_, row, filterTests(*this, conditions));
}

void ClientGridModel::rebuild()
{
    if (!ds_)
        return;
    normalize();
    beginResetModel();
    bySource_.clear();
    root_.kids.clear();
    nodes_.clear();

    const int n = ds_->isOpen() ? ds_->recordCount() : 0;
    const int editedRow = ds_->state() == Dataset::State::Edit ? ds_->recNo() : -1;
    // what each condition's test needs, looked up once and not per row
    const std::vector<Test> filter = filterTests(*this, conditions_);
    std::vector<int> rows;
    rows.reserve(n);
    for (int r = 0; r < n; ++r)
        if (r == editedRow || rowPasses(*ds_, r, filter))
            rows.push_back(r);
    bySource_.reserve(qsizetype(rows.size()) + 1);
    nodes_.reserve(rows.size() + 1);
    filteredCount_ = qint64(rows.size());

    // sort: grouping columns first, then the sort keys; ties keep dataset order
    struct Key {
        int col;
        bool desc;
        bool numeric;
    };
    std::vector<Key> keys;
    for (const QString& g : grouping_) {
        bool desc = false;
        for (const SortKey& k : sort_)
            if (k.field == g)
                desc = k.order == Qt::DescendingOrder;
        keys.push_back({fieldIndex(g), desc, isNumericType(fieldType(fieldIndex(g)))});
    }
    for (const SortKey& k : sort_)
        if (!grouping_.contains(k.field))
            keys.push_back({fieldIndex(k.field), k.order == Qt::DescendingOrder,
                            isNumericType(fieldType(fieldIndex(k.field)))});
    if (!keys.empty())
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            for (const Key& k : keys) {
                const int c = compareValues(valueAt(a, k.col), valueAt(b, k.col), k.numeric);
                if (c != 0)
                    return k.desc ? c > 0 : c < 0;
            }
            return false;
        });

    footerValues_ = summarize(footer_, rows);

    auto makeNode = [this](Node* parent, int src) {
        nodes_.push_back(std::make_unique<Node>());
        Node* node = nodes_.back().get();
        node->parent = parent;
        node->src = src;
        node->row = int(parent->kids.size());
        parent->kids.push_back(node);
        return node;
    };
    // group runs recursively
    std::function<void(Node*, std::vector<int>::const_iterator, std::vector<int>::const_iterator, int)> build;
    build = [&](Node* parent, auto begin, auto end, int level) {
        if (level >= grouping_.size()) {
            for (auto it = begin; it != end; ++it)
                bySource_.insert(*it, makeNode(parent, *it));
            return;
        }
        const int col = fieldIndex(grouping_[level]);
        const bool numeric = isNumericType(fieldType(col));
        auto it = begin;
        while (it != end) {
            const QVariant key = valueAt(*it, col);
            auto runEnd = it;
            while (runEnd != end && compareValues(valueAt(*runEnd, col), key, numeric) == 0)
                ++runEnd;
            Node* g = makeNode(parent, -1);
            g->level = level;
            g->key = key;
            g->count = int(runEnd - it);
            g->sums = summarize(groupItems_, std::vector<int>(it, runEnd));
            build(g, it, runEnd, level + 1);
            it = runEnd;
        }
    };
    build(&root_, rows.cbegin(), rows.cend(), 0);
    if (ds_->state() == Dataset::State::Insert)
        bySource_.insert(kInsertRow, makeNode(&root_, kInsertRow));
    endResetModel();
    emit summariesChanged();
}

void ClientGridModel::reload()
{
    if (ds_)
        ds_->requery();
}

ClientGridModel::Node* ClientGridModel::nodeOf(const QModelIndex& index) const
{
    return treeNode(index, &root_);
}

QModelIndex ClientGridModel::index(int row, int column, const QModelIndex& parent) const
{
    return treeIndex(row, column, parent, &root_);
}

QModelIndex ClientGridModel::parent(const QModelIndex& child) const
{
    return treeParent(child, &root_);
}

int ClientGridModel::rowCount(const QModelIndex& parent) const
{
    return treeRowCount(parent, &root_);
}

int ClientGridModel::columnCount(const QModelIndex&) const
{
    return ds_ ? ds_->fieldCount() : 0;
}

int ClientGridModel::sourceRow(const QModelIndex& index) const
{
    const Node* n = index.isValid() ? nodeOf(index) : nullptr;
    return n ? n->src : -1;
}

QModelIndex ClientGridModel::indexOfSourceRow(int row, int column) const
{
    const Node* n = bySource_.value(row, nullptr);
    if (!n)
        return {};
    return createIndex(n->row, column, n->parent);
}

QList<QModelIndex> ClientGridModel::dataRowsInViewOrder() const
{
    QList<QModelIndex> out;
    out.reserve(qsizetype(filteredCount_) + 1);  // the grid asks for this after every change
    std::function<void(const Node*)> walk = [&](const Node* p) {
        for (const Node* k : p->kids) {
            if (k->src == -1)
                walk(k);
            else
                out << createIndex(k->row, 0, k->parent);
        }
    };
    walk(&root_);
    return out;
}

int ClientGridModel::groupLevel(const QModelIndex& index) const
{
    const Node* n = nodeOf(index);
    return n && index.isValid() && n->src == -1 ? n->level : -1;
}

QVariant ClientGridModel::groupSummaryValue(const QModelIndex& groupRow, int i) const
{
    const Node* n = nodeOf(groupRow);
    if (!n || n->src != -1 || i < 0 || i >= n->sums.size())
        return {};
    return n->sums[i];
}

QVariant ClientGridModel::groupKey(const QModelIndex& groupRow) const
{
    const Node* n = nodeOf(groupRow);
    return n && groupRow.isValid() && n->src == -1 ? n->key : QVariant();
}

qint64 ClientGridModel::groupCount(const QModelIndex& groupRow) const
{
    const Node* n = nodeOf(groupRow);
    return n && groupRow.isValid() && n->src == -1 ? n->count : 0;
}

QVariantList ClientGridModel::rowValues(const QModelIndex& index) const
{
    QVariantList out;
    const Node* n = nodeOf(index);
    if (!n || !index.isValid() || n->src == -1)
        return out;
    for (int c = 0; c < columnCount(); ++c)
        out << valueAt(n->src, c);
    return out;
}

QVariant ClientGridModel::footerValue(int i) const
{
    return footerValues_.value(i);
}

QVariant ClientGridModel::data(const QModelIndex& index, int role) const
{
    const Node* n = nodeOf(index);
    if (!ds_ || !n || !index.isValid())
        return {};
    if (n->src == -1)
        return groupRowData(index, role);
    const int col = index.column();
    const QString name = ds_->fieldDefs().fieldName(col);
    const QVariant v = valueAt(n->src, col);
    const bool isBool = fieldType(col).id() == QMetaType::Bool;
    switch (role) {
    case Qt::DisplayRole:
        if (isBool)
            return {};
        if (isMasked(col))
            return v.isNull() ? QString() : QString(8, QChar(0x2022));
        return cellText(v, col);
    case Qt::EditRole:
        return v;
    case Qt::CheckStateRole:
        if (isBool)
            return DatasetModel::checkState(v);
        return {};
    case Qt::TextAlignmentRole:
        if (isNumericType(fieldType(col)))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

bool ClientGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const Node* n = nodeOf(index);
    if (!ds_ || !n || !index.isValid() || n->src == -1)
        return false;
    const int col = index.column();
    QVariant v = value;
    if (role == Qt::CheckStateRole && fieldType(col).id() == QMetaType::Bool)
        v = value.toInt() == Qt::Checked;
    else if (role != Qt::EditRole)
        return false;
    // an editor left unchanged does not start an edit (nor turn NULL into "")
    const QVariant cur = valueAt(n->src, col);
    if (cur.isNull() ? (v.isNull() || (v.metaType().id() == QMetaType::QString && v.toString().isEmpty()))
                     : (!v.isNull() && cur == v))
        return true;
    try {
        if (n->src != kInsertRow && (ds_->state() == Dataset::State::Insert || ds_->recNo() != n->src))
            ds_->setRecNo(n->src);  // posts a pending edit first
        if (ds_->state() == Dataset::State::Browse)
            ds_->edit();
        ds_->setValue(ds_->fieldDefs().fieldName(col), v);
    } catch (const Error& e) {
        showError(e.message());
        return false;
    }
    return true;
}

Qt::ItemFlags ClientGridModel::flags(const QModelIndex& index) const
{
    const Node* n = nodeOf(index);
    if (!ds_ || !n || !index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (n->src == -1)
        return f;
    if (ds_->isReadOnly() || columnSet().column(ds_->fieldDefs().fieldName(index.column())).readOnly)
        return f | Qt::ItemNeverHasChildren;
    if (fieldType(index.column()).id() == QMetaType::Bool)
        return f | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
    return f | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

QVariant ClientGridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (ds_ && o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount()) {
        return caption(ds_->fieldDefs().fieldName(section));
    }
    return QAbstractItemModel::headerData(section, o, role);
}

// ---- export ---------------------------------------------------------------

namespace {

class ClientExportSource : public ExportSource {
public:
    QList<ExportColumn> cols;
    std::vector<ExportRow> rows;  // small tables: the grid holds them anyway
    QList<ExportColumn> columns() const override { return cols; }
    qint64 rowCountHint() const override { return qint64(rows.size()); }
    bool forEachRow(const std::function<bool(const ExportRow&)>& cb) override
    {
        for (const ExportRow& r : rows)
            if (!cb(r))
                return false;
        return true;
    }
};

}  // namespace

std::unique_ptr<ExportSource> ClientGridModel::exportSource(const QList<int>& visible, bool expand) const
{
    auto src = std::make_unique<ClientExportSource>();
    if (!ds_)
        return src;
    for (int c : visible) {
        const QString name = ds_->fieldDefs().fieldName(c);
        ExportColumn col;
        col.name = name;
        col.caption = headerData(c, Qt::Horizontal).toString();
        col.kind = cellKindFor(fieldType(c));
        src->cols << col;
    }
    std::function<void(const Node*)> walk = [&](const Node* p) {
        for (const Node* k : p->kids) {
            if (k->src == kInsertRow)
                continue;  // not a record yet
            if (k->src == -1) {
                if (expand) {
                    ExportRow h;
                    h.groupHeading = true;
                    h.level = k->level;
                    h.headingText = groupHeading(createIndex(k->row, 0, k->parent));
                    src->rows.push_back(h);
                }
                walk(k);
                continue;
            }
            ExportRow r;
            for (int c : visible)  // password columns are never written to files for people
                r.values << (isMasked(c) ? QVariant() : valueAt(k->src, c));
            src->rows.push_back(r);
        }
    };
    walk(&root_);
    return src;
}

}  // namespace kwr
