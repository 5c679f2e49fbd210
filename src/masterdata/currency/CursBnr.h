#pragma once

#include <QDate>
#include <QString>
#include <QUrl>

namespace kwr {
class Connection;
}

namespace kwr::masterdata {

// Declares the settings of the rate imports (with their defaults).
void declareRateSettings();

// The national bank's exchange rates of one day into the rate table `curs`.
class CursBnr {
public:
    explicit CursBnr(Connection& connection) : conn_(connection) {}

    // Inserts the rates that the server holds for the day (o_curs_bnr()) of
    // the currencies in `moneda`, inactive ones included; returns the rows
    // inserted. A refusal (rates of that day already there) throws the
    // server's text.
    int preluare(const QDate& day);

    // The older import, which fetches the bank's daily file itself: the
    // first file found among the days before `day` (day-1 back to day-7) is
    // shown, then stored as valid on `day` by the server; the user is told
    // the outcome, also when no file was found. A day after the server's
    // today has no rates. The server's refusal is thrown.
    void preluareDinFisier(const QDate& day, const QDate& serverToday);
    // The address of the bank's daily file of a day (numbers without leading zeros).
    static QUrl fileUrl(const QDate& day);

    // The message for the user after preluare(): the update, or that the
    // bank has no rates for that day.
    static QString resultMessage(const QDate& day, int inserted);
    // The date as the messages write it.
    static QString dayText(const QDate& day);

private:
    Connection& conn_;
};

}  // namespace kwr::masterdata
