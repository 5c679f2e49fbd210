#include "CursBnr.h"

#include "core/help/HelpLinks.h"
#include "data/Connection.h"
#include "data/Messages.h"
#include "data/Settings.h"
#include "data/net/HttpClient.h"
#include "data/net/RemoteXml.h"

namespace kwr::masterdata {

void declareRateSettings()
{
    Settings::declare({QStringLiteral("masterdata/bnr_host"), QStringLiteral("https://www.bnr.ro"),
                       QStringLiteral("site of the national bank's daily rate files (the older rate import)")});
}

int CursBnr::preluare(const QDate& day)
{
    try {
        return conn_.execAffected(
            QStringLiteral("insert into curs(data_curs, moneda, curs_bnr) (select * from o_curs_bnr() where data_curs = "
                           ":pDataCurs and moneda in (select moneda from moneda))"),
            {{"pDataCurs", day}});
    } catch (const DbError& e) {
        // a unique key of curs refused it: that day's rates are stored already
        if (e.sqlState() == QLatin1String("23505"))
            throw Error(QStringLiteral("Cursurile BNR din %1 sunt deja preluate.").arg(dayText(day)));
        throw;
    }
}

QUrl CursBnr::fileUrl(const QDate& day)
{
    return QUrl(siteUrl(Settings::instance().value(QStringLiteral("masterdata/bnr_host")),
                        QStringLiteral("/files/xml/curs_%1_%2_%3.xml").arg(day.year()).arg(day.month()).arg(day.day())));
}

void CursBnr::preluareDinFisier(const QDate& day, const QDate& serverToday)
{
    const QDate first = day.addDays(-1);
    if (first > serverToday) {
        showMessage(resultMessage(day, 0));
        return;
    }
    QString lastFailure;
    for (QDate d = first; d > day.addDays(-8); d = d.addDays(-1)) {
        HttpRequest request;
        request.url = fileUrl(d);
        QByteArray body;
        try {
            body = HttpClient::send(request).body;
        } catch (const Error& e) {
            lastFailure = e.message();
            continue;  // that day has no file: the day before
        }
        if (const auto fault = remoteXmlFault(body)) {
            lastFailure = QStringLiteral("%1 nu este un document XML (linia %2): %3")
                              .arg(request.url.toString(), QString::number(fault->line), fault->text);
            continue;
        }
        const QString xml = QString::fromUtf8(body);
        showMessage(xml);
        conn_.exec("SELECT * FROM o_preluare_curs_bnr_valabil_in_data(:pfisierxml, :pdatacurs)",
                   {{"pfisierxml", xml}, {"pdatacurs", day}});
        showMessage(QStringLiteral("S-au actualizat cursurile valutare pentru data ") + dayText(day));
        return;
    }
    showError(QStringLiteral("Nu s-a gasit niciun fisier de curs BNR pentru zilele %1 - %2; cursurile nu au fost "
                             "actualizate.\n%3")
                  .arg(dayText(day.addDays(-7)), dayText(first), lastFailure));
}

QString CursBnr::dayText(const QDate& day)
{
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

QString CursBnr::resultMessage(const QDate& day, int inserted)
{
    if (inserted == 0)
        return QStringLiteral("Pentru ") + dayText(day) + QStringLiteral(" nu exista curs valutar BNR.");
    return QStringLiteral("S-au actualizat cursurile valutare pentru data ") + dayText(day);
}

}  // namespace kwr::masterdata
