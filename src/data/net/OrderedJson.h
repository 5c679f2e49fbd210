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

// A service's JSON reply read by paths such as "results[0].awb": a member
// missing, or of another type than the one read, is an Error naming the
// service and the member. Nothing is turned into text that is not text.
class JsonReply {
public:
    JsonReply(const OrderedJson& root, const QString& service) : root_(root), service_(service) {}

    // The value at `path`; null when it is missing or null. A value on the
    // way that is not the object or array the path goes through is an error.
    const OrderedJson* find(const QString& path) const;
    // Present and not null.
    const OrderedJson& value(const QString& path) const;
    const OrderedJson& object(const QString& path) const;
    const OrderedJson& array(const QString& path) const;
    // A non-blank string or a number, as its text.
    QString text(const QString& path) const;
    // A non-blank string.
    QString string(const QString& path) const;
    // Missing or null: empty; else a string or a number.
    QString optionalText(const QString& path) const;

    // The same checks of a value at hand, named by `path`.
    const OrderedJson& object(const OrderedJson& v, const QString& path) const;
    QString text(const OrderedJson& v, const QString& path) const;
    QString string(const OrderedJson& v, const QString& path) const;

private:
    [[noreturn]] void missing(const QString& path) const;
    [[noreturn]] void wrongType(const OrderedJson& v, const QString& path, const QString& expected) const;

    const OrderedJson& root_;
    QString service_;
};

}  // namespace kwr
