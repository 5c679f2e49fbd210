#include "Startup.h"

#include "RunTime.h"
#include "TdmKWR.h"
#include "menu/MenuTree.h"
#include "data/Error.h"
#include "data/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>

namespace kwr {

StartupValues startupValues(const QStringList& args, const QString& defaultServer)
{
    StartupValues v;
    if (args.size() == 5) {
        v.server = args[0];
        v.database = args[1];
        v.emitent = args[2];
        v.password = args[3];
        v.port = args[4];
        v.fromCommandLine = true;
    } else {
        v.server = defaultServer;
        v.database = "kwr1";
        v.emitent = "KWR";
        v.password = "kqz";
        v.port = "5432";
    }
    return v;
}

QString conKwrConnectionString(const StartupValues& v, const QString& dbPassword)
{
    QString s;
    s += QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=")
        + '"' + QStringLiteral("DRIVER=PostgreSQL Unicode;DATABASE=");
    s += v.database;
    s += QStringLiteral(";SERVER=");
    s += v.server;
    s += QStringLiteral(";PORT=");
    s += v.port;
    s += QStringLiteral(";");
    s += QStringLiteral("UID=kwr;password=") + odbcValue(dbPassword)
        + QStringLiteral(";SSLmode=") + Settings::instance().value("database/sslmode")
        + QStringLiteral(";ReadOnly=0;Protocol=7.4-1;FakeOidIndex=0;ShowOidColumn=0;"
                         "RowVersioning=0;ShowSystemTables=0;ConnSettings=;");
    s += QStringLiteral("Fetch=100;Socket=4096;UnknownSizes=1;MaxVarcharSize=255;"
                        "MaxLongVarcharSize=254;Debug=0;CommLog=0;Optimizer=1;");
    s += QStringLiteral("Ksqo=1;UseDeclareFetch=0;TextAsLongVarchar=1;UnknownsAsLongVarchar=0;"
                        "BoolsAsChar=0;Parse=0;CancelAsFreeStmt=0;ExtraSysTablePrefixes=dd_;"
                        "LFConversion=1;");
    s += QStringLiteral("UpdatableCursors=1;DisallowPremature=0;TrueIsMinus1=0;BI=0;"
                        "ByteaAsLongVarBinary=0;UseServerSidePrepare=0;LowerCaseIdentifier=0;XaOpt=1")
        + '"';
    return s;
}

QString odbcPartOf(const QString& ado)
{
    const QString marker = QStringLiteral("Extended Properties=\"");
    const int start = ado.indexOf(marker);
    if (start < 0)
        return ado;
    const int from = start + int(marker.size());
    const int end = ado.lastIndexOf('"');
    return end > from ? ado.mid(from, end - from) : ado.mid(from);
}

bool isPrivateNetworkServer(const QString& server)
{
    static const QStringList prefixes = [] {
        QStringList p{"10."};
        for (int i = 16; i <= 31; ++i)
            p << QStringLiteral("172.%1.").arg(i);
        p << "192.168.";
        return p;
    }();
    for (const QString& p : prefixes)
        if (server.startsWith(p, Qt::CaseSensitive))
            return true;
    return false;
}

QString chooseReportHost(const QString& server, const QString& jasIp, const QString& jasIpExt)
{
    return isPrivateNetworkServer(server) ? jasIp : jasIpExt;
}

int parsePort(const QString& text)
{
    bool ok = !text.isEmpty();
    for (QChar c : text)
        ok = ok && c >= '0' && c <= '9';
    const int port = ok ? text.toInt(&ok) : 0;
    if (!ok || port <= 0 || port > 65535)
        throw Error(QStringLiteral("'%1' nu este un numar de port valid.").arg(text));
    return port;
}

void runStartup(const QStringList& args, const std::function<void()>& whileConnecting)
{
    Settings& settings = Settings::instance();
    const StartupValues v = startupValues(args, settings.value("startup/default_server"));
    vServer = v.server;
    vDatabase = v.database;
    vEmitent = v.emitent;
    vPassword = v.password;
    vPort = v.port;

    delete dmKWR;
    dmKWR = new TdmKWR(QCoreApplication::instance());

    const QString dbPassword = settings.value("database/password");
    dmKWR->conKWRConnectionString = conKwrConnectionString(v, dbPassword);
    dmKWR->conKWR->setOdbcString(odbcPartOf(dmKWR->conKWRConnectionString));
    dmKWR->conKWR->setPassword(dbPassword);

    Connection* pg = dmKWR->pgConn;
    pg->setHost(vServer);
    pg->setPort(parsePort(vPort));
    pg->setUser("kwr");
    pg->setPassword(dbPassword);
    pg->setDatabase(vDatabase);
    // The main session connects while the ODBC one does and the user's rows
    // are read, and reads the menu rows ahead for the main window; it is
    // first used from here for the log-in row, as before. A failed read
    // ahead is simply read again (and reported) by the window.
    TdmKWR* dm = dmKWR;
    const QString emitent = vEmitent;
    std::future<void> pgReady = pg->connectInBackground(
        [dm, emitent](Connection& c) { dm->prefetchedMenu = MenuTree::fetchMenu(c, emitent); });

    // conKWR too opens in a worker; this thread meanwhile does what needs no database
    std::future<void> odbcReady = dmKWR->conKWR->connectInBackground();
    if (whileConnecting)
        whileConnecting();
    odbcReady.get();
    dmKWR->dsEmitent->setParam("emitent", vEmitent);
    dmKWR->dsEmitent->requery();

    const bool hasUser = !dmKWR->dsEmitent->isEmpty();
    if (!hasUser || dmKWR->dsEmitent->isNull("eu_punct_lucru"))
        vEuPunctLucru = QVariant();
    else
        vEuPunctLucru = dmKWR->dsEmitent->text("eu_punct_lucru");

    Dataset* eu = dmKWR->dsEu;
    eu->open();
    vReportHost.clear();
    if (!eu->isEmpty())
        vReportHost = chooseReportHost(vServer, eu->text("jas_ip"), eu->text("jas_ip_ext"));
    if (!eu->isEmpty() && !eu->isNull("cod_cci")) {
        const QString icon = eu->text("cod_cci") + ".ico";
        if (QFileInfo(QDir::current().filePath(icon)).isFile()
            && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::setWindowIcon(QIcon(QDir::current().filePath(icon)));
    }
    eu->close();

    if (settings.flag("startup/check_user")) {
        Dataset* e = dmKWR->dsEmitent;
        const bool ok = hasUser && !(e->value("discontinued").toBool())
            && !e->isNull("operator_parola") && e->text("operator_parola") == vPassword;
        if (!ok)
            throw Error(QStringLiteral("Utilizatorul \"%1\" nu exista, este inactiv sau parola este "
                                       "gresita.").arg(vEmitent));
    }

    // the first use of pgConn
    pgReady.get();
    dmKWR->logAdminAction("in");
    dmKWR->callVantorLogApl("in");
}

}  // namespace kwr
