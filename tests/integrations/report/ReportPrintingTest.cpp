#include "support/ConsoleSuite.h"
#include "support/FakeHttpServer.h"
#include "support/TestFiles.h"

#include "integrations/TfrmProcedures.h"
#include "data/Settings.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace kwr::test {

using integrations::TfrmProcedures;

namespace {

const QByteArray kPdf = "%PDF-1.4\n% raport de proba\n%%EOF\n";

QStringList elementNames(const SoapNode& n)
{
    QStringList out;
    for (const auto& c : n.children)
        out << c.name;
    return out;
}

}  // namespace

// The report operations against a fake report service over TLS that the
// run's CA signs: requests, files, hand-overs and every kind of failure.
class ReportPrinting : public ConsoleSuite<ReportPrinting> {
public:
    static constexpr const char* kTag = "report_printing";

protected:
    void SetUp() override
    {
        ConsoleSuite::SetUp();
        ASSERT_TRUE(tmp.isValid());
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        qputenv("KWR_REPORT_INVOICE_FOLDER", tmp.filePath("ExpFacturi").toLocal8Bit());
        QDir().mkpath(tmp.filePath("ExpFacturi"));
        server = std::make_unique<FakeHttpServer>(FakeHttpServer::Tls::Trusted);
        service = std::make_unique<FakeSoapService>(*server, integrations::KwrWebReport::binding());
        service->answer = [this](const QString& op, const SoapNode&) { return service->resultBytes(op, pdf); };
        vReportHost = QStringLiteral("127.0.0.1:%1").arg(server->url().port());
        vReportScheme = QStringLiteral("https");
        setOpener(&opened);
        setProcessLauncher(&spooler);
        proc = std::make_unique<TfrmProcedures>();
    }
    void TearDown() override
    {
        setProcessLauncher(nullptr);
        qunsetenv("TMPDIR");
        qunsetenv("KWR_REPORT_INVOICE_FOLDER");
        qunsetenv("KWR_REPORT_TIMEOUT_MS");
        ConsoleSuite::TearDown();
    }

    QString folder() const { return tmp.path() + "/kwr-system-" + QString::number(::getuid()); }
    QStringList filesWritten() const
    {
        return QDir(folder()).entryList(QDir::Files) + QDir(tmp.filePath("ExpFacturi")).entryList(QDir::Files);
    }

    QTemporaryDir tmp;
    std::unique_ptr<FakeHttpServer> server;
    std::unique_ptr<FakeSoapService> service;
    std::unique_ptr<TfrmProcedures> proc;
    RecordingOpener opened;
    RecordingLauncher spooler;
    QByteArray pdf = kPdf;
};

