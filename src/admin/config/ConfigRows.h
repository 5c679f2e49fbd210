#pragma once

#include "data/Dataset.h"

#include <QObject>

namespace kwr::admin {

// A configuration window may close only while its row is not being
// edited; otherwise it says so and stays.
bool mayCloseConfig(const Dataset* ds);

// The general configuration row; only the "Vantor Gate" switch is edited.
class ConfigKwr : public QObject {
    Q_OBJECT
public:
    explicit ConfigKwr(QObject* parent = nullptr);

    Dataset* dsConfigKwr;

    void open();
    void close();
    // The switch as stored: on, and not in the middle of an edit.
    bool vantorOn() const;
};

// The password and log-in lockout policy row of "Vantor Gate".
class ConfigVantor : public QObject {
    Q_OBJECT
public:
    explicit ConfigVantor(QObject* parent = nullptr);

    Dataset* dsConfigVantor;

    void open();
    void close();
};

// The company schemas of the management database (read-only).
class SchemaNames : public QObject {
    Q_OBJECT
public:
    explicit SchemaNames(QObject* parent = nullptr);

    Dataset* dsFirme;

    void open();
};

}  // namespace kwr::admin
