#include "FakeCouriers.h"

namespace kwr::test {

FakeFanCourier::FakeFanCourier()
{
    loginReply = FakeReply::ok(R"({"status":"success","data":{"token":")" + token.toUtf8() + R"(","expiresAt":"x"}})",
                               "application/json");
    server.handler = [this](const FakeRequest& rq) {
        const QByteArray path = rq.path();
        auto refuse = [&] {
            refused << QString::fromLatin1(path);
            return FakeReply::error(401, "Unauthorized", R"({"status":"error","message":"Unauthenticated."})",
                                    "application/json");
        };
        if (path == "/login") {
            if (rq.formValue("username") != user || rq.formValue("password") != pass)
                return refuse();
            return loginReply;
        }
        if (path.endsWith(".php")) {
            if (rq.formValue("username") != user || rq.formValue("user_pass") != pass
                || rq.formValue("client_id") != clientId)
                return refuse();
            if (path == "/import_awb_integrat.php")
                return FakeReply::ok(uploadReply, "text/html");
            if (path == "/view_awb_integrat_pdf.php")
                return FakeReply::ok(label, "application/pdf");
            if (path == "/delete_awb_integrat.php")
                return FakeReply::ok(deleteReply, "text/html");
        }
        if (rq.header("Authorization") != "Bearer " + token.toUtf8())
            return refuse();
        if (path == "/intern-awb" && rq.method == "POST")
            return FakeReply::ok(createReply, "application/json");
        if (path == "/awb/label" && rq.method == "GET")
            return FakeReply::ok(label, "application/pdf");
        if (path == "/awb" && rq.method == "DELETE")
            return FakeReply::ok(deleteReply, "application/json");
        return FakeReply::error(404, "Not Found", "nu exista");
    };
}

FakeDpd::FakeDpd()
{
    server.handler = [this](const FakeRequest& rq) {
        const QByteArray path = rq.path();
        const QByteArray basic = "Basic " + (user + ':' + pass).toUtf8().toBase64();
        const bool queryAccount = (rq.queryValue("username") == user || rq.queryValue("user_name") == user)
            && rq.queryValue("password") == pass;
        const bool pickup = path == "/cr/cr_applet_upload.php";
        if (rq.header("Authorization") != basic || (!pickup && !queryAccount)) {
            refused << QString::fromLatin1(path);
            return FakeReply::error(401, "Unauthorized", "<html><body><h1>401 Authorization Required</h1></body></html>");
        }
        if (path == "/shipment")
            return createReply;
        if (path == "/shipment/cancel")
            return FakeReply::ok(cancelReply, "application/json");
        if (path == "/parcel_interface/parcel_datasend.php")
            return FakeReply::ok(dataSendReply, "application/json");
        if (pickup && rq.method == "POST")
            return FakeReply::ok(pickupReply, "text/plain");
        if (path == "/print")
            return FakeReply::ok(label, label.startsWith('{') ? "application/json" : "application/pdf");
        return FakeReply::error(404, "Not Found", "nu exista");
    };
}

FakeNemoExpres::FakeNemoExpres()
{
    server.handler = [this](const FakeRequest& rq) {
        const QByteArray path = rq.path();
        const QByteArray statusPrefix = "/statusawb/";
        const bool status = path.startsWith(statusPrefix);
        const QString given = status ? QString::fromUtf8(QByteArray::fromPercentEncoding(path.mid(statusPrefix.size())))
                                     : rq.queryValue("key");
        if (rq.method != "POST" || given != key) {
            refused << QString::fromLatin1(path);
            return FakeReply::error(403, "Forbidden", R"({"isError":true,"messages":["Cheie invalida"]})",
                                    "application/json");
        }
        data << rq.formValue("data");
        if (path == "/newawb.php")
            return FakeReply::ok(createReply, "application/json");
        if (path == "/deleteawb.php")
            return FakeReply::ok(deleteReply, "application/json");
        if (status)
            return FakeReply::ok(statusReply, "application/json");
        return FakeReply::error(404, "Not Found", "nu exista");
    };
}

QString FakeNemoExpres::address() const { return QStringLiteral("127.0.0.1:%1").arg(server.url().port()); }

namespace {

SoapBinding urgentBinding()
{
    SoapBinding b = SoapBinding::literal12(QStringLiteral("UrgentCurier"));
    b.soapAction = QStringLiteral("UrgentCurier/%operationName%");
    return b;
}

}  // namespace

FakeUrgentCurier::FakeUrgentCurier() : soap(server, urgentBinding())
{
    soap.answer = [this](const QString& op, const SoapNode& rq) {
        if (op == "LoginUser") {
            if (rq.childText("Username") != user || rq.childText("Password") != pass)
                return soap.fault("Client", "Utilizator sau parola gresita");
            return soap.result(op, op + "Result", token.toHtmlEscaped());
        }
        if (rq.childText("Token") != token)
            return soap.fault("Client", "Token invalid");
        if (op == "NewAwb")
            return soap.result(op, op + "Result", newAwb.toHtmlEscaped());
        if (op == "DeleteAwb")
            return soap.result(op, op + "Result", deleted);
        if (op == "PrintLabels")
            return soap.resultBytes(op, label, op + "Result");
        if (results.contains(op))
            return soap.result(op, op + "Result", results.value(op));
        return soap.fault("Server", "operatie neasteptata " + op);
    };
}

QString FakeUrgentCurier::address() const { return QStringLiteral("127.0.0.1:%1").arg(server.url().port()); }

FakeMemex::FakeMemex() : soap(server, SoapBinding::literal12(QStringLiteral("http://tempuri.org/")))
{
    soap.answer = [this](const QString& op, const SoapNode& rq) {
        const SoapNode* token = rq.child("AuthToken");
        if (!token || token->childText("UserName") != user || token->childText("Password") != pass)
            return soap.fault("Client", "Autentificare esuata");
        const QString head = QStringLiteral("<responseCode>%1</responseCode><responseDescription>%2"
                                            "</responseDescription>")
                                 .arg(responseCode)
                                 .arg(responseDescription.toHtmlEscaped());
        if (op == "CreateShipment")
            return soap.result(op, op + "Result",
                               head + (packageNo.isEmpty() ? QString()
                                                           : "<PackageNo>" + packageNo.toHtmlEscaped() + "</PackageNo>"));
        if (op == "GetLabel") {
            QString items;
            for (qsizetype i = 0; i < labels.size(); ++i)
                items += QStringLiteral("<Label><ParcelID>P%1</ParcelID><MimeFormat>PDF</MimeFormat><MimeData>%2"
                                        "</MimeData></Label>")
                             .arg(i)
                             .arg(QString::fromLatin1(labels[i].toBase64()));
            return soap.result(op, op + "Result", head + "<LabelData>" + items + "</LabelData>");
        }
        if (results.contains(op))
            return soap.result(op, op + "Result", results.value(op));
        return soap.fault("Server", "operatie neasteptata " + op);
    };
}

QString FakeMemex::url() const { return server.url(QStringLiteral("/ServiceObject.asmx")).toString(); }

QString FakeDpd::address() const { return QStringLiteral("127.0.0.1:%1").arg(server.url().port()); }

QString FakeFanCourier::address() const { return QStringLiteral("127.0.0.1:%1").arg(server.url().port()); }

}  // namespace kwr::test
