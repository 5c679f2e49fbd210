#include "CourierFixture.h"

#include "support/FakeCouriers.h"
#include "support/SecretLeaks.h"

#include "data/net/OrderedJson.h"

#include <clocale>

namespace kwr::test {

// NemoExpres against a TLS fake: the decoded "data" field, replies read as
// the service writes them, the key kept out of every error text.
class NemoExpres : public CourierSuite<NemoExpres> {
public:
    static constexpr const char* kTag = "nemo";

protected:
    void SetUp() override
    {
        CourierSuite::SetUp();
        account("NemoExpres", "Vanzari", "", "", nemo.key, nemo.address());
        setOpener(&opened);
    }
    void TearDown() override
    {
        setOpener(nullptr);
        CourierSuite::TearDown();
    }

    QString create(double cod = 150)
    {
        QString awb = QStringLiteral("stale");
        proc->awbNemoExpres_ins("Vanzari", "Ion & Fiii \"SRL\"", "Ana Pop", 500001, "Str. Mare 1, ap. 2+3",
                                "0722 000 000", "a+b@c.ro", "standard", 0, 2, 0, 3, 1, "expeditor", "cont", cod,
                                "BT", "RO49AAAA1B31007593840000", 12.5, "cărți", "fragil", "suna=inainte", "x",
                                "", awb);
        return awb;
    }
    QString errorOf(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const Error& e) {
            EXPECT_FALSE(e.message().contains(nemo.key)) << e.message().toStdString();
            return e.message();
        }
        ADD_FAILURE() << "no error";
        return {};
    }

    FakeNemoExpres nemo;
    RecordingOpener opened;
};

// The "data" field arrives as one JSON array whose object carries every
// member in order, each value a string, amounts with "." even where the
// workstation writes a comma; posts take any reply type, as DPD's do.
TEST_F(NemoExpres, CreateSendsMembersInOrderAsStrings)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "ro_RO.UTF-8");
    QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
    const QString awb = create(150);
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, saved.c_str());

    EXPECT_EQ(awb, "NX100200");
    ASSERT_EQ(nemo.server.requests.size(), 1);
    EXPECT_EQ(nemo.server.requests[0].path(), "/newawb.php");
    EXPECT_EQ(nemo.server.requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(nemo.server.requests[0].header("Accept"), "text/html, */*");
    const OrderedJson data = OrderedJson::parse(nemo.data.value(0).toUtf8());
    ASSERT_TRUE(data.isArray());
    ASSERT_EQ(data.items.size(), 1);
    const OrderedJson& o = data.items[0];
    EXPECT_EQ(o.names, QStringList({"recipient", "contact_person", "postal_code", "address", "phone", "email",
                                    "service_type", "envelope_nr", "package_nr", "pallet_nr", "weight", "volume",
                                    "payer", "cash_on_delivery_type", "cash_on_delivery", "bank", "iban",
                                    "declared_value", "content", "special_conditions", "observations", "extra_1",
                                    "extra_2"}));
    QStringList values;
    for (const OrderedJson& v : o.items) {
        EXPECT_EQ(v.type, OrderedJson::Type::String);
        values << v.text;
    }
    EXPECT_EQ(values, QStringList({"Ion & Fiii \"SRL\"", "Ana Pop", "500001", "Str. Mare 1, ap. 2+3", "0722 000 000",
                                   "a+b@c.ro", "standard", "0", "2", "0", "3", "1", "expeditor", "cont", "150.00",
                                   "BT", "RO49AAAA1B31007593840000", "12.50", "cărți", "fragil", "suna=inainte",
                                   "x", ""}));
}

// Create replies: only a false "isError" with a waybill number is success;
// everything else raises with the reply's messages and leaves awb empty.
TEST_F(NemoExpres, CreateReplies)
{
    const struct {
        QByteArray reply;
        const char* text;
    } cases[] = {
        {R"({"isError":true,"results":null,"messages":["Cod postal invalid"]})", R"(Eroare de la Nemo: ["Cod postal invalid"])"},
        {R"({"isError":false,"results":null,"messages":["Serviciu inactiv"]})", R"(Eroare de la Nemo: ["Serviciu inactiv"])"},
        {R"({"isError":"poate","results":[{"awb":"NX1"}],"messages":[]})", R"("isError":"poate")"},
        {R"({"isError":false,"results":[{"id":7}],"messages":[]})", R"("results":[{"id":7}])"},
        {R"({"isError":false,"results":[],"messages":[]})", "results[0].awb"},
        {"<html>Eroare</html>", "nu este JSON"},
    };
    for (const auto& c : cases) {
        nemo.createReply = c.reply;
        QString awb = QStringLiteral("stale");
        const QString text = errorOf([&] {
            proc->awbNemoExpres_ins("Vanzari", "R", "C", 1, "A", "P", "E", "S", 0, 1, 0, 1, 1, "p", "t", 0, "", "",
                                    0, "", "", "", "", "", awb);
        });
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.text))) << c.reply.constData() << " -> " << text.toStdString();
        EXPECT_TRUE(awb.isEmpty());
    }
}

