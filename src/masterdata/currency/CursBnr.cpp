#include "CursBnr.h"

#include "platform/Connection.h"
#include "platform/Settings.h"

namespace kwr::masterdata {

void declareRateSettings()
{
    Settings::declare({QStringLiteral("masterdata/bnr_host"), QStringLiteral("https://www.bnr.ro"),
                       QStringLiteral("site of the national bank's daily rate files (the older rate import)")});
}

int CursBnr::preluare(const QDate& day)
{
    return conn_.execAffected(
        "insert into curs(data_curs, moneda, curs_bnr) (select * from o_curs_bnr() where data_curs = :pDataCurs "
        "and moneda in (select moneda from moneda))",
        {{"pDataCurs", day}});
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
