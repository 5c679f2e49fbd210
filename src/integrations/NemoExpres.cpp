#include "TfrmProcedures.h"

#include "core/RunTime.h"
#include "platform/Seams.h"
#include "data/net/OrderedJson.h"

namespace kwr::integrations {

namespace {

const QString kNemo = QStringLiteral("NemoExpres");

// POST of the single form field "data" holding the JSON array. The key is
// the account's API key; it travels in the address, so every text that may
// show the address or the reply masks it.
OrderedJson post(const CourierAccount& a, const QString& path, const QByteArray& query, const OrderedJson& array)
{
    HttpRequest rq = courierRequest("POST", a.url(path, query));
    rq.carriesCredentials = true;
    rq.secrets = a.secrets().values();
    rq.setHeader("Accept", "text/html, */*");  // the HTTP client it shares with DPD
    rq.setForm({{QStringLiteral("data"), QString::fromUtf8(array.toJson())}});
    const QByteArray body = HttpClient::send(rq).body;
    OrderedJson o;
    try {
        o = OrderedJson::parse(body);
    } catch (const Error& e) {
        throw Error(QStringLiteral("Raspunsul NemoExpres nu este JSON (") + e.message()
                    + QStringLiteral("): ") + HttpClient::firstLine(body, a.secrets()));
    }
    if (!o.isObject())
        throw Error(QStringLiteral("Raspunsul NemoExpres nu este un obiect JSON: ")
                    + HttpClient::shownStart(body, a.secrets()));
    return o;
}

OrderedJson oneAwb(const QString& awb)
{
    OrderedJson arr;
    arr.type = OrderedJson::Type::Array;
    arr.items << OrderedJson::stringObject({{QStringLiteral("awb"), awb}});
    return arr;
}

QString messagesText(const OrderedJson& reply)
{
    const OrderedJson* m = reply.member(QStringLiteral("messages"));
    return QString::fromUtf8(m ? m->toJson() : reply.toJson());
}

// An error of the reply, the key masked in whatever of it the service quotes.
[[noreturn]] void replyError(const CourierAccount& a, const QString& text)
{
    throw Error(a.secrets().mask(text));
}

// A member read by type (a non-blank string or a number; a non-blank string
// only when `string`); an error names it and quotes the reply.
QString member(const CourierAccount& a, const OrderedJson& reply, const QString& path, bool string = false)
{
    try {
        const JsonReply r(reply, kNemo);
        return string ? r.string(path) : r.text(path);
    } catch (const Error& e) {
        replyError(a, e.message() + QStringLiteral(" ") + QString::fromUtf8(reply.toJson()));
    }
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
        replyError(a, QStringLiteral("Eroare de la Nemo: ") + messagesText(reply));
    if (flag != QLatin1String("false"))
        replyError(a, QStringLiteral("Raspunsul NemoExpres nu spune daca AWB-ul a fost creat (isError): ")
                          + QString::fromUtf8(reply.toJson()));
    const OrderedJson* results = reply.member(QStringLiteral("results"));
    if (!results || results->type == OrderedJson::Type::Null)
        replyError(a, QStringLiteral("Eroare de la Nemo: ") + messagesText(reply));
    awb = member(a, reply, QStringLiteral("results[0].awb"));
}

void TfrmProc::awbNemoExpres_del(const QString& clientDen, const QString& awb, QString& awb_status)
{
    awb_status.clear();
    const CourierAccount a = contCurier(kNemo, clientDen);
    const OrderedJson reply =
        post(a, QStringLiteral("/deleteawb.php"), queryItem("key", a.userPass, true), oneAwb(awb));
    // the reply is read by position: its second member names the outcome
    if (reply.names.value(1) == QLatin1String("data")) {
        awb_status = member(a, reply, QStringLiteral("data[0].status"));
        return;
    }
    const OrderedJson* messages = reply.member(QStringLiteral("messages"));
    const OrderedJson* first = messages && messages->isArray() && !messages->items.isEmpty() ? &messages->items[0]
                                                                                          : &reply;
    replyError(a, QStringLiteral("Mesaj de eroare=")
                      + (first->type == OrderedJson::Type::String ? first->text : QString::fromUtf8(first->toJson())));
}

void TfrmProc::awbNemoExpres_status(const QString& clientDen, const QString& awb, QString& awb_status,
                                    QString& awb_status_date)
{
    awb_status.clear();
    awb_status_date.clear();
    const CourierAccount a = contCurier(kNemo, clientDen);
    const QString key = QString::fromLatin1(a.userPass.toUtf8().toPercentEncoding());
    const OrderedJson reply = post(a, QStringLiteral("/statusawb/") + key, {}, oneAwb(awb));
    const OrderedJson* data = reply.member(QStringLiteral("data"));
    if (!data || !data->isArray() || data->items.isEmpty())
        replyError(a, QStringLiteral("Eroare continut Mesaj status NemoExpres: ") + QString::fromUtf8(reply.toJson()));
    const QString status = member(a, reply, QStringLiteral("data[0].status"));
    const QString date = member(a, reply, QStringLiteral("data[0].date"), true);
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
