#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "data/Odbc.h"

namespace kwr {

// The five values of the command line (or their defaults).
struct StartupValues {
    QString server;
    QString database;
    QString emitent;
    QString password;
    QString port;
    bool fromCommandLine = false;
};

// Exactly five values are taken unchanged; any other count gives all five defaults.
StartupValues startupValues(const QStringList& args, const QString& defaultServer);

// conKWR's ADO-style connection string, built from its eleven pieces.
QString conKwrConnectionString(const StartupValues& v, const QString& dbPassword);
// The ODBC string inside Extended Properties="...": what unixODBC is given.
QString odbcPartOf(const QString& adoString);
// The report server: jas_ip for a server on a private network (by its
// leading characters), jas_ip_ext otherwise.
bool isPrivateNetworkServer(const QString& server);
QString chooseReportHost(const QString& server, const QString& jasIp, const QString& jasIpExt);

// The port text as a number; a text that is not one is an error.
int parsePort(const QString& text);

// Start-up after the single-instance check: fills the run-time values,
// creates the data module, connects, loads the user and the own company,
// checks the user, writes the log-in. Throws Error with a readable text.
// `whileConnecting` runs on the calling thread while both sessions open (work
// that needs no database, e.g. loading fonts for the first window).
void runStartup(const QStringList& args, const std::function<void()>& whileConnecting = {});

}  // namespace kwr
