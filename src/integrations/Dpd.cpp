#include "TfrmProcedures.h"

#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "data/Connection.h"
#include "data/Messages.h"
#include "data/net/OrderedJson.h"

namespace kwr::integrations {

namespace {

const QString kDpd = QStringLiteral("DPD");
const QString kMesaj = QStringLiteral("Mesaj de la DPD:\r");

// DPD takes the account in the query as well.
QByteArray accountQuery(const CourierAccount& a, const QByteArray& userKey)
{
    return queryItem(userKey, a.userName, true) + queryItem("password", a.userPass);
}

// The set-up of DPD's GETs: Basic credentials for this request only.
HttpRequest idHttp1Get(const CourierAccount& a, const QString& path, const QByteArray& query)
{
    HttpRequest rq = courierRequest("GET", a.url(path, query));
    rq.user = a.userName;
    rq.password = a.userPass;
    rq.setHeader("Accept", "text/html, */*");
    return rq;
}

// The set-up of DPD's form posts: Basic credentials for this request only,
// no cookies.
HttpRequest idWebDav1Post(const CourierAccount& a, const QString& path)
{
    HttpRequest rq = courierRequest("POST", a.url(path));
    rq.user = a.userName;
    rq.password = a.userPass;
    rq.setHeader("Accept-Charset", "UTF-8");
    return rq;
}

// An error object's text: the value of its second member.
QString errorText(const OrderedJson& reply)
{
    const JsonReply r(reply, kDpd);
    const OrderedJson& error = r.object(QStringLiteral("error"));
    if (error.items.size() < 2)
        throw Error(QStringLiteral("Raspunsul DPD: membrul error nu are textul erorii."));
    return r.text(error.items[1], QStringLiteral("error.") + error.names[1]);
}

OrderedJson replyObject(const QByteArray& body, const Secrets& secrets)
{
    OrderedJson o = OrderedJson::parse(body);
    if (!o.isObject())
        throw Error(QStringLiteral("Raspunsul DPD nu este un obiect JSON: ") + HttpClient::firstLine(body, secrets));
    return o;
}

}  // namespace

void TfrmProc::awbDPD_ins(const QString& clientDen, const QString& name1, const QString& name2,
                          const QString& street, const QString& city, const QString& /*country*/,
                          const QString& pcode, const QString& email, const QString& phone,
                          const QString& /*remark*/, const QString& weight, const QString& num_of_parcel,
                          const QString& parcel_type, const QString& /*cod_amount*/,
                          const QString& /*cod_purpose*/, const QString& /*hins_amount*/,
                          const QString& /*hins_currency*/, const QString& /*hins_content*/,
                          const QString& service_id, const QDate& dataDoc, const QString& tipDoc,
                          const QString& nrDoc, QString& status, QString& errLog, QString& awb)
{
    status.clear();
    errLog.clear();
    awb.clear();
    if (phone.isEmpty())
        throw Error(QStringLiteral("Parametrul phone trebuie completat"));
    if (name1.isEmpty())
        throw Error(QStringLiteral("Parametrul nume destinatar trebuie completat"));
    const QString contact = name2.isEmpty() ? name1 : name2;
    if (weight.isEmpty())
        throw Error(QStringLiteral("Parametrul greutate trebuie completat"));
    if (num_of_parcel.isEmpty())
        throw Error(QStringLiteral("Parametrul numar de colete trebuie completat"));

    const CourierAccount a = contCurier(kDpd, clientDen);
    const Secrets secrets = a.secrets();
    const QByteArray query = accountQuery(a, "username") + queryItem("sender_id", a.clientId)
            + queryItem("recipient_name", name1) + queryItem("recipient_contact", contact)
            + queryItem("recipient_address_site_name", city) + queryItem("recipient_address_note", street)
            + queryItem("recipient_address_postcode", pcode) + queryItem("recipient_email", email)
            + queryItem("recipient_phone", phone) + queryItem("service_id", service_id)
            + queryItem("total_weight", weight) + queryItem("parcels_count", num_of_parcel)
            + "&recipient_private_person=False" + queryItem("third_party_client_id", a.clientId)
            + "&contents=box&courier_service_payer=THIRD_PARTY&package=box";
    HttpRequest rq = idHttp1Get(a, QStringLiteral("/shipment"), query);
    rq.setHeader("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");

    status = QStringLiteral("error");
    const QByteArray body = HttpClient::send(rq).body;
    const QString reply = HttpClient::shownStart(body, secrets);
    if (!reply.startsWith('{')) {
        errLog = kMesaj + reply;
        return;
    }
    OrderedJson o;
    QString first;
    try {
        o = replyObject(body, secrets);
        first = o.names.value(0);
        if (first == QLatin1String("error")) {
            errLog = secrets.mask(errorText(o)) + '\r' + secrets.shownUrl(rq.url);
            return;
        }
    } catch (const Error& e) {
        errLog = kMesaj + secrets.mask(e.message());
        return;
    }
    if (first != QLatin1String("id"))
        throw Error(secrets.mask(QStringLiteral("Raspuns json de la DPD trebuie sa fie error sau id. Acualmente este=")
                                 + first));
    // the shipment exists from here on: a reply not read whole says so
    QStringList parcels;
    try {
        const JsonReply r(o, kDpd);
        awb = r.text(o.items[0], QStringLiteral("id"));
        if (o.items.size() < 2 || !o.items[1].isArray())
            throw Error(QStringLiteral("raspunsul nu are lista coletelor"));
        for (qsizetype i = 0; i < o.items[1].items.size(); ++i) {
            const QString path = o.names[1] + '[' + QString::number(i) + ']';
            const OrderedJson& p = r.object(o.items[1].items[i], path);
            if (p.items.isEmpty())
                throw Error(QStringLiteral("un colet nu are numar"));
            parcels << r.text(p.items[0], path + '.' + p.names[0]);
        }
    } catch (const Error& e) {
        if (awb.isEmpty())
            throw Error(QStringLiteral("DPD a raspuns fara numarul expeditiei (") + e.message() + QStringLiteral("): ")
                        + reply);
        throw Error(QStringLiteral("Expeditia DPD %1 a fost creata, dar ").arg(awb) + e.message()
                    + QStringLiteral(": ") + reply);
    }
    inregistreazaAwb({awb, kDpd, dataDoc, tipDoc, nrDoc, QDate::currentDate(), QStringLiteral("trimitere"),
                      parcel_type, clientDen},
                     parcels);
    errLog.clear();
    status = QStringLiteral("ok");
}

void TfrmProc::awbDPD_del(const QString& clientDen, const QString& nrColet, QString& status, QString& errLog)
{
    status.clear();
    errLog.clear();
    const CourierAccount a = contCurier(kDpd, clientDen);
    const QByteArray query = accountQuery(a, "username") + queryItem("shipmentId", nrColet)
        + queryItem("comment", QStringLiteral("ne-am razgandit"));
    const OrderedJson o =
        replyObject(HttpClient::send(idHttp1Get(a, QStringLiteral("/shipment/cancel"), query)).body, a.secrets());
    if (o.names.isEmpty()) {
        status = QStringLiteral("ok");
        dmKWR->pgConn->exec(QStringLiteral("delete from awb_colete where firma_curier = :firma_curier and awb = :awb"),
                            {{"firma_curier", kDpd}, {"awb", nrColet}});
    } else if (o.names[0] == QLatin1String("error")) {
        status = QStringLiteral("error");
        errLog = a.secrets().mask(errorText(o));
    } else {
        status = QStringLiteral("stare necunoscuta");
        errLog = QStringLiteral("eroare necunoscuta");
    }
}

void TfrmProc::awbDPD_dataSend(const QString& clientDen, QString& status, QString& errLog,
                               QString& mesajNrColeteTransferate)
{
    status.clear();
    errLog.clear();
    mesajNrColeteTransferate.clear();
    const CourierAccount a = contCurier(kDpd, clientDen);
    const OrderedJson o = replyObject(
        HttpClient::send(idHttp1Get(a, QStringLiteral("/parcel_interface/parcel_datasend.php"), accountQuery(a, "username")))
            .body,
        a.secrets());
    const JsonReply r(o, kDpd);
    const QString st = r.string(QStringLiteral("status"));
    if (!o.member(QStringLiteral("errlog")))  // present, blank when all went well
        r.value(QStringLiteral("errlog"));
    const QString log = r.optionalText(QStringLiteral("errlog"));
    const QString parcels = st == QLatin1String("ok") ? r.text(QStringLiteral("parcels")) : QString();
    status = st;
    errLog = a.secrets().mask(log);
    if (st == QLatin1String("ok"))
        mesajNrColeteTransferate = QStringLiteral("Au fost transferate ") + parcels + QStringLiteral(" colete");
}

void TfrmProc::awbDPD_ins_aducere(const QString& clientDen, const QString& partener, const QString& pcode,
                                  const QString& country, const QString& city, const QString& street,
                                  const QString& phone, const QString& email, const QString& info1,
                                  const QString& info2, const QString& rname, const QString& rpcode,
                                  const QString& rcity, const QString& rstreet, const QDate& dataDoc,
                                  const QString& tipDoc, const QString& nrDoc, QString& awb)
{
    awb.clear();
    const CourierAccount a = contCurier(kDpd, clientDen);
    QList<MultipartPart> form;
    auto field = [&](const char* name, const QString& value) {
        form.append({QLatin1String(name), value.toUtf8(), {}, {}});
    };
    field("cname_0", partener.mid(0, 40));
    field("cname1_0", partener.mid(40, 40));
    field("cname2_0", partener.mid(80, 40));
    field("cname3_0", partener.mid(120, 40));
    field("cpostal_0", pcode);
    field("ccountry_0", country);
    field("ccity_0", city);
    field("cstreet_0", street);
    field("cphone_0", phone);
    field("cemail_0", email);
    field("info1_0", info1);
    field("info2_0", info2);
    const QList<std::pair<const char*, QString>> optional{
        {"rname_0", rname}, {"rpostal_0", rpcode}, {"rcity_0", rcity}, {"rstreet_0", rstreet}};
    for (const auto& [name, value] : optional)
        if (!value.isEmpty())
            field(name, value);

    HttpRequest rq = idWebDav1Post(a, QStringLiteral("/cr/cr_applet_upload.php?"));
    rq.setMultipart(form);
    try {
        const QString reply = QString::fromUtf8(HttpClient::send(rq).body);
        const QString rest = reply.mid(10);
        const QString number = rest.left(rest.indexOf('='));
        // a reply without the number between the reference and "=" is no pickup
        if (!reply.startsWith(QLatin1String("Reference")) || !rest.contains('=') || number.isEmpty()) {
            showMessage(kMesaj + a.secrets().mask(reply));
            return;
        }
        awb = number;
        inregistreazaAwb({awb, kDpd, dataDoc, tipDoc, nrDoc, QDate::currentDate(), QStringLiteral("aducere"),
                          std::nullopt, clientDen});
    } catch (const std::exception& e) {
        showMessage(QString::fromUtf8(e.what()));
    }
}

void TfrmProc::awbDPD_print_colet(const QString& clientDen, const QString& nrColet)
{
    if (nrColet.contains(QLatin1Char('/')) || nrColet.contains(QChar(0)))
        throw Error(QStringLiteral("Numarul coletului \"%1\" nu poate face parte dintr-un nume de fisier.").arg(nrColet));
    const CourierAccount a = contCurier(kDpd, clientDen);
    const QByteArray query = accountQuery(a, "user_name") + "&paper_size=A4" + queryItem("parcels", nrColet);
    const QByteArray body = HttpClient::send(idHttp1Get(a, QStringLiteral("/print"), query)).body;
    if (body.startsWith('{'))
        throw Error(HttpClient::shownStart(body, a.secrets()));
    requirePdfLabel(body, QStringLiteral("DPD nu a trimis eticheta PDF a coletului %1").arg(nrColet), a.secrets());
    saveAndOpenLabel(body, TfrmProcedures::reportFolder() + QStringLiteral("/eticheteColetDPD") + nrColet
                               + QStringLiteral(".pdf"));
}

}  // namespace kwr::integrations
