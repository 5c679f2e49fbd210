#pragma once

#include <QString>
#include <stdexcept>

namespace kwr {

// Every failure we report to the user carries a readable text.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// A database failure: the server's (or driver's) own text and its SQLSTATE.
class DbError : public Error {
public:
    DbError(const QString& message, const QString& sqlState = {})
        : Error(message), sqlState_(sqlState) {}
    const QString& sqlState() const { return sqlState_; }

private:
    QString sqlState_;
};

}  // namespace kwr
