#include "TdmKWR.h"

#include "RunTime.h"
#include "data/Odbc.h"
#include "data/Settings.h"

namespace kwr {

QString fixedPassword()
{
    const QString p = Settings::instance().value("connections/password");
    return p.isEmpty() ? Settings::instance().value("database/password") : p;
}

QString fixedHost(const QString& key)
{
    const QString h = Settings::instance().value(key);
    return h.isEmpty() ? Settings::instance().value("startup/default_server") : h;
}

TdmKWR::TdmKWR(QObject* parent) : QObject(parent)
{
    setObjectName("dmKWR");
    conKWR = new Connection(Connection::Kind::Odbc, "conKWR", this);
    conKWR->setConnectTimeout(120);
    pgConn = new Connection(Connection::Kind::Postgres, "pgConn", this);
    pgConnGrid = new Connection(Connection::Kind::Postgres, "pgConnGrid", this);
    pgConnMgm = new Connection(Connection::Kind::Postgres, "pgConnMgm", this);
    pgConnMgmGrid = new Connection(Connection::Kind::Postgres, "pgConnMgmGrid", this);
    conKwr_mgm = new Connection(Connection::Kind::Odbc, "conKwr_mgm", this);
    conKwr_mgm->setConnectTimeout(120);
    const int commandTimeout = qMax(0, Settings::instance().number("odbc/command_timeout"));
    conKWR->setCommandTimeout(commandTimeout);
    conKwr_mgm->setCommandTimeout(commandTimeout);
    pgConKwrGen = new Connection(Connection::Kind::Postgres, "pgConKwrGen", this);
    pgConKwrGenCopie = new Connection(Connection::Kind::Postgres, "pgConKwrGenCopie", this);

    const QString ssl = Settings::instance().value("database/sslmode");
    for (Connection* c : {pgConn, pgConnGrid, pgConnMgm, pgConnMgmGrid, pgConKwrGen, pgConKwrGenCopie})
        c->setSslMode(ssl);
    configureFixed(pgConnGrid, "connections/grid_host", "connections/grid_port",
                   Settings::instance().value("connections/grid_database"));
    configureFixed(pgConnMgm, "connections/mgm_host", "connections/mgm_port", "kwr_mgm");
    configureFixed(pgConnMgmGrid, "connections/mgm_host", "connections/mgm_port", "kwr_mgm");
    configureFixed(pgConKwrGen, "connections/gen_host", "connections/gen_port", "kwr_gen");
    configureFixed(pgConKwrGenCopie, "connections/gen_copy_host", "connections/gen_copy_port",
                   "kwr_gen");
    conKwr_mgm->setPassword(fixedPassword());
    conKwr_mgm->setOdbcString(fixedOdbcString("kwr_mgm", fixedHost("connections/mgm_host"),
                                              Settings::instance().value("connections/mgm_port"),
                                              fixedPassword()));

    conKWR->afterConnect = [this] { conKWRAfterConnect(); };

    dsEmitent = dataset("dsEmitent", conKWR, R"(select emitent.*,
          eu_punct_lucru.eu_punct_lucru_procesare,
          eu_punct_lucru.da_nu_pret_pe_punct_lucru
from emitent
left join eu_punct_lucru on emitent.eu_punct_lucru=eu_punct_lucru.eu_punct_lucru
-- sa pui si parametru cum era daca schimbi fraza!!!!
where emitent =  :emitent)");
    dsEmitent->setReadOnly(true);
    dsEmitentLang = dataset("dsEmitentLang", conKWR, R"(select emitent.lang,lang.da_nu_traducere_articol
  from emitent
   join lang on emitent.lang=lang.lang
  where emitent = :emitent)");
    dsEmitentLang->setReadOnly(true);
    dsEu = dataset("dsEu", conKWR, "select * from eu");
    dsEu->setReadOnly(true);
    dsTraducerePg = dataset("dsTraducerePg", pgConn, R"(select lang, 
       lower(trim(den)):: character varying(200) as den,
       den_lang 
from den_frm_lang)");
    dsTraducerePg->setUpdateTable("den_frm_lang");
    dsTraducerePg->setKeyFields({"lang", "den"});
    dsConfig_kwr = dataset("dsConfig_kwr", pgConn, "select *\nfrom config_kwr");
    dsFirmaServiciiWeb = dataset("dsFirmaServiciiWeb", pgConn, R"(select *
from firma_servicii_web
where firma      = :firma
  and client_den = :client_den
;)");
    // the DSV upload takes the first row: with two for one warehouse, the same one every time
    dsFirmaServiciiWebExternalizare = dataset("dsFirmaServiciiWebExternalizare", pgConn, R"(select *
from firma_servicii_web
where magazie      = :pmagazie
order by id
;)");
    dsDataPostgreSQL = dataset("dsDataPostgreSQL", pgConn,
                               R"(select current_timestamp as data_postgresql,
       localtimestamp as data_postgresql_lt,
       to_char(current_timestamp, 'YYYYMMDDHH24MISSUS') as data_postgresql_fmt)");
    dsDataPostgreSQL->setReadOnly(true);
    dsTempAnafCui = dataset("dsTempAnafCui", pgConn, "select * \nfrom temp_anaf_cui\n;");

    oVantorLogApl = SqlCommand(pgConn, "SELECT * FROM o_vantor_log_apl(:putiliz, :paplic, :pactiune)");
    PgSQL_VantorLogApl = SqlCommand(
        pgConn,
        "insert into vantor_log_apl(utiliz,aplic,actiune,utiliz_editat,descriere_actiune,"
        "inf_aditionale_actiune)\n values(:pEmitent,:pAplicatie,:pActiune,:pUtilizEditat,"
        ":pDescriereActiune,:pInfAditionaleActiune)\n;");
    o_anaf_json_orm = SqlCommand(pgConn, "SELECT * FROM o_anaf_json_orm(:praspunsanaf, :pinsupdpartener)");

    DataModuleCreate();
}

TdmKWR::~TdmKWR()
{
    if (dmKWR == this)
        dmKWR = nullptr;
}

Dataset* TdmKWR::dataset(const QString& name, Connection* c, const QString& sql)
{
    auto* d = new Dataset(c, sql, this);
    d->setObjectName(name);
    return d;
}

void TdmKWR::configureFixed(Connection* c, const QString& hostKey, const QString& portKey,
                            const QString& database)
{
    c->setHost(fixedHost(hostKey));
    c->setPort(Settings::instance().value(portKey).toInt());
    c->setDatabase(database);
    c->setUser("kwr");
    c->setPassword(fixedPassword());
}

void TdmKWR::DataModuleCreate()
{
    conKWR->close();
    pgConn->close();
    pgConnGrid->close();
}

void TdmKWR::conKWRAfterConnect()
{
    vSaveTranslations = false;
}

void TdmKWR::logAdminAction(const QString& action, const QVariant& editedUser)
{
    const QVariant nullText(QMetaType::fromType<QString>());
    PgSQL_VantorLogApl.setParam("pEmitent", vEmitent);
    PgSQL_VantorLogApl.setParam("pAplicatie", QStringLiteral("System"));
    PgSQL_VantorLogApl.setParam("pActiune", action);
    PgSQL_VantorLogApl.setParam("pUtilizEditat", editedUser.isNull() ? nullText : editedUser);
    PgSQL_VantorLogApl.setParam("pDescriereActiune", nullText);
    PgSQL_VantorLogApl.setParam("pInfAditionaleActiune", nullText);
    PgSQL_VantorLogApl.execute();
}

void TdmKWR::callVantorLogApl(const QString& action)
{
    oVantorLogApl.setParam("putiliz", vEmitent);
    oVantorLogApl.setParam("paplic", QStringLiteral("System"));
    oVantorLogApl.setParam("pactiune", action);
    oVantorLogApl.execute();
}

void TdmKWR::closeConnections()
{
    for (Connection* c : {conKWR, conKwr_mgm, pgConn, pgConnGrid, pgConnMgm, pgConnMgmGrid, pgConKwrGen})
        c->close();
}

QString fixedOdbcString(const QString& database, const QString& server, const QString& port,
                        const QString& password)
{
    return "DRIVER=PostgreSQL Unicode;DATABASE=" + database + ";SERVER=" + server + ";PORT=" + port
        + ";UID=kwr;password=" + odbcValue(password) + ";SSLmode="
        + Settings::instance().value("database/sslmode") + ";";
}

}  // namespace kwr
