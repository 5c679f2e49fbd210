#include "data/InstanceLock.h"

#include <gtest/gtest.h>

using namespace kwr;

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstEnds)
{
    auto first = std::make_unique<InstanceLock>("lock-test");
    ASSERT_TRUE(first->tryAcquire());
    {
        InstanceLock second("lock-test");
        EXPECT_FALSE(second.tryAcquire());
        InstanceLock other("another-name");
        EXPECT_TRUE(other.tryAcquire());
    }
    first.reset();  // the process of the first copy ends
    InstanceLock third("lock-test");
    EXPECT_TRUE(third.tryAcquire());
}
