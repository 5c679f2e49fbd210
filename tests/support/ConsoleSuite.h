#pragma once

#include "DatabaseSuite.h"

#include "core/RunTime.h"
#include "core/Startup.h"
#include "core/TdmKWR.h"
#include "data/Messages.h"
#include "platform/Seams.h"

#include <gtest/gtest.h>

namespace kwr::test {

// A suite whose console is started as KWR on a clone of its own (one per
// suite): `check` is a second session on it, `sink` records the messages.
// Suite names its clone with `static constexpr const char* kTag`.
template <class Suite>
class ConsoleSuite : public DatabaseSuite<Suite> {
protected:
    using DatabaseSuite<Suite>::db_;

    static void SetUpTestSuite()
    {
        DatabaseSuite<Suite>::SetUpTestSuite();
        runStartup({host(), db_->name(), "KWR", "kqz", QString::number(port())});
    }
    static void TearDownTestSuite()
    {
        delete dmKWR;
        DatabaseSuite<Suite>::TearDownTestSuite();
    }
    void SetUp() override
    {
        setMessageSink(&sink);
        check = connect(db_->name());
    }
    void TearDown() override
    {
        setMessageSink(nullptr);
        setOpener(nullptr);
    }

    RecordingSink sink;
    std::unique_ptr<Connection> check;
};

}  // namespace kwr::test
