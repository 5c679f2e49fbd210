#include "MasterDataWindows.h"

#include "MasterWindow.h"
#include "Members.h"
#include "core/menu/WindowRegistry.h"
#include "currency/CursBnr.h"
#include "lookups/LookupSettings.h"
#include "partner/TfrmPartener.h"
#include "partner/TfrmPartenerExportDate.h"
#include "partner/TfrmPartenerForma.h"
#include "platform/Settings.h"

namespace kwr::masterdata {

const QList<Definition>& definitions()
{
    static const QList<Definition> all = geographyMembers() + currencyMembers() + financeMembers()
        + companyMembers() + partnerClassMembers() + costObjectMembers();
    return all;
}

const Definition* definition(const QString& className)
{
    for (const Definition& d : definitions())
        if (d.className == className)
            return &d;
    return nullptr;
}

void registerWindows()
{
    WindowRegistry& r = WindowRegistry::instance();
    for (const Definition& d : definitions())
        r.add(d.className, [&d] { return new MasterWindow(d); });
    r.add(QStringLiteral("TfrmPartener"), [] { return new TfrmPartener; });
    r.add(QStringLiteral("TfrmPartenerExportDate"), [] { return new TfrmPartenerExportDate; });
    r.add(QStringLiteral("TfrmPartenerForma"), [] { return new TfrmPartenerForma; });
}

void declareSettings()
{
    Settings::declare({QStringLiteral("masterdata/iso_codes_host"), QStringLiteral("en.wikipedia.org"),
                       QStringLiteral("site of the article on the ISO country codes (\" Codificare ISO a tarilor \")")});
    declareRateSettings();
    declareLookupSettings();
}

}  // namespace kwr::masterdata
