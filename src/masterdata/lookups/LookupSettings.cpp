#include "LookupSettings.h"

#include "data/Error.h"
#include "data/Settings.h"

namespace kwr::masterdata {

void declareLookupSettings()
{
    const auto d = [](const char* key, const char* value, const char* help) {
        Settings::declare({QString::fromLatin1(key), QString::fromLatin1(value), QString::fromLatin1(help)});
    };
    d("lookups/timeout_s", "60", "Time-out of each company or postal-code lookup call (seconds)");
    d("lookups/lock_wait_s", "10",
      "How long a lookup waits for another console to finish with a shared work table (seconds)");
    d("anaf/vat_url", "https://webservicesp.anaf.ro/PlatitorTvaRest/api/v8/ws/tva",
      "Address of the tax authority's VAT-payer service (one code per call)");
    d("anaf/ws_base", "https://webservicesp.anaf.ro",
      "Host of the tax authority's web services (the VAT-payer list lookup)");
    d("mfin/base", "http://www.mfinante.gov.ro",
      "Site of the Ministry of Finance's company pages (lookup and the card's \"mFinante\" link)");
    d("companydata/base", "",
      "Site of the company-data and postal-code service; empty: those lookups are not available");
    d("links/anaf_host", "www.anaf.ro", "Site of the tax authority's public registers (partner card links)");
    d("links/onrc_host", "portal.onrc.ro", "Site of the trade registry's online portal (partner card link)");
    d("links/anaf_extranet_host", "extranet.anaf.mfinante.gov.ro",
      "Site of the tax authority's extranet (list of public entities)");
    d("links/onrc_visitor_account", "",
      "The trade registry portal's public visitor account, shown in the partner card's hints; empty: none");
    d("onrc/namespace", "http://ws.recom.onrc.ro/",
      "Target namespace of the trade registry's company-data service (RECOM)");
    d("onrc/kwr_namespace", "urn:u_frmonrc-WsKWR_ONRC", "Namespace of the company-information service WsKWR_ONRC");
}

int lookupTimeoutMs()
{
    const int s = Settings::instance().number(QStringLiteral("lookups/timeout_s"));
    return (s > 0 ? s : 60) * 1000;
}

QUrl lookupBase(const QString& key, const QString& what)
{
    const QString text = Settings::instance().value(key).trimmed();
    if (text.isEmpty())
        throw Error(QStringLiteral("Adresa %1 nu este setata (%2).").arg(what, key));
    QUrl url(text.contains(QLatin1String("://")) ? text : QStringLiteral("https://") + text);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw Error(QStringLiteral("Adresa %1 (%2) nu este valida: \"%3\".").arg(what, key, text));
    return url;
}

}  // namespace kwr::masterdata
