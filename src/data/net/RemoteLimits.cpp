#include "RemoteLimits.h"

#include "data/Settings.h"

namespace kwr {

qint64 remoteReplyLimit()
{
    const int mib = Settings::instance().number(QStringLiteral("network/reply_limit_mib"));
    return qint64(mib > 0 ? mib : 64) * 1024 * 1024;
}

}  // namespace kwr
