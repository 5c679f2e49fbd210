#include "TfrmProcedures.h"

#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "data/Connection.h"
#include "data/Messages.h"
#include "data/Settings.h"
#include "data/net/OrderedJson.h"
#include "data/workbook/WorkbookFormats.h"

#include <QDateTime>
#include <QFileInfo>

namespace kwr::integrations {

namespace {

const QString kFan = QStringLiteral("Fan Courier");

// A request of the form-upload API: the account's own credentials go in
// the form, nothing of another call is kept.
HttpRequest uploadApiRequest(const CourierAccount& a, const QString& path)
{
    HttpRequest rq = courierRequest("POST", a.url(path));
    rq.carriesCredentials = true;
    rq.secrets = a.secrets().values();
    rq.setHeader("Accept", "text/html, */*");
    return rq;
}

HttpRequest restRequest(const CourierAccount& a, const QByteArray& method, const QString& path,
                        const QByteArray& query, const QString& token)
{
    HttpRequest rq = courierRequest(method, a.url(path, query));
    rq.secrets << a.userPass << token;
    rq.setHeader("Authorization", "Bearer " + token.toUtf8());
    return rq;
}

QList<MultipartPart> credentials(const CourierAccount& a)
{
    return {{"username", a.userName.toUtf8(), {}, {}},
            {"user_pass", a.userPass.toUtf8(), {}, {}},
            {"client_id", a.clientId.toUtf8(), {}, {}}};
}

QString saveLabel(const QByteArray& body, const QString& awb, const Secrets& secrets)
{
    requirePdfLabel(body, QStringLiteral("Fan Courier nu a trimis eticheta PDF a AWB-ului %1").arg(awb), secrets);
    const QString path = TfrmProcedures::reportFolder() + QStringLiteral("/awb.pdf");
    TfrmProcedures::fncSaveBytesToFile(body, path);
    return path;
}

QString refusedDelete(const QByteArray& reply, const QString& awb, const Secrets& secrets)
{
    showMessage(secrets.mask(QStringLiteral("mesaj de la FanCourier la stergerea AWB=") + QString::fromUtf8(reply)));
    return QStringLiteral("Eroare la stergere AWB = ") + awb;
}

}  // namespace

QString TfrmProc::fncFanCourierScrieAWB(
    const QString& pTypeOfService, const QString& pBank, const QString& pIBAN, const QString& pNrOfEnvelopes,
    const QString& pNrOfParcels, const QString& pWeight, const QString& pPaymentOfShipment,
    const QString& pReimbursement, const QString& pReimbursementTransportPayment, const QString& pDeclaredValue,
    const QString& pContactPerson1, const QString& pObservations, const QString& pContains,
    const QString& pRecipientName, const QString& pContactPerson2, const QString& pPhone, const QString& pFax,
    const QString& pEmail, const QString& pCounty, const QString& pTown, const QString& pStreet,
    const QString& pNumber, const QString& pPostalCode, const QString& pBlockBuilding, const QString& pEntrance,
    const QString& pFloor, const QString& pFlat, const QString& pHeightOfPacket, const QString& pWidthOfPacket,
    const QString& pLenghtOfPacket, const QString& pClientDen)
{
    const QStringList fields{pTypeOfService, pBank, pIBAN, pNrOfEnvelopes, pNrOfParcels, pWeight,
                             pPaymentOfShipment, pReimbursement, pReimbursementTransportPayment, pDeclaredValue,
                             pContactPerson1, pObservations, pContains, pRecipientName, pContactPerson2,
                             pPhone, pFax, pEmail, pCounty, bucharestTown(pCounty, pTown), pStreet,
                             pNumber, pPostalCode, pBlockBuilding, pEntrance, pFloor, pFlat,
                             pHeightOfPacket, pWidthOfPacket, pLenghtOfPacket};
    QStringList quoted;
    for (const QString& f : fields)
        quoted << fncKWRsirCSV(f);
    const QString text = QString(29, QLatin1Char(',')) + QStringLiteral("\r\n") + quoted.join(',') + "\r\n";
    const QByteArray bytes =
        workbook::encodeCodePage(text, Settings::instance().value(QStringLiteral("files/code_page")));
    const QString file = TfrmProcedures::reportFolder() + QStringLiteral("/ulmar")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) + QStringLiteral("awb.csv");
    TfrmProcedures::fncSaveBytesToFile(bytes, file);

