#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <time.h>

namespace kwr::test {

// The machine's time zone (TZ) for one scope; sessions connected inside it
// run in that zone.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) : old_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope()
    {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    QByteArray old_;
    bool had_;
};

}  // namespace kwr::test
