#include "AdvisoryLock.h"

#include "Connection.h"
#include "Error.h"

namespace kwr {

AdvisoryKey AdvisoryKey::pair(int classId, int objectId)
{
    return {QStringLiteral(":lock_class, :lock_object"), {{"lock_class", classId}, {"lock_object", objectId}}};
}

AdvisoryKey AdvisoryKey::named(const QString& name)
{
    return {QStringLiteral("hashtext(:lock_name)"), {{"lock_name", name}}};
}

AdvisoryLock::AdvisoryLock(Connection& c, const AdvisoryKey& key) : c_(&c), key_(key)
{
    c.exec("select pg_advisory_lock(" + key.args + ")", key.params);
}

std::optional<AdvisoryLock> AdvisoryLock::tryTake(Connection& c, const AdvisoryKey& key)
{
    if (!c.scalar("select pg_try_advisory_lock(" + key.args + ")", key.params).toBool())
        return std::nullopt;
    return AdvisoryLock(&c, key);
}

void AdvisoryLock::lockForTransaction(Connection& c, const AdvisoryKey& key)
{
    c.exec("select pg_advisory_xact_lock(" + key.args + ")", key.params);
}

void AdvisoryLock::lockForTransaction(Connection& c, const AdvisoryKey& key, int waitMs, const QString& busyText)
{
    // the wait ends with the transaction's own lock_timeout
    c.exec(QStringLiteral("select set_config('lock_timeout', :wait, true)"),
           {{"wait", QString::number(qMax(1, waitMs)) + QStringLiteral("ms")}});
    try {
        lockForTransaction(c, key);
    } catch (const DbError& e) {
        if (e.sqlState() == QLatin1String("55P03"))
            throw Error(busyText);
        throw;
    }
    c.exec(QStringLiteral("select set_config('lock_timeout', '0', true)"));
}

AdvisoryLock::AdvisoryLock(AdvisoryLock&& other) noexcept : c_(other.c_), key_(std::move(other.key_))
{
    other.c_ = nullptr;
}

AdvisoryLock& AdvisoryLock::operator=(AdvisoryLock&& other) noexcept
{
    if (this != &other) {
        try {
            release();
        } catch (...) {
        }
        c_ = other.c_;
        key_ = std::move(other.key_);
        other.c_ = nullptr;
    }
    return *this;
}

AdvisoryLock::~AdvisoryLock()
{
    try {
        release();
    } catch (...) {
        // the session's end releases it
    }
}

void AdvisoryLock::release()
{
    Connection* c = c_;
    c_ = nullptr;
    if (c && c->isConnected())
        c->exec("select pg_advisory_unlock(" + key_.args + ")", key_.params);
}

}  // namespace kwr
