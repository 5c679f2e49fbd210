#include "support/ConsoleSuite.h"
#include "support/FakeHttpServer.h"

#include "integrations/TfrmProcedures.h"
#include "integrations/soap/Dcs3.h"
#include "integrations/soap/KwrWebReportService.h"

#include <QTemporaryDir>

namespace kwr::test {

using integrations::TfrmProcedures;

namespace {

const QString kPassword = QStringLiteral("pa<ss&Qira");

// One scripted answer of the back-office: a reply code and text, or an HTTP
// failure when `transport` is set.
struct Reply {
    QString code = QStringLiteral("0");
    QString message;
    bool transport = false;
};

// What one request carried.
struct Sent {
    QString operation;
    QString documentId;
    QString docType;
    QString docNumber;
    QString value;
    QStringList invoices;  // qiraId/number/date/totalValue/currency
};

QStringList invoicesOf(const SoapNode& array)
{
    QStringList out;
    for (const auto& i : array.children)
        out << QStringList{i.childText("qiraId"), i.childText("number"), i.childText("date"),
                           i.childText("totalValue"), i.childText("currency")}
                   .join('/');
    return out;
}

Sent sentOf(const SoapNode& op)
{
    Sent s;
    s.operation = op.name;
    if (const SoapNode* d = op.child("incDocInfo") ? op.child("incDocInfo") : op.child("plDocInfo")) {
        s.documentId = d->childText("documentId");
        s.docType = d->childText("docType");
        s.docNumber = d->childText("docNumber");
        s.value = d->childText("value");
    } else {
        s.documentId = op.childText("documentId");
    }
    if (const SoapNode* a = op.child("clInvoices") ? op.child("clInvoices") : op.child("fnInvoices"))
        s.invoices = invoicesOf(*a);
    return s;
}

std::string describe(const QList<Sent>& calls)
{
    QStringList out;
    for (const auto& c : calls)
        out << QStringList{c.operation, c.documentId, c.docType, c.docNumber, c.value, c.invoices.join(',')}.join(' ');
    return out.join('\n').toStdString();
}

}  // namespace

// Receipts and payments sent to a fake back-office service (rpc/encoded,
// ISO-8859-1) as the console's other modules ask for them.
class BackOfficeExport : public ConsoleSuite<BackOfficeExport> {
public:
    static constexpr const char* kTag = "back_office";

protected:
    void SetUp() override
    {
        ConsoleSuite::SetUp();
        server = std::make_unique<FakeHttpServer>();
        service = std::make_unique<FakeSoapService>(*server, integrations::KWR_QIRA_ImportPortType::binding());
        service->answer = [this](const QString& op, const SoapNode&) {
            const Reply r = replies.isEmpty() ? Reply{} : replies.takeFirst();
            if (r.transport)
                return FakeReply::error(503, "Service Unavailable", "<html>maintenance</html>");
            return service->encodedResponse(op, r.code, r.message);
        };
        // the export's log-in: the password never reaches a log
        check->exec("update web_service set wsdl_address = :a, user_name = 'kwrqira', passw = :p "
                    "where web_service = 'QiraImportDocFin'",
                    {{"a", server->url("/qira/plugins/kwr_import/soap.php").toString()}, {"p", kPassword}});
        check->execScript(R"(
insert into partener (partener, cod_cci, adresa, cod_postal_adresa, reg_comert_jud, reg_comert_nr,
                      reg_comert_data, da_nu_persoana_juridica)
values ('Alfa SRL', 'RO111', 'Str. A 1', '010101', 'J40', '12', '2011-02-03', true),
       ('Ion Ionescu', '1700101000001', 'Str. B 2', '020202', null, null, null, false)
on conflict do nothing;
)");
        proc = std::make_unique<TfrmProcedures>();
    }

