#include "HelpLinks.h"

#include "platform/Seams.h"
#include "platform/Settings.h"

namespace kwr::admin {

void declareImportSettings()
{
    Settings::declare({"help/site", "http://www.kwr.ro",
                       "Address of the suite maker's web site whose help_kwr folder holds the help "
                       "pages and sample workbooks"});
}

QString helpUrl(const QString& file)
{
    declareImportSettings();
    QString site = Settings::instance().value("help/site").trimmed();
    while (site.endsWith('/'))
        site.chop(1);
    if (!site.contains(QLatin1String("://")))
        site.prepend(QLatin1String("http://"));
    return site + QLatin1String("/help_kwr/") + file;
}

void openHelp(const QString& file)
{
    opener().open(helpUrl(file));
}

}  // namespace kwr::admin