    const CourierAccount a = contCurierDm(kFan, pClientDen);
    HttpRequest rq = uploadApiRequest(a, QStringLiteral("/import_awb_integrat.php"));
    rq.setMultipart({{"username", a.userName.toUtf8(), {}, {}},
                     {"client_id", a.clientId.toUtf8(), {}, {}},
                     {"user_pass", a.userPass.toUtf8(), {}, {}},
                     {"fisier", bytes, QFileInfo(file).fileName(), "text/csv"}});
    return a.secrets().mask(QString::fromUtf8(HttpClient::send(rq).body));
}

QString TfrmProc::fncFanCourierPrintAWB(const QString& pNrAWB, const QString& pClientDen)
{
    const CourierAccount a = contCurierDm(kFan, pClientDen);
    HttpRequest rq = uploadApiRequest(a, QStringLiteral("/view_awb_integrat_pdf.php"));
    rq.setMultipart(QList<MultipartPart>{{"nr", pNrAWB.toUtf8(), {}, {}}} + credentials(a));
    return saveLabel(HttpClient::send(rq).body, pNrAWB, a.secrets());
}

QString TfrmProc::fncFanCourierStergeAWB(const QString& pNrAWB, const QString& pClientDen)
{
    const CourierAccount a = contCurierDm(kFan, pClientDen);
    HttpRequest rq = uploadApiRequest(a, QStringLiteral("/delete_awb_integrat.php"));
    rq.setMultipart(QList<MultipartPart>{{"AWB", pNrAWB.toUtf8(), {}, {}}} + credentials(a));
    const QByteArray reply = HttpClient::send(rq).body;
    if (QString::fromUtf8(reply) != pNrAWB + QStringLiteral(" DELETED"))
        return refusedDelete(reply, pNrAWB, a.secrets());
    curataAwb(kFan, pNrAWB);
    return QStringLiteral("OK");
}

QString TfrmProc::GetTokenFanCourierApi(const QString& pUserName, const QString& pUserPass)
{
    HttpRequest rq = courierRequest("POST", QUrl(Settings::instance().value(QStringLiteral("fancourier/login_url"))));
    rq.carriesCredentials = true;
    rq.secrets << pUserPass;
    rq.setMultipart({{"username", pUserName.toUtf8(), {}, {}}, {"password", pUserPass.toUtf8(), {}, {}}});
    const QByteArray body = HttpClient::send(rq).body;
    OrderedJson doc;
    try {
        doc = OrderedJson::parse(body);
    } catch (const Error&) {
        throw Error(QStringLiteral("(GetTokenFanCourierApi) - Eroare obtinere token. Json invalid"));
    }
    if (!doc.isObject())
        throw Error(QStringLiteral("(GetTokenFanCourierApi) - Eroare obtinere token. Json invalid"));
    try {
        vTokenFanCourier = JsonReply(doc, kFan).string(QStringLiteral("data.token"));
    } catch (const Error& e) {
        throw Error(QStringLiteral("(GetTokenFanCourierApi) - Eroare obtinere token. ") + e.message());
    }
    return {};
}

