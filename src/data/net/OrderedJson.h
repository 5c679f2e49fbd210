#pragma once

#include "data/Error.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kwr {

// A JSON value whose object members keep the order they came in, for
// services whose replies are read by position.
struct OrderedJson {
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    QString text;               // a string's value, a number's or a bool's text
    QStringList names;          // an object's member names, in order
    QList<OrderedJson> items;   // an array's elements or an object's member values

    // Throws Error naming the offset of what is not JSON.
    static OrderedJson parse(const QByteArray& json);

    bool isObject() const { return type == Type::Object; }
    bool isArray() const { return type == Type::Array; }
    // The member of that name, or null when there is none.
    const OrderedJson* member(const QString& name) const;
    // The n-th member's value (0-based) of an object; Error when missing.
    const OrderedJson& at(int n) const;

    // Compact JSON text, members in their order; numbers as they came.
    QByteArray toJson() const;

    static OrderedJson string(const QString& s);
    // An object of string members, in the order given.
    static OrderedJson stringObject(const QList<QPair<QString, QString>>& members);
};

}  // namespace kwr
