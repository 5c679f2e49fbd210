#include "data/AdvisoryLock.h"
#include "support/DatabaseSuite.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace kwr;

namespace {

class AdvisoryLockTest : public test::DatabaseSuite<AdvisoryLockTest> {
public:
    static constexpr const char* kTag = "advisory";
};

}  // namespace

// Whatever way the holder's scope ends, the next session gets the lock;
// while it is held, nobody else does.
TEST_F(AdvisoryLockTest, HeldForTheScopeAndReleasedOnEveryPath)
{
    auto mine = test::connect(db_->name());
    auto theirs = test::connect(db_->name());
    struct Key {
        const char* what;
        AdvisoryKey key;
    };
    const Key keys[] = {{"pair", AdvisoryKey::pair(7122, 1)}, {"named", AdvisoryKey::named("lucru")}};
    for (const Key& k : keys) {
        SCOPED_TRACE(k.what);
        // by exception
        try {
            AdvisoryLock held(*mine, k.key);
            EXPECT_FALSE(AdvisoryLock::tryTake(*theirs, k.key).has_value());
            throw std::runtime_error("handler failed");
        } catch (const std::runtime_error&) {
        }
        // by release(), then by leaving the scope of a moved lock
        {
            auto taken = AdvisoryLock::tryTake(*theirs, k.key);
            ASSERT_TRUE(taken.has_value());
            EXPECT_FALSE(AdvisoryLock::tryTake(*mine, k.key).has_value());
            taken->release();
            std::optional<AdvisoryLock> moved = AdvisoryLock::tryTake(*mine, k.key);
            ASSERT_TRUE(moved.has_value());
            AdvisoryLock last = std::move(*moved);
            moved.reset();  // the moved-from one releases nothing
            EXPECT_FALSE(AdvisoryLock::tryTake(*theirs, k.key).has_value());
        }
        EXPECT_TRUE(AdvisoryLock::tryTake(*theirs, k.key).has_value());
    }
    // the name is hashed as other programs name the same lock
    const auto named = AdvisoryLock::tryTake(*mine, AdvisoryKey::named("temp_import_articole_excel"));
    ASSERT_TRUE(named.has_value());
    EXPECT_FALSE(theirs->scalar("select pg_try_advisory_lock(hashtext('temp_import_articole_excel'))").toBool());
}

// The transaction-level form ends with the transaction, whatever its end.
TEST_F(AdvisoryLockTest, TransactionLockEndsWithTheTransaction)
{
    auto mine = test::connect(db_->name());
    auto theirs = test::connect(db_->name());
    const AdvisoryKey key = AdvisoryKey::pair(7122, 2);
    for (const bool commit : {true, false}) {
        {
            Transaction tx(*mine);
            AdvisoryLock::lockForTransaction(*mine, key);
            EXPECT_FALSE(AdvisoryLock::tryTake(*theirs, key).has_value());
            if (commit)
                tx.commit();
        }
        EXPECT_TRUE(AdvisoryLock::tryTake(*theirs, key).has_value()) << commit;
    }
}