// Each operation asks for its report with the elements it sets (and no
// other), dates at 00:00 or 12:00 UTC, and hands the PDF over as a file.
TEST_F(ReportPrinting, EachOperationSendsItsRequestAndHandsOverThePdf)
{
    const QDate d(2024, 5, 3);
    struct Case {
        const char* name;
        std::function<QString()> run;
        QString operation;
        QString paramsElement;
        QStringList elements;  // of the parameters element, in order
        QString date;          // dataDoc / dataList / dataIncep
        QString file;
    };
    const Case cases[] = {
        {"printDoc", [&] { return proc->printDoc(d, "FCT", "A12", true, "FacturaFiscala"); }, "printDoc",
         "paramsCall", {"dataDoc", "marcheazaListare", "nrDoc", "tipDoc"}, "2024-05-03T00:00:00.000Z", "rpt.pdf"},
        {"printDocNume", [&] { return proc->printDocNume(d, "FCT", "A12", false, "FacturaFiscala", "F 1", "open", 1); },
         "printDoc", "paramsCall", {"dataDoc", "marcheazaListare", "nrDoc", "tipDoc"}, "2024-05-03T12:00:00.000Z",
         "F 1.pdf"},
        {"printDocNumeDuplex",
         [&] { return proc->printDocNumeDuplex(d, "FCT", "A12", false, "FacturaFiscala", "F 2", "open", 1); },
         "printDoc", "paramsCall", {"dataDoc", "marcheazaListare", "nrDoc", "tipDoc"}, "2024-05-03T00:00:00.000Z",
         "F 2.pdf"},
        {"printDocNumeSlv",
         [&] { return proc->printDocNumeSlv(d, "FCT", "A12", false, "FacturaFiscala", "F 3", "open", 1); },
         "printDoc", "paramsCall", {"dataDoc", "marcheazaListare", "nrDoc", "tipDoc"}, "2024-05-03T00:00:00.000Z",
         "ExpFacturi/F 3.pdf"},
        {"printFoaieParcurs", [&] { return proc->printFoaieParcurs(d, "FP7", "FoaieParcurs"); }, "printFoaieParcurs",
         "parametersClass", {"dataDoc", "nrDoc"}, "2024-05-03T12:00:00.000Z", "rpt.pdf"},
        {"printDocFaraTip", [&] { return proc->printDocFaraTip(d, "X9", "Chitanta"); }, "printDocFaraTip",
         "parametersClass", {"dataDoc", "nrDoc"}, "2024-05-03T12:00:00.000Z", "rpt.pdf"},
        {"printRaportUnParam", [&] { return proc->printRaportUnParam("77", "Fisa", "Fisa: 77?", "open", 1); },
         "printRaportUnParam", "parametersClass", {"nrDoc"}, {}, "Fisa: 77?.pdf"},
        {"printConfInstPlata",
         [&] { return proc->printConfInstPlata(d, "L1", "P001", "where x", "Conf", "conf", "open", 1); },
         "printConfInstPlata", "paramsCall", {"dataList", "numeLista", "partener"}, "2024-05-03T00:00:00.000Z",
         "conf.pdf"},
        {"printRaportDataList",
         [&] {
             return proc->printRaportDataList(d, d.addDays(27), d, d, d, d, "EUR", 4.9731, "Balanta", "cont like '4%'",
                                              "Bal", "bal", "open", 1);
         },
         "printRaportDataList", "paramDataList",
         {"cursRaportare", "dataIncep", "dataIncepBal", "dataIncepFin", "dataSf", "dataSfBal", "dataSfFin",
          "monedaRaportare", "titluRaport", "whereClause"},
         "2024-05-03T12:00:00.000Z", "bal.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service->calls.clear();
        opened.opened.clear();
        EXPECT_EQ(c.run(), QString());
        ASSERT_EQ(service->calls.size(), 1);
        const SoapNode& op = service->calls[0];
        EXPECT_EQ(op.name, c.operation);
        EXPECT_EQ(elementNames(op), (QStringList{"accessPoint", c.paramsElement}));
        const SoapNode* access = op.child("accessPoint");
        EXPECT_EQ(elementNames(*access), (QStringList{"dataBase", "fileType", "password", "reportName", "user"}));
        EXPECT_EQ(access->childText("user"), "KWR");
        EXPECT_EQ(access->childText("password"), "kqz");
        EXPECT_EQ(access->childText("dataBase"), vDatabase);
        EXPECT_EQ(access->childText("fileType"), "pdf");
        const SoapNode* params = op.child(c.paramsElement);
        EXPECT_EQ(elementNames(*params), c.elements);
        if (!c.date.isEmpty()) {
            const SoapNode& first = params->children.front();
            EXPECT_EQ(first.name == "cursRaportare" ? params->childText("dataIncep") : first.text, c.date);
        }
        const QString file = c.file.startsWith("ExpFacturi/") ? tmp.filePath(c.file) : folder() + "/" + c.file;
        EXPECT_EQ(readFile(file), kPdf);
        EXPECT_EQ(opened.opened, QStringList{file});
    }
    const SoapNode& last = service->calls[0];
    EXPECT_EQ(last.child("paramDataList")->childText("cursRaportare"), "4.9731");
    EXPECT_EQ(last.child("paramDataList")->childText("dataSf"), "2024-05-30T12:00:00.000Z");
    EXPECT_TRUE(service->problems.isEmpty()) << qPrintable(service->problems.join('\n'));
    EXPECT_EQ(server->requests.last().target, "/JavaReportService/KwrWebReportService?WSDL");

    // the two-parameter report sends its texts as plain parameters
    service->calls.clear();
    EXPECT_EQ(proc->printRaportDoiParam("Vanzari", "an = 2024", "Vz", "vz", "open", 1), QString());
    EXPECT_EQ(elementNames(service->calls[0]), (QStringList{"accessPoint", "pTitluRaport", "pWhere"}));
    EXPECT_EQ(service->calls[0].childText("pWhere"), "an = 2024");
}

TEST_F(ReportPrinting, FileNamesCopiesAndVerbs)
{
    const QDate d(2024, 5, 3);
    // named files are cleaned; the others keep the name but never leave the folder
    proc->printDocNume(d, "FCT", "1", false, "R", "Factura 12/2024: client?", "open", 1);
    EXPECT_TRUE(QFile::exists(folder() + "/Factura 122024 client.pdf"));
    const int before = server->requests.size();
    EXPECT_THROW(proc->printRaportUnParam("1", "R", "Factura 12/2024: client?", "open", 1), Error);
    EXPECT_EQ(server->requests.size(), before);

    struct Case {
        const char* name;
        QString verb;
        int copies;
        bool duplex;
        int openerResult;
        QStringList opened;
        QList<QStringList> spooled;
        QString result;
    };
    const QString f = folder() + "/doc.pdf";
    const QString noProgram = TfrmProcedures::shellResultText(31);
    const Case cases[] = {
        {"no copies: saved only", "open", 0, false, 42, {}, {}, {}},
        {"opened twice", "open", 2, false, 42, {f, f}, {}, {}},
        {"opener fails", "open", 1, false, 2, {f}, {}, TfrmProcedures::shellResultText(2)},
        {"printed three times", "print", 3, false, 42, {}, {{"lp", f}, {"lp", f}, {"lp", f}}, {}},
        {"printed two-sided", "print", 1, true, 42, {}, {{"lp", "-o", "sides=two-sided-long-edge", f}}, {}},
        {"unknown verb", "edit", 1, false, 42, {}, {}, noProgram},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened.opened.clear();
        opened.result = c.openerResult;
        spooler.started.clear();
        QFile::remove(f);
        const QString result = c.duplex ? proc->printDocNumeDuplex(d, "FCT", "1", false, "R", "doc", c.verb, c.copies)
                                        : proc->printDocNume(d, "FCT", "1", false, "R", "doc", c.verb, c.copies);
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(QFile::exists(f));
        EXPECT_EQ(opened.opened, c.opened);
        EXPECT_EQ(spooler.started, c.spooled);
    }
    // a spooler that does not start is reported like a missing program
    spooler.started.clear();
    spooler.result = false;
    EXPECT_EQ(proc->printRaportUnParam("1", "R", "doc", "print", 1), noProgram);
    EXPECT_TRUE(noProgram.contains("acestui tip de fisier\rAceasta eroare"));

    // two printDoc calls share rpt.pdf: the second replaces the first
    proc->printDoc(d, "FCT", "1", false, "R");
    pdf = "%PDF-1.7 second";
    proc->printDoc(d, "FCT", "2", false, "R");
    EXPECT_EQ(readFile(folder() + "/rpt.pdf"), "%PDF-1.7 second");

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Faults, transport failures, time-outs, untrusted certificates and replies
// that are no PDF: a clear error, nothing written, nothing opened, no secret.
TEST_F(ReportPrinting, FailuresWriteAndOpenNothing)
{
    const QDate d(2024, 5, 3);
    const QString detail = QStringLiteral("<ns2:Exception xmlns:ns2=\"%1\"><message>Raportul R nu exista</message>"
                                          "</ns2:Exception>")
                               .arg(integrations::KwrWebReport::binding().ns);
    struct Case {
        const char* name;
        std::function<FakeReply()> reply;
        QString expected;
        bool timesOut = false;  // the others keep the service's own time-out: they must not time out
    };
    const Case cases[] = {
        {"typed fault", [&] { return service->fault("Server", "Raportul R nu exista", detail); },
         "Raportul R nu exista"},
        {"HTML 500", [] { return FakeReply::error(500, "Internal Server Error", "<html><h1>Login kqz refuzat</h1>"); },
         "HTTP 500 Internal Server Error: Login *** refuzat"},
        {"not a PDF", [&] { return service->result("printDoc", "return", QString::fromLatin1(QByteArray("<html>Eroare").toBase64())); },
         "nu a trimis un fisier PDF pentru raportul R: Eroare"},
        {"not a PDF, quoting the password",
         [&] { return service->result("printDoc", "return", QString::fromLatin1(QByteArray("Parola kqz refuzata").toBase64())); },
         "nu a trimis un fisier PDF pentru raportul R: Parola *** refuzata"},
        {"cut body",
         [&] {
             FakeReply r = service->resultBytes("printDoc", QByteArray(4000, 'x'));
             r.cutAfter = 900;
             return r;
         },
         "a esuat"},
        {"cut chunked body",
         [&] {
             FakeReply r = service->resultBytes("printDoc", QByteArray(4000, 'x'));
             r.chunked = true;
             r.cutAfter = 900;
             return r;
         },
         ""},
        {"no reply within the time-out",
         [&] {
             FakeReply r = service->resultBytes("printDoc", kPdf);
             r.held = true;
             return r;
         },
         "nu a raspuns in 0.4 secunde", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.timesOut)
            qputenv("KWR_REPORT_TIMEOUT_MS", "400");
        else
            qunsetenv("KWR_REPORT_TIMEOUT_MS");
        server->handler = [&](const FakeRequest&) { return c.reply(); };
        try {
            proc->printDocNume(d, "FCT", "1", false, "R", "doc", "open", 1);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(c.expected)) << qPrintable(e.message());
            EXPECT_FALSE(e.message().contains("kqz")) << qPrintable(e.message());
        }
        EXPECT_EQ(filesWritten(), QStringList());
        EXPECT_TRUE(opened.opened.isEmpty());
    }
    qunsetenv("KWR_REPORT_TIMEOUT_MS");

    server->handler = [&](const FakeRequest&) { return service->fault("Server", "Raportul R nu exista", detail); };
    try {
        proc->printDoc(d, "FCT", "1", false, "R");
        ADD_FAILURE() << "no fault";
    } catch (const KwrWebReportService::Exception& e) {
        EXPECT_EQ(e.message_.value_or("-"), "Raportul R nu exista");
    }

    // an untrusted certificate stops the call before anything is sent
    FakeHttpServer forged(FakeHttpServer::Tls::Untrusted);
    vReportHost = QStringLiteral("127.0.0.1:%1").arg(forged.url().port());
    EXPECT_THROW(proc->printDoc(d, "FCT", "1", false, "R"), HttpError);
    EXPECT_TRUE(forged.requests.isEmpty());
    EXPECT_EQ(filesWritten(), QStringList());
}

// A long report's time-out belongs to its call: the next call on the same
// client runs with its own. The long reports are answered 0.8 s late, past
// the short time-out (later on a busy machine, still well within their own
// of ten minutes and more); the others get no answer before they give up.
TEST_F(ReportPrinting, TimeOutsDoNotCarryOver)
{
    qputenv("KWR_REPORT_TIMEOUT_MS", "400");
    service->answer = [&](const QString& op, const SoapNode&) {
        FakeReply r = service->resultBytes(op, kPdf);
        if (op == "printRaportDoiParam" || op == "printConfInstPlata")
            r.delayMs = 800;
        else
            r.held = true;
        return r;
    };
    EXPECT_EQ(proc->printRaportDoiParam("Vanzari", "1=1", "Vz", "vz", "open", 1), QString());
    EXPECT_THROW(proc->printRaportUnParam("1", "R", "unu", "open", 1), HttpError);
    EXPECT_EQ(proc->printConfInstPlata(QDate(2024, 1, 2), "L", "P", "", "C", "conf", "open", 1), QString());
    EXPECT_THROW(proc->printDoc(QDate(2024, 1, 2), "FCT", "1", false, "R"), HttpError);
    EXPECT_FALSE(QFile::exists(folder() + "/unu.pdf"));
}

TEST_F(ReportPrinting, InvoiceFolderAndPrivateTempFolder)
{
    const QDate d(2024, 5, 3);
    qputenv("KWR_REPORT_INVOICE_FOLDER", tmp.filePath("missing").toLocal8Bit());
    EXPECT_THROW(proc->printDocNumeSlv(d, "FCT", "1", false, "R", "f", "open", 1), Error);
    EXPECT_TRUE(opened.opened.isEmpty());

    // a folder others may enter is not used
    QDir().mkpath(folder());
    ::chmod(QFile::encodeName(folder()).constData(), 0755);
    EXPECT_THROW(proc->printDoc(d, "FCT", "1", false, "R"), Error);
    EXPECT_FALSE(QFile::exists(folder() + "/rpt.pdf"));
}

TEST_F(ReportPrinting, ComboOfReportTypesAndShortBalanceSheet)
{
    struct Case {
        QString tipizat;
        bool strict, valuta;
        QStringList items;
    };
    const Case cases[] = {
        {"FACT", true, false, {"FacturaAnexa", "FacturaFiscala"}},
        {"FACT", true, true, {"FacturaValuta"}},
        {"fact", false, false, {"FacturaAvans", "FacturaExterna"}},
        {"FACT", false, true, {}},
        {"NIMIC", true, false, {}},
    };
    QComboBox combo;
    combo.addItem("vechi");
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.tipizat));
        EXPECT_FALSE(proc->umpleComboBoxTipizate(&combo, c.tipizat, c.strict, c.valuta));
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items << combo.itemText(i);
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(combo.currentIndex(), c.items.isEmpty() ? -1 : 0);
    }
    EXPECT_FALSE(proc->dsRaportTipizate->isOpen());

    const QString target = tmp.filePath("bilant.pdf");
    EXPECT_FALSE(proc->fisierBilantScurt(2024, "12", target));
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(server->requests.isEmpty());
}

}  // namespace kwr::test
