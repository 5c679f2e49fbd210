#include "TfrmProcedures.h"

#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "data/Connection.h"
#include "data/Settings.h"

namespace kwr::integrations {

QUrl CourierAccount::url(const QString& path, const QByteArray& encodedQuery) const
{
    QUrl u(protocolTransmisie.trimmed() + QStringLiteral("://") + adresaIp.trimmed() + path, QUrl::StrictMode);
    if (!encodedQuery.isEmpty())
        u.setQuery(QString::fromLatin1(encodedQuery), QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty())
        throw Error(QStringLiteral("Adresa serviciului %1 pentru clientul \"%2\" (firma_servicii_web: "
                                   "protocol_transmisie \"%3\", adresa_ip \"%4\") nu este valida.")
                        .arg(firma, clientDen, protocolTransmisie, adresaIp));
    return u;
}

QByteArray queryItem(const QByteArray& key, const QString& value, bool first)
{
    return (first ? QByteArray() : QByteArray("&")) + key + '=' + value.toUtf8().toPercentEncoding();
}

HttpRequest courierRequest(const QByteArray& method, const QUrl& url)
{
    HttpRequest rq;
    rq.method = method;
    rq.url = url;
    rq.sendTimeoutMs = rq.receiveTimeoutMs = courierTimeoutMs();
    return rq;
}

int courierTimeoutMs()
{
    bool ok = false;
    const int ms = Settings::instance().value(QStringLiteral("couriers/timeout_ms")).toInt(&ok);
    return ok && ms > 0 ? ms : 60000;
}

SoapCall courierSoapCall(const CourierAccount& a)
{
    SoapCall c;
    c.url = a.url(QString());
    c.sendTimeoutMs = c.receiveTimeoutMs = courierTimeoutMs();
    c.secrets = a.secrets().values();
    return c;
}

void requirePdfLabel(const QByteArray& body, const QString& what, const Secrets& secrets)
{
    if (body.startsWith("%PDF"))
        return;
    const QString line = HttpClient::firstLine(body, secrets);
    throw Error(what + QStringLiteral(": ") + (line.isEmpty() ? QStringLiteral("raspuns gol") : line));
}

void saveAndOpenLabel(const QByteArray& pdf, const QString& file)
{
    TfrmProcedures::fncSaveBytesToFile(pdf, file);
    const int result = shellExecute(file, QStringLiteral("open"));
    if (result <= 32) {
        const QString text = TfrmProcedures::shellResultText(result);
        throw Error(QStringLiteral("Eticheta %1 nu a putut fi deschisa: %2")
                        .arg(file, text.isEmpty() ? QString::number(result) : text));
    }
}

QString bucharestTown(const QString& county, const QString& town)
{
    return county.toUpper() == QLatin1String("BUCURESTI") ? QStringLiteral("Bucuresti") : town;
}

TfrmProc::TfrmProc(QObject* parent) : kwr::TfrmProc(parent)
{
    dsFirmaServiciiWeb = new Dataset(dmKWR ? dmKWR->pgConn : nullptr,
                                     QStringLiteral("select *\nfrom firma_servicii_web\nwhere firma = :firma\n"
                                                    "  and client_den = :client_den"),
                                     this);
    dsFirmaServiciiWeb->setObjectName("dsFirmaServiciiWeb");
    dsFirmaServiciiWeb->setReadOnly(true);
    initDsv();
    dsLogSoapMemex = new Dataset(dmKWR ? dmKWR->pgConn : nullptr,
                                 QStringLiteral("select * from log_soap_memex where false"), this);
    dsLogSoapMemex->setObjectName("dsLogSoapMemex");
    dsLogSoapMemex->setUpdateTable(QStringLiteral("log_soap_memex"));
    HTTPRIO1_Memex.beforeExecute = [this](const QString& op, const QByteArray& raw, const Secrets& secrets) {
        HTTPRIO1_MemexBeforeExecute(op, raw, secrets);
    };
    HTTPRIO1_Memex.afterExecute = [this](const QString& op, const QByteArray& raw, const Secrets& secrets) {
        HTTPRIO1_MemexAfterExecute(op, raw, secrets);
    };
}

CourierAccount TfrmProc::accountFrom(Dataset& ds, const QString& firma, const QString& clientDen)
{
    if (ds.isEmpty())
        throw Error(QStringLiteral("Nu exista configurarea serviciului web pentru firma \"%1\" si clientul \"%2\" "
                                   "(firma_servicii_web).")
                        .arg(firma, clientDen));
    ds.first();
    CourierAccount a;
    a.firma = firma;
    a.clientDen = clientDen;
    a.clientId = ds.text("client_id");
    a.userName = ds.text("user_name");
    a.userPass = ds.text("user_pass");
    a.adresaIp = ds.text("adresa_ip");
    a.protocolTransmisie = ds.text("protocol_transmisie");
    return a;
}

CourierAccount TfrmProc::contCurier(const QString& firma, const QString& clientDen)
{
    Dataset& ds = *dsFirmaServiciiWeb;
    ds.close();
    ds.setParam("firma", firma);
    ds.setParam("client_den", clientDen);
    ds.open();
    struct Closer {
        Dataset& d;
        ~Closer() { d.close(); }
    } closer{ds};
    return accountFrom(ds, firma, clientDen);
}

CourierAccount TfrmProc::contCurierDm(const QString& firma, const QString& clientDen)
{
    if (!dmKWR || !dmKWR->dsFirmaServiciiWeb)
        throw Error(QStringLiteral("Conexiunea la baza de date nu este deschisa."));
    Dataset& ds = *dmKWR->dsFirmaServiciiWeb;
    ds.setParam("firma", firma);
    ds.setParam("client_den", clientDen);
    ds.requery();
    return accountFrom(ds, firma, clientDen);
}

void TfrmProc::inregistreazaAwb(const AwbRecord& row, const QStringList& colete)
{
    Connection& pg = *dmKWR->pgConn;
    try {
        Transaction t(pg);
        QVariantMap p{{"awb", row.awb},
                      {"firma_curier", row.firmaCurier},
                      {"data_doc", row.dataDoc.isValid() ? QVariant(row.dataDoc) : QVariant(QMetaType(QMetaType::QDate))},
                      {"tip_doc", row.tipDoc},
                      {"nr_doc", row.nrDoc},
                      {"data_awb", row.dataAwb.isValid() ? row.dataAwb : QDate::currentDate()},
                      {"tip_flux_awb", row.tipFluxAwb},
                      {"loc_emitere_awb", row.locEmitereAwb}};
        if (row.tipAwb) {
            p.insert("tip_awb", *row.tipAwb);
            pg.exec(QStringLiteral("insert into awb(awb, firma_curier, data_doc, tip_doc, nr_doc, data_awb, "
                                   "tip_flux_awb, tip_awb, loc_emitere_awb) values(:awb,:firma_curier,:data_doc,"
                                   ":tip_doc,:nr_doc,:data_awb,:tip_flux_awb,:tip_awb,:loc_emitere_awb)"),
                    p);
        } else {
            pg.exec(QStringLiteral("insert into awb(awb, firma_curier, data_doc, tip_doc, nr_doc, data_awb, "
                                   "tip_flux_awb, loc_emitere_awb) values(:awb,:firma_curier,:data_doc,"
                                   ":tip_doc,:nr_doc,:data_awb,:tip_flux_awb,:loc_emitere_awb)"),
                    p);
        }
        for (const QString& colet : colete)
            pg.exec(QStringLiteral("insert into awb_colete(awb, firma_curier, nr_colet) "
                                   "values(:awb,:firma_curier,:nr_colet)"),
                    {{"awb", row.awb}, {"firma_curier", row.firmaCurier}, {"nr_colet", colet}});
        t.commit();
    } catch (const std::exception& e) {
        throw Error(QStringLiteral("AWB-ul %1 a fost creat la %2, dar nu a putut fi inregistrat in baza de date "
                                   "(anulati-l la curier sau inregistrati-l manual): %3")
                        .arg(row.awb, row.firmaCurier, QString::fromUtf8(e.what())));
    }
}

void TfrmProc::curataAwb(const QString& firma, const QString& awb)
{
    Connection& pg = *dmKWR->pgConn;
    const QVariantMap p{{"firma_curier", firma}, {"awb", awb}};
    try {
        Transaction t(pg);
        pg.exec(QStringLiteral("update doc_poz set awb = null, firma_curier = null "
                               "where firma_curier = :firma_curier and awb = :awb"),
                p);
        pg.exec(QStringLiteral("delete from awb where firma_curier = :firma_curier and awb = :awb"), p);
        t.commit();
    } catch (const std::exception& e) {
        throw Error(QStringLiteral("AWB-ul %1 a fost sters la %2, dar nu a putut fi scos din documente: %3")
                        .arg(awb, firma, QString::fromUtf8(e.what())));
    }
}

}  // namespace kwr::integrations
