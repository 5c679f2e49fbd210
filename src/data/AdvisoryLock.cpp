#include "AdvisoryLock.h"

#include "Connection.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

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

bool AdvisoryLock::lockForTransaction(Connection& c, const AdvisoryKey& key, int waitMs)
{
    // polled, so no lock_timeout is left on the caller's transaction
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (c.scalar("select pg_try_advisory_xact_lock(" + key.args + ")", key.params).toBool())
            return true;
        if (waited.elapsed() >= waitMs)
            return false;
        QThread::msleep(std::min<qint64>(100, std::max<qint64>(1, waitMs - waited.elapsed())));
    }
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
