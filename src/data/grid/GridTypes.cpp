#include "GridTypes.h"
#include "LikeMatcher.h"

#include "data/Error.h"
#include "data/export/ExportSource.h"

#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <algorithm>

namespace kwr {

bool isNumericType(QMetaType t)
{
    const CellKind k = cellKindFor(t);
    return k == CellKind::Integer || k == CellKind::Number;
}

QString FilterCondition::describe(const QString& caption) const
{
    if (!displayText.isEmpty() && op != FilterOp::Like && op != FilterOp::Equal)
        return caption + QLatin1Char(' ') + displayText;
    switch (op) {
    case FilterOp::Like:
        return QStringLiteral("%1 LIKE '%2'").arg(caption, displayText.isEmpty() ? value.toString() : displayText);
    case FilterOp::Equal: {
        QString v = displayText;
        if (v.isEmpty())
            v = value.metaType().id() == QMetaType::Bool ? (value.toBool() ? "True" : "False")
                                                          : value.toString();
        return QStringLiteral("%1 = %2").arg(caption, v);
    }
    case FilterOp::IsNull:
        return caption + QStringLiteral(" is blank");
    case FilterOp::NotNull:
        return caption + QStringLiteral(" is not blank");
    }
    return caption;
}

QString likeToRegex(const QString& pattern)
{
    // by code point, as the server matches: a character outside the BMP is
    // one character, and half of it alone is no valid expression
    QString rx = QStringLiteral("\\A");
    auto literal = [&](qsizetype& i) {
        const qsizetype n = pattern[i].isHighSurrogate() && i + 1 < pattern.size()
                && pattern[i + 1].isLowSurrogate() ? 2 : 1;
        rx += QRegularExpression::escape(pattern.mid(i, n));
        i += n - 1;
    };
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            ++i;
            literal(i);
        } else if (c == QLatin1Char('%')) {
            rx += QStringLiteral("[\\s\\S]*");
        } else if (c == QLatin1Char('_')) {
            rx += QStringLiteral("[\\s\\S]");
        } else {
            literal(i);
        }
    }
    return rx + QStringLiteral("\\z");
}

LikeMatcher::LikeMatcher(const QString& pattern)
{
    // the literal with its escapes resolved, and where the pattern has "%"
    bool leading = false, trailing = false, other = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            if (trailing)
                other = true;
            literal_ += pattern[++i];
        } else if (c == QLatin1Char('%')) {
            if (literal_.isEmpty() && !trailing)
                leading = true;
            else
                trailing = true;
        } else if (c == QLatin1Char('_')) {
            other = true;
        } else {
            if (trailing)
                other = true;  // text after an inner "%"
            literal_ += c;
        }
    }
    if (other) {
        shape_ = Shape::Expression;
        rx_ = QRegularExpression(likeToRegex(pattern), QRegularExpression::CaseInsensitiveOption |
                                                           QRegularExpression::UseUnicodePropertiesOption);
    } else if (leading && (trailing || literal_.isEmpty())) {
        shape_ = Shape::Infix;
    } else {
        shape_ = leading ? Shape::Suffix : trailing ? Shape::Prefix : Shape::Equal;
    }
}

bool LikeMatcher::matches(const QString& text) const
{
    switch (shape_) {
    case Shape::Equal: return text.compare(literal_, Qt::CaseInsensitive) == 0;
    case Shape::Prefix: return text.startsWith(literal_, Qt::CaseInsensitive);
    case Shape::Suffix: return text.endsWith(literal_, Qt::CaseInsensitive);
    case Shape::Infix: return text.contains(literal_, Qt::CaseInsensitive);
    case Shape::Expression: return rx_.match(text).hasMatch();
    }
    return false;
}

bool likeMatch(const QString& text, const QString& pattern)
{
    // small cache: the same pattern is tried against every row
    static thread_local QHash<QString, LikeMatcher> cache;
    auto it = cache.find(pattern);
    if (it == cache.end()) {
        if (cache.size() > 64)
            cache.clear();
        it = cache.insert(pattern, LikeMatcher(pattern));
    }
    return it->matches(text);
}

QString summaryKindName(SummaryKind k)
{
    switch (k) {
    case SummaryKind::Sum: return QStringLiteral("sum");
    case SummaryKind::Count: return QStringLiteral("count");
    case SummaryKind::Min: return QStringLiteral("min");
    case SummaryKind::Max: return QStringLiteral("max");
    case SummaryKind::Avg: return QStringLiteral("avg");
    }
    return {};
}

SummaryKind summaryKindFromName(const QString& n)
{
    for (SummaryKind k : {SummaryKind::Sum, SummaryKind::Count, SummaryKind::Min, SummaryKind::Max,
                          SummaryKind::Avg})
        if (summaryKindName(k) == n)
            return k;
    return SummaryKind::Count;
}

// ---- binary layout ---------------------------------------------------------

static const char kMagic[] = "KWRGRIDLAYOUT";
static const qint32 kVersion = 1;

QByteArray GridLayout::toBytes() const
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_4);
    s.writeRawData(kMagic, sizeof(kMagic) - 1);
    s << kVersion;
    s << qint32(columns.size());
    for (const Column& c : columns)
        s << c.field << qint32(c.width) << c.visible;
    s << qint32(sort.size());
    for (const SortKey& k : sort)
        s << k.field << qint32(k.order);
    s << grouping;
    s << qint32(filter.size());
    for (const FilterCondition& f : filter)
        s << f.field << qint32(f.op) << f.value << f.displayText << f.tag;
    for (const QList<SummaryItem>* list : {&footer, &groupSummaries}) {
        s << qint32(list->size());
        for (const SummaryItem& i : *list)
            s << i.field << summaryKindName(i.kind) << i.format;
    }
    return out;
}