    // A financial document of ours settling the listed invoices.
    void addDoc(const QString& date, const QString& tip, const QString& nr, const QString& partener,
                const QString& op, double value)
    {
        check->exec("insert into doc (data_doc, tip_doc, nr_doc, partener, operator, moneda, val_mon, cont_banca, "
                    "cont_banca_eu, reprezentind) values (:d, :t, :n, :p, :o, 'Lei', :v, 'RO49CLIENT', 'RO02OWN', "
                    "'plata facturi')",
                    {{"d", QDate::fromString(date, Qt::ISODate)}, {"t", tip}, {"n", nr}, {"p", partener},
                     {"o", op}, {"v", value}});
    }
    // An invoice (Qira's when qiraId is set) and its settlement by the document.
    void settle(const QString& date, const QString& tip, const QString& nr, const QString& invTip,
                const QString& invNr, double amount, const QString& qiraId, const QString& moneda = "Lei")
    {
        check->exec("insert into doc (data_doc, tip_doc, nr_doc, partener, operator, moneda, val_mon, data_scadenta, "
                    "doc_id_ext) values ('2024-02-01', :t, :n, 'Alfa SRL', :o, :m, :v, '2024-03-01', :q) "
                    "on conflict do nothing",
                    {{"t", invTip}, {"n", invNr}, {"o", qiraId.isEmpty() ? "KWR" : "Qira"}, {"m", moneda},
                     {"v", amount}, {"q", qiraId.isEmpty() ? QVariant() : QVariant(qiraId)}});
        check->exec("insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, "
                    "nr_doc_com, val_com) values (:d, :t, :n, '2024-02-01', :it, :in, :v)",
                    {{"d", QDate::fromString(date, Qt::ISODate)}, {"t", tip}, {"n", nr}, {"it", invTip},
                     {"in", invNr}, {"v", amount}});
    }
    // The doc_web_service rows of a document: metoda|web_service_err.
    QStringList logRows(const QString& date, const QString& tip, const QString& nr)
    {
        QStringList out;
        auto q = check->exec("select web_service || '|' || metoda || '|' || coalesce(web_service_err, '<null>') "
                             "from doc_web_service where data_doc = :d and tip_doc = :t and nr_doc = :n order by ctid",
                             {{"d", QDate::fromString(date, Qt::ISODate)}, {"t", tip}, {"n", nr}});
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    std::unique_ptr<FakeHttpServer> server;
    std::unique_ptr<FakeSoapService> service;
    std::unique_ptr<TfrmProcedures> proc;
    QList<Reply> replies;
};

// Whether, how and in how many requests a document goes, and what comes back.
TEST_F(BackOfficeExport, DocumentsGoAsTheirTypeAndSettlementsSay)
{
    const QString longText = QString(300, 'x') + "sfarsit";
    struct Case {
        const char* name;
        std::function<void()> data;
        QString date, tip, nr;
        QList<Reply> replies;
        QString result;
        QList<Sent> sent;
        QStringList log;
    };
    const Case cases[] = {
        {"made by Qira",
         [&] {
             addDoc("2024-03-04", "Ch_INC", "1", "Alfa SRL", "Qira", 10);
             settle("2024-03-04", "Ch_INC", "1", "FactCI", "QA1", 10, "9001");
         },
         "2024-03-04", "Ch_INC", "1", {}, "", {}, {}},
        {"cash type",
         [&] {
             addDoc("2024-03-04", "DI_Casa", "2", "Alfa SRL", "KWR", 10);
             settle("2024-03-04", "DI_Casa", "2", "FactCI", "QA2", 10, "9002");
         },
         "2024-03-04", "DI_Casa", "2", {}, "", {}, {}},
        {"type fragment",
         [&] {
             addDoc("2024-03-04", "INC", "3", "Alfa SRL", "KWR", 10);
             settle("2024-03-04", "INC", "3", "FactCI", "QA3", 10, "9003");
         },
         "2024-03-04", "INC", "3", {},
         "Web_Service err(KWR): data_doc=04.03.2024 tip_doc=INC nr_doc=3 nu se poate face conversia la tipul de "
         "document din serviciul WEB",
         {}, {}},
        {"no such document", [] {}, "2024-03-04", "Ch_INC", "404", {},
         "Web_Service err(KWR): data_doc=04.03.2024 tip_doc=Ch_INC nr_doc=404 inexistent in doc", {}, {}},
        {"settles only invoices of ours",
         [&] {
             addDoc("2024-03-04", "Ch_INC", "4", "Alfa SRL", "KWR", 10);
             settle("2024-03-04", "Ch_INC", "4", "FactCI", "K4", 10, "");
         },
         "2024-03-04", "Ch_INC", "4", {}, "", {}, {}},
        {"receipt, one request (30 Nov)",
         [&] {
             addDoc("2024-11-30", "OP_INC", "55", "Alfa SRL", "KWR", 150.5);
             settle("2024-11-30", "OP_INC", "55", "FactCI", "QB1", 100, "7001");
             settle("2024-11-30", "OP_INC", "55", "FactCI", "QB2", 50.5, "7002", "eur");
         },
         "2024-11-30", "OP_INC", "55", {{"0", ""}}, "",
         {{"docIncasareInsert", "2024-11-30OP_INC55", "paymentOrder", "55", "150.5",
           {"7001/QB1/2024-02-01/100/RON", "7002/QB2/2024-02-01/50.5/EUR"}}},
         {"Qira|docIncasareInsert|"}},
        {"receipt settling a supplier invoice (1 Jan)",
         [&] {
             addDoc("2024-01-01", "Ch_INC", "9", "Alfa SRL", "KWR", 80);
             settle("2024-01-01", "Ch_INC", "9", "FactFI", "QC1", 80, "7101");
         },
         "2024-01-01", "Ch_INC", "9", {{"0", ""}}, "",
         {{"docPlataInsert", "2024-01-1Ch_INC9", "", "9", "-80", {"7101/QC1/2024-02-01/-80/RON"}}},
         {"Qira|docPlataInsert|"}},
        {"the first invoice by key decides, a compensation included",
         [&] {
             addDoc("2024-03-10", "OP_INC", "7", "Alfa SRL", "KWR", 30);
             settle("2024-03-10", "OP_INC", "7", "FactFI", "QK2", 20, "7902");
             check->exec("insert into doc (data_doc, tip_doc, nr_doc, partener, operator, moneda, val_mon, "
                         "doc_id_ext) values ('2024-01-15', 'FactCI', 'QK1', 'Alfa SRL', 'Qira', 'Lei', 10, '7901')");
             check->exec("insert into doc_comp values ('2024-03-10', 'OP_INC', '7', '2024-01-15', 'FactCI', 'QK1', "
                         "10)");
         },
         "2024-03-10", "OP_INC", "7", {{"0", ""}}, "",
         {{"docIncasareInsert", "2024-03-10OP_INC7", "paymentOrder", "7", "30",
           {"7901/QK1/2024-01-15/10/RON", "7902/QK2/2024-02-01/20/RON"}}},
         {"Qira|docIncasareInsert|"}},
        {"payment order settling a customer invoice goes as a negated receipt",
         [&] {
             addDoc("2024-03-11", "OP_PL", "8", "Ion Ionescu", "KWR", 25);
             settle("2024-03-11", "OP_PL", "8", "FactCI", "QL1", 25, "8001");
         },
         "2024-03-11", "OP_PL", "8", {{"0", ""}}, "",
         {{"docIncasareInsert", "2024-03-11OP_PL8", "paymentOrder", "8", "-25", {"8001/QL1/2024-02-01/-25/RON"}}},
         {"Qira|docIncasareInsert|"}},
        {"positive and negative invoices",
         [&] {
             check->exec("delete from doc_fin where data_doc_fin = '2024-03-05' and tip_doc_fin = 'Ch_INC' "
                         "and nr_doc_fin = '123'");
             check->exec("delete from doc where data_doc = '2024-03-05' and tip_doc = 'Ch_INC' and nr_doc = '123'");
             addDoc("2024-03-05", "Ch_INC", "123", "Alfa SRL", "KWR", 60);
             settle("2024-03-05", "Ch_INC", "123", "FactCI", "QD1", 100, "7201");
             settle("2024-03-05", "Ch_INC", "123", "FactCI", "QD2", -40, "7202");
         },
         "2024-03-05", "Ch_INC", "123", {{"0", ""}, {"0", ""}}, "",
         {{"docIncasareInsert", "2024-03-5Ch_INC123", "receipt", "123", "100", {"7201/QD1/2024-02-01/100/RON"}},
          {"docIncasareInsert", "2024-03-5Ch_INC1230", "receipt", "1230", "-40", {"7202/QD2/2024-02-01/-40/RON"}}},
         {"Qira|docIncasareInsert|", "Qira|docIncasareInsert|"}},
        {"payment split: its number as text",
         [&] {
             addDoc("2024-03-06", "OP_PL", "78", "Alfa SRL", "KWR", 20);
             settle("2024-03-06", "OP_PL", "78", "FactFI", "QE1", 30, "7301");
             settle("2024-03-06", "OP_PL", "78", "FactFI", "QE2", -10, "7302");
         },
         "2024-03-06", "OP_PL", "78", {{"0", ""}, {"0", ""}}, "",
         {{"docPlataInsert", "2024-03-6OP_PL78", "paymentOrder", "78", "30", {"7301/QE1/2024-02-01/30/RON"}},
          {"docPlataInsert", "2024-03-6OP_PL780", "paymentOrder", "780", "-10", {"7302/QE2/2024-02-01/-10/RON"}}},
         {"Qira|docPlataInsert|", "Qira|docPlataInsert|"}},
        {"nothing left: two cancels",
         [&] { addDoc("2024-03-07", "Ch_INC", "88", "Ion Ionescu", "KWR", 20); },
         "2024-03-07", "Ch_INC", "88", {{"0", ""}, {"0", ""}}, "",
         {{"docPlataCancel", "2024-03-7Ch_INC88", "", "", "", {}},
          {"docPlataCancel", "2024-03-7Ch_INC880", "", "", "", {}}},
         {"Qira|docPlataInsert|", "Qira|docPlataInsert|"}},
        {"first rejected, second accepted",
         [&] {
             addDoc("2024-03-08", "CardINC", "5", "Alfa SRL", "KWR", 60);
             settle("2024-03-08", "CardINC", "5", "FactCI", "QF1", 100, "7401");
             settle("2024-03-08", "CardINC", "5", "FactCI", "QF2", -40, "7402");
         },
         "2024-03-08", "CardINC", "5", {{"12", "factura necunoscuta"}, {"0", ""}}, "",
         {{"docIncasareInsert", "2024-03-8CardINC5", "creditCard", "5", "100", {"7401/QF1/2024-02-01/100/RON"}},
          {"docIncasareInsert", "2024-03-8CardINC50", "creditCard", "50", "-40", {"7402/QF2/2024-02-01/-40/RON"}}},
         {"Qira|docIncasareInsert|factura necunoscuta", "Qira|docIncasareInsert|"}},
        {"long refusal: whole text returned, cut in the log",
         [&] {
             addDoc("2024-03-09", "CEC_INC", "6", "Alfa SRL", "KWR", 10);
             settle("2024-03-09", "CEC_INC", "6", "FactCI", "QG1", 10, "7501");
         },
         "2024-03-09", "CEC_INC", "6", {{"3", longText}}, longText,
         {{"docIncasareInsert", "2024-03-9CEC_INC6", "cheque", "6", "10", {"7501/QG1/2024-02-01/10/RON"}}},
         {"Qira|docIncasareInsert|" + longText.left(255)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.data();
        replies = c.replies;
        service->calls.clear();
        const QString result = proc->docFinUpdInsQira(QDate::fromString(c.date, Qt::ISODate), c.tip, c.nr);
        EXPECT_EQ(result, c.result);
        QList<Sent> sent;
        for (const auto& op : service->calls)
            sent << sentOf(op);
        std::string expected = describe(c.sent);
        EXPECT_EQ(describe(sent), expected);
        EXPECT_EQ(logRows(c.date, c.tip, c.nr), c.log);
    }
    EXPECT_TRUE(service->problems.isEmpty()) << service->problems.join('\n').toStdString();
}

// A transport failure is reply code "99" with its text, logged; the
// password appears neither in the result nor in any log.
TEST_F(BackOfficeExport, TransportFailureIsCode99)
{
    addDoc("2024-04-01", "Ch_INC", "31", "Alfa SRL", "KWR", 10);
    settle("2024-04-01", "Ch_INC", "31", "FactCI", "QH1", 10, "7601");
    replies = {Reply{"", "", true}};
    const QString result = proc->docFinUpdInsQira(QDate(2024, 4, 1), "Ch_INC", "31");
    EXPECT_TRUE(result.contains("503")) << result.toStdString();
    EXPECT_FALSE(result.contains(kPassword));
    EXPECT_EQ(logRows("2024-04-01", "Ch_INC", "31"), QStringList{"Qira|docIncasareInsert|" + result.left(255)});
}

// The client's data as the service reads it: the company as entity text,
// letters Latin-1 lacks as character references; the logged request masks
// the password, the reply is logged too.
TEST_F(BackOfficeExport, ClientTextAndMaskedLog)
{
    const QString partner = QString::fromUtf8("Firma \"Alfa\" <Beta> & Fiii l'Ștefănescu SRL");
    check->exec("insert into partener (partener, cod_cci, da_nu_persoana_juridica) values (:p, 'RO222', true)",
                {{"p", partner}});
    addDoc("2024-04-02", "Ch_INC", "32", partner, "KWR", 10);
    settle("2024-04-02", "Ch_INC", "32", "FactCI", "QI1", 10, "7701");
    replies = {Reply{}};
    server->requests.clear();
    EXPECT_EQ(proc->docFinUpdInsQira(QDate(2024, 4, 2), "Ch_INC", "32"), "");
    ASSERT_EQ(service->calls.size(), 1);
    const SoapNode* client = service->calls[0].child("clientInfo");
    ASSERT_TRUE(client);
    EXPECT_EQ(client->childText("company"),
              QString::fromUtf8("Firma &quot;Alfa&quot; &lt;Beta&gt; - Fiii l&apos;Ștefănescu SRL"));
    EXPECT_EQ(client->childText("clientType"), "legalEntity");
    EXPECT_EQ(client->childText("fiscalCode"), "RO222");
    ASSERT_EQ(server->requests.size(), 1);
    const QByteArray raw = server->requests[0].body;
    EXPECT_TRUE(raw.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    EXPECT_TRUE(raw.contains("&#536;tef&#259;nescu")) << raw.toStdString();
    EXPECT_FALSE(raw.contains('?' + QByteArray("tef")));

    QStringList logged;
    auto q = check->exec("select tip_cerere, cerere from log_qira where data_doc = '2024-04-02' and tip_doc = 'Ch_INC' "
                         "and nr_doc = '32' order by id");
    while (q.next())
        logged << q.value(0).toString() + ':' + q.value(1).toString();
    ASSERT_EQ(logged.size(), 2);
    EXPECT_TRUE(logged[0].startsWith("C:"));
    EXPECT_TRUE(logged[0].contains(">***</password>")) << logged[0].toStdString();
    EXPECT_FALSE(logged[0].contains("pa&lt;ss")) << logged[0].toStdString();
    EXPECT_FALSE(logged[0].contains(kPassword));
    EXPECT_TRUE(logged[0].contains("kwrqira"));
    EXPECT_TRUE(logged[1].startsWith("R:"));
    EXPECT_TRUE(logged[1].contains("<errorCode xsi:type=\"xsd:string\">0</errorCode>"));
}

// Only back-office calls are logged: a print through the print client made
// right after an export adds nothing under the exported document's key.
TEST_F(BackOfficeExport, PrintsAreNotLogged)
{
    addDoc("2024-04-03", "Ch_INC", "33", "Alfa SRL", "KWR", 10);
    settle("2024-04-03", "Ch_INC", "33", "FactCI", "QJ1", 10, "7801");
    replies = {Reply{}};
    ASSERT_EQ(proc->docFinUpdInsQira(QDate(2024, 4, 3), "Ch_INC", "33"), "");
    const int before = check->scalar("select count(*) from log_qira").toInt();

    QTemporaryDir tmp;
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    FakeHttpServer reports;
    FakeSoapService report(reports, integrations::KwrWebReport::binding());
    report.answer = [&](const QString& op, const SoapNode&) { return report.resultBytes(op, "%PDF-1.4\n%%EOF\n"); };
    vReportHost = QStringLiteral("127.0.0.1:%1").arg(reports.url().port());
    vReportScheme = QStringLiteral("http");
    RecordingOpener opened;
    setOpener(&opened);
    EXPECT_EQ(proc->printDocNume(QDate(2024, 4, 3), "Ch_INC", "33", false, "Chitanta", "chit", "open", 1), "");
    EXPECT_EQ(proc->printDoc(QDate(2024, 4, 3), "Ch_INC", "33", false, "Chitanta"), "");
    qunsetenv("TMPDIR");
    EXPECT_EQ(report.calls.size(), 2);
    EXPECT_EQ(check->scalar("select count(*) from log_qira").toInt(), before);
}

}  // namespace kwr::test
