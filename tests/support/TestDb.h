#pragma once

#include "data/Connection.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace kwr::test {

// The test cluster that scripts/test.sh starts: 127.0.0.1, port in
// KWR_TEST_PGPORT, role kwr, template database kwr_tmpl (db/ applied).
QString host();
int port();
QString password();

// A fresh database cloned from the template; dropped by dropDatabase().
QString createDatabase(const QString& tag);
void dropDatabase(const QString& name);

// A PostgreSQL connection as kwr to the given database.
std::unique_ptr<Connection> connect(const QString& database);

// The first column of a query's rows as text, in the order read.
QStringList firstColumn(Connection& c, const QString& sql);

// Points the console's settings at the test cluster with a private settings
// file and runtime folder (called once by the test main).
void setUpEnvironment();

// A clone of the template that lives for one test suite.
class ScopedDatabase {
public:
    explicit ScopedDatabase(const QString& tag) : name_(createDatabase(tag)) {}
    ~ScopedDatabase() { dropDatabase(name_); }
    const QString& name() const { return name_; }

private:
    QString name_;
};

}  // namespace kwr::test
