#pragma once

#include "data/Dataset.h"

#include <QDate>
#include <QStringList>

namespace kwr::masterdata {

// One search of the orders (" Comanda "): a column from the window's fixed
// list, where the text must sit in it, and whether only open orders count.
struct OrderSearch {
    enum class Where { Inceput, Mijloc, Sfarsit };
    QString column = QStringLiteral("com_int");
    Where where = Where::Inceput;
    QString text;
    bool openOnly = true;  // "Comenzile deschise"
};

// The date the open-order test compares with: vDataIncep, or the zero date
// 1899-12-30 while it is unset (every order with an end date then passes).
QDate openOrdersDate();

// Sets ds's statement and parameters for the search; the column must be one
// of columns. The text stays a LIKE pattern (its "%" and "_" act) but is
// bound, lower-cased, as is the date.
void setOrderSearch(Dataset& ds, const QStringList& columns, const OrderSearch& search);

}  // namespace kwr::masterdata
