#pragma once

#include "data/Error.h"

#include <QString>
#include <optional>

namespace kwr {

// A fault answered by a remote service: the fault string is the message.
class ERemotableException : public Error {
public:
    explicit ERemotableException(const QString& faultString, const QString& faultCode = {},
                                 const QString& faultActor = {})
        : Error(faultString), faultCode_(faultCode), faultActor_(faultActor) {}
    const QString& faultString() const { return message(); }
    const QString& faultCode() const { return faultCode_; }
    const QString& faultActor() const { return faultActor_; }

private:
    QString faultCode_;
    QString faultActor_;
};

// The report service's fault type (detail element "Exception"), raised by
// the service's faults and by lookups of our own that report a bad reply.
namespace KwrWebReportService {

class Exception : public ERemotableException {
public:
    explicit Exception(const QString& message, const QString& faultCode = {}, const QString& faultActor = {})
        : ERemotableException(message, faultCode, faultActor), message_(message) {}
    std::optional<QString> message_;  // wire name "message"
};

// The same element as a plain data class.
struct Exception2 {
    std::optional<QString> message_;
};

}  // namespace KwrWebReportService

// The accounting-forms service declares its own pair of the same shape.
namespace KwrContabFormulareWebService1 {

class Exception : public ERemotableException {
public:
    explicit Exception(const QString& message, const QString& faultCode = {}, const QString& faultActor = {})
        : ERemotableException(message, faultCode, faultActor), message_(message) {}
    std::optional<QString> message_;
};

struct Exception2 {
    std::optional<QString> message_;
};

}  // namespace KwrContabFormulareWebService1

}  // namespace kwr