// Delete and status replies, read as the service writes them: the delete's
// outcome by its second member's name, the status from "data"'s first object.
TEST_F(NemoExpres, DeleteAndStatusReplies)
{
    QString status = QStringLiteral("stale"), date = QStringLiteral("stale");
    proc->awbNemoExpres_del("Vanzari", "NX100200", status);
    EXPECT_EQ(status, "Anulat");
    EXPECT_EQ(nemo.server.requests.last().path(), "/deleteawb.php");
    EXPECT_EQ(nemo.data.last(), R"([{"awb":"NX100200"}])");

    proc->awbNemoExpres_status("Vanzari", "NX100200", status, date);
    EXPECT_EQ(status, "Livrat");
    EXPECT_EQ(date, "2026-03-04 10:20");
    EXPECT_EQ(nemo.data.last(), R"([{"awb":"NX100200"}])");
    EXPECT_TRUE(nemo.refused.isEmpty());
    for (const FakeRequest& r : nemo.server.requests)
        EXPECT_EQ(r.header("Accept"), "text/html, */*") << r.path().toStdString();

    const struct {
        bool del;
        QByteArray reply;
        const char* text;
    } cases[] = {
        {true, R"({"isError":true,"messages":["AWB ridicat deja","x"]})", "Mesaj de eroare=AWB ridicat deja"},
        {true, R"({"isError":false,"data":[{"awb":"NX100200"}]})", "data[0].status"},
        {false, R"({"isError":false,"data":[]})", R"(Eroare continut Mesaj status NemoExpres: {"isError":false,"data":[]})"},
        {false, R"({"isError":false,"data":[{"date":"2026-03-04"}]})", "data[0].status"},
        {false, R"([1,2])", "nu este un obiect JSON"},
    };
    for (const auto& c : cases) {
        (c.del ? nemo.deleteReply : nemo.statusReply) = c.reply;
        status = date = QStringLiteral("stale");
        const QString text = errorOf([&] {
            if (c.del)
                proc->awbNemoExpres_del("Vanzari", "NX100200", status);
            else
                proc->awbNemoExpres_status("Vanzari", "NX100200", status, date);
        });
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.text))) << c.reply.constData() << " -> " << text.toStdString();
        EXPECT_TRUE(status.isEmpty());
        if (!c.del)
            EXPECT_TRUE(date.isEmpty());
    }
}

