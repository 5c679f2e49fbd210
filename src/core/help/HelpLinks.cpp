#include "HelpLinks.h"

#include "data/Messages.h"
#include "platform/Seams.h"
#include "data/Settings.h"

namespace kwr {

QString siteUrl(const QString& host, const QString& path)
{
    QString site = host.trimmed();
    if (site.isEmpty())
        return {};
    while (site.endsWith('/'))
        site.chop(1);
    if (!site.contains(QLatin1String("://")))
        site.prepend(QLatin1String("https://"));
    return site + (path.startsWith('/') ? path : QLatin1Char('/') + path);
}

QString helpUrl(const QString& file)
{
    return siteUrl(Settings::instance().value("help/host"), QLatin1String("/help_kwr/") + file);
}

bool openLink(const QString& url)
{
    // the desktop's codes: above 32 is success
    if (opener().open(url) > 32)
        return true;
    showError(QStringLiteral("Adresa %1 nu a putut fi deschisa.").arg(url));
    return false;
}

void openHelp(const QString& file)
{
    const QString url = helpUrl(file);
    if (url.isEmpty()) {
        showMessage(QStringLiteral("Adresa site-ului de ajutor nu este setata (help/host)."));
        return;
    }
    openLink(url);
}

}  // namespace kwr
