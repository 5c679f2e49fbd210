#include "OrderSearch.h"

#include "core/RunTime.h"
#include "data/SqlText.h"

namespace kwr::masterdata {

QDate openOrdersDate()
{
    return vDataIncep.isValid() ? vDataIncep : QDate(1899, 12, 30);
}

void setOrderSearch(Dataset& ds, const QStringList& columns, const OrderSearch& search)
{
    if (!columns.contains(search.column))
        throw Error(QStringLiteral("Comenzile nu se pot cauta dupa \"%1\".").arg(search.column));
    QString pattern;
    switch (search.where) {
    case OrderSearch::Where::Inceput: pattern = search.text + QLatin1Char('%'); break;
    case OrderSearch::Where::Mijloc: pattern = QLatin1Char('%') + search.text + QLatin1Char('%'); break;
    case OrderSearch::Where::Sfarsit: pattern = QLatin1Char('%') + search.text; break;
    }
    QString sql = QStringLiteral("select * from com_int where lower(com_int.%1) ilike :pattern")
                      .arg(quoteIdentifier(search.column));
    if (search.openOnly)
        sql += QStringLiteral(" and ((data_sf is null) or (data_sf >= :data_incep)) ");
    else
        sql += QLatin1Char(' ');
    sql += QStringLiteral("order by com_int");
    ds.setSql(sql);
    ds.setParam(QStringLiteral("pattern"), pattern.toLower());
    if (search.openOnly)
        ds.setParam(QStringLiteral("data_incep"), openOrdersDate());
}

}  // namespace kwr::masterdata