// The waybill number and the delete status are a non-blank string or a
// number, the status date a non-blank string: anything else is an error
// naming the member, and nothing is returned.
TEST_F(NemoExpres, ValuesOfTheWrongTypeAreErrors)
{
    enum Call { Create, Delete, Status };
    const struct {
        Call call;
        QByteArray reply;
        const char* text;  // empty: accepted
        const char* value;
    } cases[] = {
        {Create, R"({"isError":false,"results":[{"awb":12345}]})", "", "12345"},
        {Create, R"({"isError":false,"results":[{"awb":{"x":"NX1"}}]})", "results[0].awb", ""},
        {Create, R"({"isError":false,"results":[{"awb":["NX1"]}]})", "results[0].awb", ""},
        {Create, R"({"isError":false,"results":[{"awb":true}]})", "results[0].awb", ""},
        {Create, R"({"isError":false,"results":[{"awb":"  "}]})", "results[0].awb", ""},
        {Create, R"({"isError":false,"results":{"awb":"NX1"}})", "results", ""},
        {Delete, R"({"isError":false,"data":[{"status":2}]})", "", "2"},
        {Delete, R"({"isError":false,"data":[{"status":{}}]})", "data[0].status", ""},
        {Delete, R"({"isError":false,"data":[{"status":false}]})", "data[0].status", ""},
        {Delete, R"({"isError":false,"data":[{"status":null}]})", "data[0].status", ""},
        {Status, R"({"data":[{"status":"Livrat","date":[]}]})", "data[0].date", ""},
        {Status, R"({"data":[{"status":"Livrat","date":20260304}]})", "data[0].date", ""},
        {Status, R"({"data":[{"status":"Livrat","date":""}]})", "data[0].date", ""},
        {Status, R"({"data":[{"status":true,"date":"2026-03-04"}]})", "data[0].status", ""},
        {Status, R"({"data":[{"status":"Livrat","date":"2026-03-04"}]})", "", "Livrat 2026-03-04"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        (c.call == Create ? nemo.createReply : c.call == Delete ? nemo.deleteReply : nemo.statusReply) = c.reply;
        QString value = QStringLiteral("stale"), date = QStringLiteral("stale");
        auto call = [&] {
            if (c.call == Create)
                proc->awbNemoExpres_ins("Vanzari", "R", "C", 1, "A", "P", "E", "S", 0, 1, 0, 1, 1, "p", "t", 0, "",
                                        "", 0, "", "", "", "", "", value);
            else if (c.call == Delete)
                proc->awbNemoExpres_del("Vanzari", "NX1", value);
            else
                proc->awbNemoExpres_status("Vanzari", "NX1", value, date);
        };
        if (!*c.text) {
            call();
            EXPECT_EQ(c.call == Status ? value + ' ' + date : value, QString::fromLatin1(c.value));
            continue;
        }
        const QString text = errorOf(call);
        EXPECT_TRUE(text.contains(QStringLiteral("membrul ") + c.text)) << text.toStdString();
        EXPECT_TRUE(value.isEmpty());
    }
}

// The key travels in the address (a query value, the status address's last
// segment): a failure quoting the address shows *** in its place, whatever
// the key holds.
TEST_F(NemoExpres, KeyInTheAddressNeverShows)
{
    const QString key = QString::fromUtf8("nemo&key=9/+%ș @");
    account("NemoExpres", "Vanzari", "", "", key, nemo.address());
    nemo.server.handler = [](const FakeRequest& rq) {
        return FakeReply::error(500, "Internal Server Error", "eroare la " + rq.target, "text/plain");
    };
    QString awb, status, date;
    const std::function<void()> calls[] = {
        [&] { create(); },
        [&] { proc->awbNemoExpres_del("Vanzari", "NX1", status); },
        [&] { proc->awbNemoExpres_status("Vanzari", "NX1", status, date); },
    };
    for (const auto& call : calls) {
        const QString text = errorOf(call);
        EXPECT_TRUE(text.contains("500") && text.contains("***")) << text.toStdString();
        EXPECT_FALSE(showsSecret(text, key)) << text.toStdString();
    }
}

// The label's address goes to the opener with the number percent-encoded
// and no key; an opener that fails is reported.
TEST_F(NemoExpres, PrintOpensLabelAddressWithoutKey)
{
    proc->awbNemoExpres_print("Vanzari", "NX 1&2");
    ASSERT_EQ(opened.opened.size(), 1);
    const QUrl u(opened.opened[0]);
    EXPECT_EQ(u.path(), "/label.php");
    EXPECT_EQ(u.query(QUrl::FullyEncoded), "code=NX%201%262&awb-only=true&output=pdf");
    EXPECT_FALSE(opened.opened[0].contains(nemo.key));
    EXPECT_FALSE(opened.opened[0].contains(QString::fromLatin1(nemo.key.toUtf8().toPercentEncoding())));
    EXPECT_TRUE(nemo.server.requests.isEmpty());

    opened.result = 31;
    EXPECT_THROW(proc->awbNemoExpres_print("Vanzari", "NX1"), Error);
}

// A wrong key, an untrusted certificate, a slow service or a missing account
// row: each a clear error that never shows the key.
TEST_F(NemoExpres, RefusalsNeverShowTheKey)
{
    account("NemoExpres", "Vanzari", "", "", "alta/cheie", nemo.address());
    QString status;
    const QString wrongKey = errorOf([&] { proc->awbNemoExpres_del("Vanzari", "NX1", status); });
    EXPECT_TRUE(wrongKey.contains("403")) << wrongKey.toStdString();
    EXPECT_FALSE(wrongKey.contains("alta")) << wrongKey.toStdString();

    FakeHttpServer untrusted(FakeHttpServer::Tls::Untrusted);
    account("NemoExpres", "Vanzari", "", "", nemo.key, QStringLiteral("127.0.0.1:%1").arg(untrusted.url().port()));
    try {
        create();
        ADD_FAILURE() << "an untrusted certificate was accepted";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpError::Kind::Tls);
        EXPECT_FALSE(e.message().contains(nemo.key));
    }
    EXPECT_TRUE(untrusted.requests.isEmpty());

    account("NemoExpres", "Vanzari", "", "", nemo.key, nemo.address());
    qputenv("KWR_COURIERS_TIMEOUT_MS", "300");
    nemo.server.handler = nullptr;
    nemo.server.replies = {FakeReply::ok(nemo.statusReply, "application/json")};
    nemo.server.replies[0].held = true;
    QString date;
    try {
        proc->awbNemoExpres_status("Vanzari", "NX1", status, date);
        ADD_FAILURE() << "no time-out";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpError::Kind::Timeout);
        EXPECT_FALSE(e.message().contains(nemo.key)) << e.message().toStdString();
    }

    const int before = nemo.server.requests.size();
    const QString missing = errorOf([&] { proc->awbNemoExpres_del("Nimeni", "NX1", status); });
    EXPECT_TRUE(missing.contains("\"NemoExpres\"") && missing.contains("\"Nimeni\"")) << missing.toStdString();
    EXPECT_EQ(nemo.server.requests.size(), before);
}

}  // namespace kwr::test