bool GridLayout::looksLikeBinary(const QByteArray& bytes)
{
    return bytes.startsWith(QByteArray(kMagic));
}

GridLayout GridLayout::fromBytes(const QByteArray& bytes)
{
    if (!looksLikeBinary(bytes))
        throw Error(QStringLiteral("Style invalid!"));
    QDataStream s(bytes);
    s.setVersion(QDataStream::Qt_6_4);
    s.skipRawData(sizeof(kMagic) - 1);
    qint32 version = 0, n = 0;
    s >> version;
    if (version != kVersion)
        throw Error(QStringLiteral("Style invalid!"));
    GridLayout l;
    auto count = [&] {
        s >> n;
        if (s.status() != QDataStream::Ok || n < 0 || n > 100000)
            throw Error(QStringLiteral("Style invalid!"));
        return n;
    };
    for (int i = count(); i > 0; --i) {
        Column c;
        qint32 w;
        s >> c.field >> w >> c.visible;
        c.width = w;
        l.columns << c;
    }
    for (int i = count(); i > 0; --i) {
        SortKey k;
        qint32 o;
        s >> k.field >> o;
        k.order = o == Qt::DescendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        l.sort << k;
    }
    s >> l.grouping;
    for (int i = count(); i > 0; --i) {
        FilterCondition f;
        qint32 op;
        s >> f.field >> op >> f.value >> f.displayText >> f.tag;
        if (op < 0 || op > int(FilterOp::NotNull))
            throw Error(QStringLiteral("Style invalid!"));
        f.op = FilterOp(op);
        l.filter << f;
    }
    for (QList<SummaryItem>* list : {&l.footer, &l.groupSummaries}) {
        for (int i = count(); i > 0; --i) {
            SummaryItem it;
            QString kind;
            s >> it.field >> kind >> it.format;
            it.kind = summaryKindFromName(kind);
            *list << it;
        }
    }
    if (s.status() != QDataStream::Ok)
        throw Error(QStringLiteral("Style invalid!"));
    return l;
}

// ---- older INI layout text -------------------------------------------------

GridLayout GridLayout::fromIniText(const QString& text, const QStringList& fields)
{
    struct Item {
        QString field;
        int index = 1 << 20;
        int width = 0;
        bool visible = true;
        int sortIndex = -1;
        Qt::SortOrder order = Qt::AscendingOrder;
        bool sorted = false;
        int groupIndex = -1;
        int seq = 0;
    };
    QList<Item> items;
    Item* cur = nullptr;
    // the longest field name that ends the item name wins (cxGrid1DBTableView1data_doc)
    auto fieldOf = [&](const QString& itemName) -> QString {
        QString best;
        for (const QString& f : fields)
            if (itemName.endsWith(f, Qt::CaseInsensitive) && f.size() > best.size())
                best = f;
        return best;
    };
    const QStringList lines = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            cur = nullptr;
            QString name = line.mid(1, line.size() - 2);
            name = name.section(QLatin1Char(':'), 0, 0).trimmed();  // "view/item: TClass"
            if (!name.contains(QLatin1Char('/')))
                continue;  // the view's own section: nothing maps
            const QString itemName = name.section(QLatin1Char('/'), -1);
            const QString f = fieldOf(itemName);
            if (f.isEmpty())
                continue;
            Item it;
            it.field = f;
            it.seq = int(items.size());
            items << it;
            cur = &items.last();
            continue;
        }
        if (!cur)
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        const QString val = line.mid(eq + 1).trimmed();
        bool ok = false;
        if (key == QLatin1String("index")) {
            const int v = val.toInt(&ok);
            if (ok)
                cur->index = v;
        } else if (key == QLatin1String("width")) {
            const int v = val.toInt(&ok);
            if (ok && v >= 0)
                cur->width = v;
        } else if (key == QLatin1String("visible")) {
            cur->visible = val.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0 &&
                           val != QLatin1String("0");
        } else if (key == QLatin1String("sortorder")) {
            if (val.compare(QLatin1String("soAscending"), Qt::CaseInsensitive) == 0) {
                cur->sorted = true;
                cur->order = Qt::AscendingOrder;
            } else if (val.compare(QLatin1String("soDescending"), Qt::CaseInsensitive) == 0) {
                cur->sorted = true;
                cur->order = Qt::DescendingOrder;
            }
        } else if (key == QLatin1String("sortindex")) {
            const int v = val.toInt(&ok);
            if (ok)
                cur->sortIndex = v;
        } else if (key == QLatin1String("groupindex")) {
            const int v = val.toInt(&ok);
            if (ok)
                cur->groupIndex = v;
        }
    }
    GridLayout l;
    l.hasFilter = false;
    l.hasSummaries = false;
    QList<Item> byIndex = items;
    std::stable_sort(byIndex.begin(), byIndex.end(),
                     [](const Item& a, const Item& b) { return a.index < b.index; });
    for (const Item& it : byIndex)
        l.columns << Column{it.field, it.width, it.visible};
    QList<Item> sorted;
    for (const Item& it : items)
        if (it.sorted)
            sorted << it;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Item& a, const Item& b) {
        return (a.sortIndex < 0 ? 1 << 20 : a.sortIndex) < (b.sortIndex < 0 ? 1 << 20 : b.sortIndex);
    });
    for (const Item& it : sorted)
        l.sort << SortKey{it.field, it.order};
    QList<Item> grouped;
    for (const Item& it : items)
        if (it.groupIndex >= 0)
            grouped << it;
    std::stable_sort(grouped.begin(), grouped.end(),
                     [](const Item& a, const Item& b) { return a.groupIndex < b.groupIndex; });
    for (const Item& it : grouped)
        l.grouping << it.field;
    return l;
}

}  // namespace kwr
