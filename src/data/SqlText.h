#pragma once

#include <QString>
#include <QStringList>

namespace kwr {

// A statement with :name parameters turned into positional markers.
struct ParsedSql {
    QString text;        // the statement with $1.. (PostgreSQL) or ? (ODBC) markers
    QStringList names;   // parameter name per marker, in order (repeats allowed)
};

enum class Placeholder { Dollar, Question };

// Finds :name parameters outside quotes, quoted identifiers, comments and
// dollar-quoted bodies; "::" casts are left alone.
ParsedSql parseNamedParameters(const QString& sql, Placeholder style);

// How many statements the text holds (semicolons outside quotes and comments
// that have more than white space after them count).
int statementCount(const QString& sql);

// Distinct parameter names in order of first appearance.
QStringList parameterNames(const QString& sql);

// "name" with embedded quotes doubled; schema.table is quoted part by part.
QString quoteIdentifier(const QString& name);
QString quoteQualifiedName(const QString& name);

}  // namespace kwr
