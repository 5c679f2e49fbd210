#pragma once

#include <QString>
#include <QVariant>

class QWidget;

namespace kwr::masterdata {

// A detail row needs the partner it belongs to.
inline const QString kNoPartnerChosen =
    QStringLiteral("Nu este ales niciun partener: randul nou nu poate fi adaugat.");

// Opens one of the partner card's detail windows (work points, bank
// accounts, contacts, delegates, accounts per currency, insolvency notes,
// own bank accounts, FTP users, turnover) on the rows of one partner: modal
// where the card shows it modally, modeless otherwise. A window opened with
// no partner shows nothing and refuses new rows. The registry makes it the
// waiting card's own when the card is modal.
void openPartnerDetail(const QString& className, const QVariant& partener);

// Makes window a window of parent's own (shown over it, usable while
// parent is modal); nothing when either is missing or window is showing.
void showOver(QWidget* window, QWidget* parent);

// Whether className is one of those windows.
bool isPartnerDetail(const QString& className);

}  // namespace kwr::masterdata