QString TfrmProc::fncFanCourierScrieAWBApi(
    const QString& pClientDen, const QString& pTipServiciu, const QString& pBanca, const QString& pIBAN,
    const QString& pPlataExpeditie, const QString& pPlataRambursLa, const QString& pObservatii,
    const QString& pContinut, const QString& pNumeDestinatar, const QString& pPersoanaContact,
    const QString& pTelefon, const QString& pEmail, const QString& pJudet, const QString& pLocalitatea,
    const QString& pStrada, const QString& pNr, const QString& pCodPostal, const QString& pRestituire,
    const QString& pCentruCost, const QString& pOptiuni, int pNrPlicuri, int pNrColete, double pGreutate,
    double pCod, double pValoareDeclarata, double pInaltimePachet, double pLatimePachet, double pLungimePachet)
{
    const CourierAccount a = contCurierDm(kFan, pClientDen);
    GetTokenFanCourierApi(a.userName, a.userPass);
    const QVariantMap params{
        {"pclientid", a.clientId}, {"pservice", pTipServiciu}, {"pbank", pBanca}, {"pbankaccount", pIBAN},
        {"pparcel", pNrColete}, {"penvelopes", pNrPlicuri}, {"pweight", pGreutate}, {"pcod", pCod},
        {"pdeclaredvalue", pValoareDeclarata}, {"ppayment", pPlataExpeditie}, {"prefund", pRestituire},
        {"preturnpayment", pPlataRambursLa}, {"pobservation", pObservatii}, {"pcontent", pContinut},
        {"plength", pLungimePachet}, {"pheight", pInaltimePachet}, {"pwidth", pLatimePachet},
        {"pcostcenter", pCentruCost}, {"poptions", pOptiuni}, {"pname", pNumeDestinatar},
        {"pcontactperson", pPersoanaContact}, {"pphone", pTelefon}, {"pemail", pEmail}, {"pcounty", pJudet},
        {"plocality", bucharestTown(pJudet, pLocalitatea)}, {"pstreet", pStrada}, {"pstreetno", pNr},
        {"pzipcode", pCodPostal}};
    const QString json =
        dmKWR->pgConn
            ->scalar(QStringLiteral(
                         "SELECT o_awb_fan_v2_genereaza(:pclientid::text, :pservice::text, :pbank::text, "
                         ":pbankaccount::text, :pparcel::integer, :penvelopes::integer, "
                         ":pweight::double precision, :pcod::double precision, :pdeclaredvalue::double precision, "
                         ":ppayment::text, :prefund::text, :preturnpayment::text, :pobservation::text, "
                         ":pcontent::text, :plength::double precision, :pheight::double precision, "
                         ":pwidth::double precision, :pcostcenter::text, :poptions::text, :pname::text, "
                         ":pcontactperson::text, :pphone::text, :pemail::text, :pcounty::text, :plocality::text, "
                         ":pstreet::text, :pstreetno::text, :pzipcode::text)"),
                     params)
            .toString();
    HttpRequest rq = restRequest(a, "POST", QStringLiteral("/intern-awb"), {}, vTokenFanCourier);
    rq.body = json.toUtf8();
    rq.setHeader("Content-Type", "application/json");
    return rq.allSecrets().mask(QString::fromUtf8(HttpClient::send(rq).body));
}

QString TfrmProc::fncFanCourierPrintAWBApi(const QString& pNrAWB, const QString& pClientDen,
                                           const QString& pPageFormat)
{
    const CourierAccount a = contCurierDm(kFan, pClientDen);
    GetTokenFanCourierApi(a.userName, a.userPass);
    const QByteArray query = queryItem("clientId", a.clientId, true) + queryItem("awbs[]", pNrAWB)
        + "&pdf=1&language=ro" + queryItem("format", pPageFormat);
    HttpRequest rq = restRequest(a, "GET", QStringLiteral("/awb/label"), query, vTokenFanCourier);
    rq.setHeader("Content-Type", "application/json");
    return saveLabel(HttpClient::send(rq).body, pNrAWB, rq.allSecrets());
}

QString TfrmProc::fncFanCourierStergeAWBApi(const QString& pNrAWB, const QString& pClientDen)
{
    const CourierAccount a = contCurierDm(kFan, pClientDen);
    GetTokenFanCourierApi(a.userName, a.userPass);
    const QByteArray query = queryItem("clientId", a.clientId, true) + queryItem("awb", pNrAWB);
    const HttpRequest rq = restRequest(a, "DELETE", QStringLiteral("/awb"), query, vTokenFanCourier);
    const QByteArray body = HttpClient::send(rq).body;
    OrderedJson reply;
    try {
        reply = OrderedJson::parse(body);
    } catch (const Error&) {
        return refusedDelete(body, pNrAWB, rq.allSecrets());
    }
    // anything but this exact success is the courier's refusal, shown whole
    const OrderedJson* status = reply.member(QStringLiteral("status"));
    const OrderedJson* data = reply.member(QStringLiteral("data"));
    auto isText = [](const OrderedJson* v, const char* text) {
        return v && v->type == OrderedJson::Type::String && v->text == QLatin1String(text);
    };
    if (!isText(status, "success") || !isText(data, "AWB-ul a fost sters cu succes"))
        return refusedDelete(body, pNrAWB, rq.allSecrets());
    curataAwb(kFan, pNrAWB);
    return QStringLiteral("OK");
}

}  // namespace kwr::integrations
