#pragma once

#include "MenuPath.h"
#include "data/Dataset.h"

#include <QObject>
#include <optional>

namespace kwr {

// The data module: the connections that several windows share and the
// shared datasets and statements.
class TdmKWR : public QObject {
    Q_OBJECT
public:
    explicit TdmKWR(QObject* parent = nullptr);
    ~TdmKWR() override;

    // Connections. conKWR and pgConn are pointed at the command line's
    // server by start-up; the others have fixed settings and connect on
    // first use.
    Connection* conKWR;
    Connection* pgConn;
    Connection* pgConnGrid;
    Connection* pgConnMgm;
    Connection* pgConnMgmGrid;
    Connection* conKwr_mgm;
    Connection* pgConKwrGen;
    Connection* pgConKwrGenCopie;

    // The ADO-style connection string start-up builds for conKWR (the ODBC
    // part inside its Extended Properties is what the connection uses).
    QString conKWRConnectionString;

    // The menu rows start-up read ahead for the main window, taken once.
    std::optional<QList<MenuPath>> prefetchedMenu;

    Dataset* dsEmitent;
    Dataset* dsEmitentLang;
    Dataset* dsEu;
    Dataset* dsTraducerePg;
    Dataset* dsConfig_kwr;
    Dataset* dsFirmaServiciiWeb;
    Dataset* dsFirmaServiciiWebExternalizare;
    Dataset* dsDataPostgreSQL;
    Dataset* dsTempAnafCui;

    SqlCommand oVantorLogApl;
    SqlCommand PgSQL_VantorLogApl;
    SqlCommand o_anaf_json_orm;

    // Writes one row of the administrative log with the current user as author.
    void logAdminAction(const QString& action, const QVariant& editedUser = {});
    // Announces a log-in ("in") or log-out ("out") to the server's function.
    void callVantorLogApl(const QString& action);

    // Closes the shared connections in the order the main window's close uses.
    void closeConnections();

    void DataModuleCreate();
    void conKWRAfterConnect();

private:
    Dataset* dataset(const QString& name, Connection* c, const QString& sql);
    void configureFixed(Connection* c, const QString& hostKey, const QString& portKey,
                        const QString& database);
};

// The ODBC connection string of the management database's ADO connection.
QString fixedOdbcString(const QString& database, const QString& server, const QString& port,
                        const QString& password);

// The password of user kwr on the fixed connections (management and general
// databases): connections/password, else database/password.
QString fixedPassword();
// A fixed connection's server: the setting `key`, else startup/default_server.
QString fixedHost(const QString& key);

}  // namespace kwr
