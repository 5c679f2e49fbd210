#include "ConfigSettings.h"

#include "platform/Settings.h"

namespace kwr::admin {

void declareConfigSettings()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Settings::declare({"help/host", "",
                       "Host of the maker's help site (the configuration window's help link)"});
}

}  // namespace kwr::admin
