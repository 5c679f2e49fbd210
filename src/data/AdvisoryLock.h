#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

namespace kwr {

class Connection;

// A PostgreSQL advisory lock's key: two int4 numbers, or one number the
// server hashes from a name (hashtext), so other programs can name it too.
struct AdvisoryKey {
    static AdvisoryKey pair(int classId, int objectId);
    static AdvisoryKey named(const QString& name);

    QString args;        // the lock functions' arguments, with :parameters
    QVariantMap params;  // their values
};

// A session-level advisory lock held for this object's life: released by
// release() or, on every other path (exceptions included), by the
// destructor. A session that is gone has released it already.
class AdvisoryLock {
public:
    // Waits until the lock is free.
    AdvisoryLock(Connection& c, const AdvisoryKey& key);
    // The lock when it is free now; nothing when another session holds it.
    static std::optional<AdvisoryLock> tryTake(Connection& c, const AdvisoryKey& key);
    // A transaction-level lock: the server releases it at commit or rollback.
    static void lockForTransaction(Connection& c, const AdvisoryKey& key);
    // The same, waiting at most waitMs for another session to let it go;
    // false when it is still held then (the caller's transaction goes on).
    static bool lockForTransaction(Connection& c, const AdvisoryKey& key, int waitMs);

    AdvisoryLock(AdvisoryLock&& other) noexcept;
    AdvisoryLock& operator=(AdvisoryLock&& other) noexcept;
    AdvisoryLock(const AdvisoryLock&) = delete;
    AdvisoryLock& operator=(const AdvisoryLock&) = delete;
    ~AdvisoryLock();

    // Releases it now. Throws DbError when the server refuses.
    void release();

private:
    AdvisoryLock(Connection* c, const AdvisoryKey& key) : c_(c), key_(key) {}

    Connection* c_ = nullptr;
    AdvisoryKey key_;
};

}  // namespace kwr
