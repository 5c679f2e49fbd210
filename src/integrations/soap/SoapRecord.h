#pragma once

#include "data/net/SoapNode.h"

#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>

// Records of document/literal services described once: a record type T
// gets a specialisation of SoapRecord<T> holding its XML type name and the
// table of its elements in wire order, and writeRecord / readRecord walk
// that table both ways.
//
//     template <> struct SoapRecord<ParcelCode> {
//         static constexpr const char* type = "ParcelCode";
//         static constexpr auto elements = std::tuple{
//             asText("Code", &ParcelCode::Code), asInteger("Type", &ParcelCode::Type)};
//     };
//
// An element held in std::optional or std::shared_ptr is optional: written
// only when set, unset when the reply lacks it. A nil element counts as
// absent.
namespace kwr::integrations {

template <class T>
struct SoapRecord;

enum class ElementKind {
    Text,
    Integer,   // absent: 0
    Decimal,   // "." decimals; absent: 0
    Boolean,   // "true" or "1"; absent: false
    DateTime,  // ISO 8601; an unset one is written as .NET's empty value
    Record,    // a record of its own table
    Repeated,  // a list as the element repeated, no wrapper; nil items left out
    Wrapped,   // a list inside one element of type "ArrayOf" + the items' type, each named by it
};

template <ElementKind K, class C, class M>
struct SoapElement {
    static constexpr ElementKind kind = K;
    const char* name;
    M C::*member;
};

template <class C, class M>
constexpr SoapElement<ElementKind::Text, C, M> asText(const char* name, M C::*m) { return {name, m}; }
template <class C, class M>
constexpr SoapElement<ElementKind::Integer, C, M> asInteger(const char* name, M C::*m) { return {name, m}; }
template <class C, class M>
constexpr SoapElement<ElementKind::Decimal, C, M> asDecimal(const char* name, M C::*m) { return {name, m}; }
template <class C, class M>
constexpr SoapElement<ElementKind::Boolean, C, M> asBoolean(const char* name, M C::*m) { return {name, m}; }
template <class C, class M>
constexpr SoapElement<ElementKind::DateTime, C, M> asDateTime(const char* name, M C::*m) { return {name, m}; }
template <class C, class M>
constexpr SoapElement<ElementKind::Record, C, M> asRecord(const char* name, M C::*m) { return {name, m}; }
template <class C, class M>
constexpr SoapElement<ElementKind::Repeated, C, M> asRepeated(const char* name, M C::*m) { return {name, m}; }
template <class C, class M>
constexpr SoapElement<ElementKind::Wrapped, C, M> asWrapped(const char* name, M C::*m) { return {name, m}; }

namespace soaprecord {

template <class M>
struct Held {  // a plain member: always written
    using type = M;
    static constexpr bool optional = false;
};
template <class V>
struct Held<std::optional<V>> {
    using type = V;
    static constexpr bool optional = true;
};
template <class V>
struct Held<std::shared_ptr<V>> {
    using type = V;
    static constexpr bool optional = true;
};

inline const SoapNode* present(const SoapNode& n, const char* name)
{
    const SoapNode* c = n.child(QLatin1String(name));
    return c && !c->nil ? c : nullptr;
}

template <class T>
QString typeName()
{
    return SoapRecord<T>::type ? QString::fromLatin1(SoapRecord<T>::type) : QString();
}

template <class T, ElementKind K, class C, class M>
void write(SoapNode& n, const T& t, const SoapElement<K, C, M>& e);
template <class T, ElementKind K, class C, class M>
void read(T& t, const SoapNode& n, const SoapElement<K, C, M>& e);

}  // namespace soaprecord

template <class T>
SoapNode writeRecord(const T& t, const QString& name)
{
    SoapNode n = SoapNode::complex(name, soaprecord::typeName<T>());
    std::apply([&](const auto&... e) { (soaprecord::write(n, t, e), ...); }, SoapRecord<T>::elements);
    return n;
}

template <class T>
void readRecord(T& t, const SoapNode& n)
{
    std::apply([&](const auto&... e) { (soaprecord::read(t, n, e), ...); }, SoapRecord<T>::elements);
}

namespace soaprecord {

template <ElementKind K, class V>
SoapNode leaf(const QString& name, const V& v)
{
    if constexpr (K == ElementKind::Text)
        return SoapNode::string(name, v);
    else if constexpr (K == ElementKind::Integer)
        return SoapNode::integer(name, v);
    else if constexpr (K == ElementKind::Decimal)
        return SoapNode::number(name, v);
    else if constexpr (K == ElementKind::Boolean)
        return SoapNode::boolean(name, v);
    else if constexpr (K == ElementKind::DateTime)
        return v.isValid() ? SoapNode::dateTime(name, v) : SoapNode::string(name, QStringLiteral("0001-01-01T00:00:00"));
    else
        return writeRecord(v, name);
}

template <ElementKind K, class V>
V parse(const SoapNode& c)
{
    if constexpr (K == ElementKind::Text)
        return c.text;
    else if constexpr (K == ElementKind::Integer)
        return V(c.text.trimmed().toLongLong());
    else if constexpr (K == ElementKind::Decimal)
        return c.text.trimmed().toDouble();
    else if constexpr (K == ElementKind::Boolean)
        return c.toBool();
    else if constexpr (K == ElementKind::DateTime)
        return QDateTime::fromString(c.text.trimmed(), Qt::ISODateWithMs);
    else {
        V r;
        readRecord(r, c);
        return r;
    }
}

// A list's item: text, or a record.
template <class I>
SoapNode item(const QString& name, const I& v)
{
    if constexpr (std::is_same_v<I, QString>)
        return SoapNode::string(name, v);
    else
        return writeRecord(v, name);
}

template <class I>
I readItem(const SoapNode& c)
{
    if constexpr (std::is_same_v<I, QString>)
        return c.text;
    else
        return parse<ElementKind::Record, I>(c);
}

template <class T, ElementKind K, class C, class M>
void write(SoapNode& n, const T& t, const SoapElement<K, C, M>& e)
{
    const M& v = t.*e.member;
    const QString name = QString::fromLatin1(e.name);
    if constexpr (K == ElementKind::Repeated || K == ElementKind::Wrapped) {
        if (!v)
            return;
        using I = typename Held<M>::type::value_type;
        if constexpr (K == ElementKind::Repeated) {
            for (const I& i : *v)
                n.children.push_back(item(name, i));
        } else {
            const QString itemName = typeName<I>();
            std::vector<SoapNode> items;
            for (const I& i : *v)
                items.push_back(item(itemName, i));
            n.children.push_back(SoapNode::complex(name, QStringLiteral("ArrayOf") + itemName, std::move(items)));
        }
    } else if constexpr (Held<M>::optional) {
        if (v)
            n.children.push_back(leaf<K>(name, *v));
    } else {
        n.children.push_back(leaf<K>(name, v));
    }
}

template <class T, ElementKind K, class C, class M>
void read(T& t, const SoapNode& n, const SoapElement<K, C, M>& e)
{
    M& v = t.*e.member;
    if constexpr (K == ElementKind::Repeated) {
        using I = typename Held<M>::type::value_type;
        const QString name = QString::fromLatin1(e.name);
        v.reset();
        for (const SoapNode& c : n.children) {
            if (c.name != name)
                continue;
            if (!v)
                v.emplace();
            if (!c.nil)
                v->push_back(readItem<I>(c));
        }
    } else if constexpr (K == ElementKind::Wrapped) {
        using I = typename Held<M>::type::value_type;
        v.reset();
        if (const SoapNode* c = present(n, e.name)) {
            v.emplace();
            for (const SoapNode& i : c->children)
                v->push_back(readItem<I>(i));
        }
    } else {
        using V = typename Held<M>::type;
        const SoapNode* c = present(n, e.name);
        if constexpr (std::is_same_v<M, std::shared_ptr<V>>)
            v = c ? std::make_shared<V>(parse<K, V>(*c)) : nullptr;
        else if constexpr (Held<M>::optional)
            v = c ? std::optional<V>(parse<K, V>(*c)) : std::nullopt;
        else
            v = c ? parse<K, V>(*c) : V();
    }
}

}  // namespace soaprecord

}  // namespace kwr::integrations
