#pragma once

#include <QDate>
#include <QString>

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

    // The message for the user after preluare(): the update, or that the
    // bank has no rates for that day.
    static QString resultMessage(const QDate& day, int inserted);
    // The date as the messages write it.
    static QString dayText(const QDate& day);

private:
    Connection& conn_;
};

}  // namespace kwr::masterdata
