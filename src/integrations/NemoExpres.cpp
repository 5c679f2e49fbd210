#include "TfrmProcedures.h"

#include "core/RunTime.h"
#include "platform/Seams.h"
#include "data/net/OrderedJson.h"

namespace kwr::integrations {

namespace {

const QString kNemo = QStringLiteral("NemoExpres");

// The key is the account's API key; it travels in the address, so it is
// masked wherever a text may show the address or the reply.
QStringList keySecrets(const CourierAccount& a)
{
    return {a.userPass, QString::fromLatin1(a.userPass.toUtf8().toPercentEncoding())};
}

// POST of the single form field "data" holding the JSON array.
OrderedJson post(const CourierAccount& a, const QString& path, const QByteArray& query, const OrderedJson& array,
                 QByteArray* rawReply = nullptr)
{
    HttpRequest rq = courierRequest("POST", a.url(path, query));
    rq.carriesCredentials = true;
    rq.secrets << keySecrets(a);
    rq.setHeader("Accept", "text/html, */*");  // the HTTP client it shares with DPD
    rq.setForm({{QStringLiteral("data"), QString::fromUtf8(array.toJson())}});
    const QByteArray body = HttpClient::send(rq).body;
    if (rawReply)
        *rawReply = body;
    OrderedJson o;
    try {
        o = OrderedJson::parse(body);
    } catch (const Error& e) {
        throw Error(HttpClient::masked(QStringLiteral("Raspunsul NemoExpres nu este JSON (%1): %2")
                                           .arg(e.message(), HttpClient::firstLine(body)),
                                       rq.secrets));
    }
    if (!o.isObject())
        throw Error(HttpClient::masked(
            QStringLiteral("Raspunsul NemoExpres nu este un obiect JSON: %1").arg(QString::fromUtf8(body)),
            rq.secrets));
    return o;
}

OrderedJson oneAwb(const QString& awb)
{
    OrderedJson arr;
    arr.type = OrderedJson::Type::Array;
    arr.items << OrderedJson::stringObject({{QStringLiteral("awb"), awb}});
    return arr;
}

// A scalar's text; anything else as its JSON text.
QString textOf(const OrderedJson& v)
{
    switch (v.type) {
    case OrderedJson::Type::String:
    case OrderedJson::Type::Number:
    case OrderedJson::Type::Bool: return v.text;
    default: return QString::fromUtf8(v.toJson());
    }
}

// The member of the first object of an array member, or an error quoting
// the reply: nothing is taken for success without it.
QString firstItemMember(const OrderedJson& reply, const QString& array, const QString& name,
                        const QStringList& secrets)
{
    const OrderedJson* arr = reply.member(array);
    const OrderedJson* item = arr && arr->isArray() && !arr->items.isEmpty() ? &arr->items[0] : nullptr;
    const OrderedJson* value = item ? item->member(name) : nullptr;
    if (!value || value->type == OrderedJson::Type::Null || textOf(*value).isEmpty())
        throw Error(HttpClient::masked(QStringLiteral("Raspunsul NemoExpres nu are %1[0].%2: %3")
                                           .arg(array, name, QString::fromUtf8(reply.toJson())),
                                       secrets));
    return textOf(*value);
}

QString messagesText(const OrderedJson& reply)
{
    const OrderedJson* m = reply.member(QStringLiteral("messages"));
    return m ? QString::fromUtf8(m->toJson()) : QString::fromUtf8(reply.toJson());
}

}  // namespace

void TfrmProc::awbNemoExpres_ins(const QString& clientDen, const QString& recipient, const QString& contact_person,
                                 int postal_code, const QString& address, const QString& phone,
                                 const QString& email, const QString& service_type, int envelope_nr,
                                 int package_nr, int pallet_nr, int weight, int volume, const QString& payer,
                                 const QString& cash_on_delivery_type, double cash_on_delivery,
                                 const QString& bank, const QString& iban, double declared_value,
                                 const QString& content, const QString& special_conditions,
                                 const QString& observations, const QString& extra_1, const QString& extra_2,
                                 QString& awb)
{
    awb.clear();
    const CourierAccount a = contCurier(kNemo, clientDen);
    // amounts as "#0.00" with ".", whatever the workstation writes
    auto amount = [](double v) { return QString::number(v, 'f', 2); };
    OrderedJson arr;
    arr.type = OrderedJson::Type::Array;
    arr.items << OrderedJson::stringObject({{"recipient", recipient},
                                            {"contact_person", contact_person},
                                            {"postal_code", QString::number(postal_code)},
                                            {"address", address},
                                            {"phone", phone},
                                            {"email", email},
                                            {"service_type", service_type},
                                            {"envelope_nr", QString::number(envelope_nr)},
                                            {"package_nr", QString::number(package_nr)},
                                            {"pallet_nr", QString::number(pallet_nr)},
                                            {"weight", QString::number(weight)},
                                            {"volume", QString::number(volume)},
                                            {"payer", payer},
                                            {"cash_on_delivery_type", cash_on_delivery_type},
                                            {"cash_on_delivery", amount(cash_on_delivery)},
                                            {"bank", bank},
                                            {"iban", iban},
                                            {"declared_value", amount(declared_value)},
                                            {"content", content},
                                            {"special_conditions", special_conditions},
                                            {"observations", observations},
                                            {"extra_1", extra_1},
                                            {"extra_2", extra_2}});
    const OrderedJson reply = post(a, QStringLiteral("/newawb.php"), queryItem("key", a.userPass, true), arr);
    const OrderedJson* isError = reply.member(QStringLiteral("isError"));
    const QString flag = isError && isError->type == OrderedJson::Type::Bool ? isError->text : QString();
    if (flag == QLatin1String("true"))
        throw Error(HttpClient::masked(QStringLiteral("Eroare de la Nemo: ") + messagesText(reply), keySecrets(a)));
    if (flag != QLatin1String("false"))
        throw Error(HttpClient::masked(
            QStringLiteral("Raspunsul NemoExpres nu spune daca AWB-ul a fost creat (isError): ")
                + QString::fromUtf8(reply.toJson()),
            keySecrets(a)));
    const OrderedJson* results = reply.member(QStringLiteral("results"));
    if (!results || results->type == OrderedJson::Type::Null)
        throw Error(HttpClient::masked(QStringLiteral("Eroare de la Nemo: ") + messagesText(reply), keySecrets(a)));
    awb = firstItemMember(reply, QStringLiteral("results"), QStringLiteral("awb"), keySecrets(a));
}

void TfrmProc::awbNemoExpres_del(const QString& clientDen, const QString& awb, QString& awb_status)
{
    awb_status.clear();
    const CourierAccount a = contCurier(kNemo, clientDen);
    const OrderedJson reply =
        post(a, QStringLiteral("/deleteawb.php"), queryItem("key", a.userPass, true), oneAwb(awb));
    // the reply is read by position: its second member names the outcome
    if (reply.names.value(1) == QLatin1String("data")) {
        awb_status = firstItemMember(reply, QStringLiteral("data"), QStringLiteral("status"), keySecrets(a));
        return;
    }
    const OrderedJson* messages = reply.member(QStringLiteral("messages"));
    const QString first = messages && messages->isArray() && !messages->items.isEmpty()
        ? textOf(messages->items[0])
        : QString::fromUtf8(reply.toJson());
    throw Error(HttpClient::masked(QStringLiteral("Mesaj de eroare=") + first, keySecrets(a)));
}

void TfrmProc::awbNemoExpres_status(const QString& clientDen, const QString& awb, QString& awb_status,
                                    QString& awb_status_date)
{
    awb_status.clear();
    awb_status_date.clear();
    const CourierAccount a = contCurier(kNemo, clientDen);
    QByteArray raw;
    const QString key = QString::fromLatin1(a.userPass.toUtf8().toPercentEncoding());
    const OrderedJson reply = post(a, QStringLiteral("/statusawb/") + key, {}, oneAwb(awb), &raw);
    const OrderedJson* data = reply.member(QStringLiteral("data"));
    if (!data || !data->isArray() || data->items.isEmpty())
        throw Error(HttpClient::masked(
            QStringLiteral("Eroare continut Mesaj status NemoExpres: ") + QString::fromUtf8(raw), keySecrets(a)));
    const QString status = firstItemMember(reply, QStringLiteral("data"), QStringLiteral("status"), keySecrets(a));
    const QString date = firstItemMember(reply, QStringLiteral("data"), QStringLiteral("date"), keySecrets(a));
    awb_status = status;
    awb_status_date = date;
}

void TfrmProc::awbNemoExpres_print(const QString& clientDen, const QString& awb)
{
    const CourierAccount a = contCurier(kNemo, clientDen);
    const QUrl label = a.url(QStringLiteral("/label.php"),
                             queryItem("code", awb, true) + "&awb-only=true&output=pdf");
    const int result = opener().open(label.toString(QUrl::FullyEncoded));
    if (result <= 32) {
        const QString text = TfrmProcedures::shellResultText(result);
        throw Error(QStringLiteral("Eticheta AWB-ului %1 nu a putut fi deschisa: %2")
                        .arg(awb, text.isEmpty() ? QString::number(result) : text));
    }
}

}  // namespace kwr::integrations
