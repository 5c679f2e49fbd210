#include "MasterDataWindows.h"

#include "MasterWindow.h"
#include "Members.h"
#include "core/menu/WindowRegistry.h"
#include "currency/CursBnr.h"
#include "lookups/LookupSettings.h"
#include "orders/OrderTools.h"
#include "partner/TfrmPartener.h"
#include "partner/TfrmPartenerExportDate.h"
#include "partner/TfrmPartenerForma.h"
#include "partner/details/PartnerFlagTools.h"
#include "partner/details/PartnerStatements.h"
#include "data/Settings.h"

namespace kwr::masterdata {

const QList<Definition>& definitions()
{
    static const QList<Definition> all = geographyMembers() + currencyMembers() + financeMembers()
        + companyMembers() + partnerClassMembers() + costObjectMembers() + orderMembers() + partnerDetailMembers();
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
    registerOrderTools();
    r.add(QStringLiteral("TfrmEntitatiPublice"), [] { return new TfrmEntitatiPublice; });
    r.add(QStringLiteral("TfrmCorectareDaNuPersoanaJuridica"), [] { return new TfrmCorectareDaNuPersoanaJuridica; });
    r.add(QStringLiteral("TfrmRestIncPlCrt"), [] { return new TfrmRestIncPlCrt; });
    r.add(QStringLiteral("TfrmFisaClientS"), [] { return new TfrmFisaClientS; });
    r.add(QStringLiteral("TfrmProduseVandute"), [] { return new TfrmProduseVandute; });
}

void declareSettings()
{
    Settings::declare({QStringLiteral("masterdata/iso_codes_host"), QStringLiteral("en.wikipedia.org"),
                       QStringLiteral("site of the article on the ISO country codes (\" Codificare ISO a tarilor \")")});
    declareRateSettings();
    declareLookupSettings();
    declarePartnerDetailSettings();
}

}  // namespace kwr::masterdata
