#pragma once

#include "core/proc/TfrmProc.h"
#include "core/proc/TfrmProcedures.h"
#include "integrations/soap/Dcs3.h"
#include "integrations/soap/KwrWebReportService.h"
#include "platform/net/SoapClient.h"

#include <QDate>
#include <QDomDocument>
#include <optional>

class QComboBox;

namespace kwr::integrations {

// The procedure library with its service operations: report printing
// through the report web service and the clients other modules share.
class TfrmProcedures : public kwr::TfrmProcedures {
    Q_OBJECT
public:
    explicit TfrmProcedures(QObject* parent = nullptr);

    SoapClient HTTPRIO1;
    SoapClient HTTPRIOPrintDoc;
    SoapClient HttprioStima;

    Dataset* dsRaportTipizate;
    Dataset* dsRaportTipizateLike;

    // Each print operation receives the report's PDF, writes it and hands it
    // over; the result is empty or the text of the last failed hand-over.
    QString printDoc(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                     bool pDaNuMarcheazaListarea, const QString& pRptNume);
    QString printDocNume(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                         bool pDaNuMarcheazaListarea, const QString& pRptNume, const QString& pFileName,
                         const QString& pPrintOpen, int pNrExemplare);
    QString printDocNumeDuplex(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                               bool pDaNuMarcheazaListarea, const QString& pRptNume, const QString& pFileName,
                               const QString& pPrintOpen, int pNrExemplare);
    QString printDocNumeSlv(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                            bool pDaNuMarcheazaListarea, const QString& pRptNume, const QString& pFileName,
                            const QString& pPrintOpen, int pNrExemplare);
    QString printFoaieParcurs(const QDate& pDataDoc, const QString& pNrDoc, const QString& pRptNume);
    QString printDocFaraTip(const QDate& pDataDoc, const QString& pNrDoc, const QString& pRptNume);
    QString printRaportUnParam(const QString& pNrDoc, const QString& pRptNume, const QString& pFileName,
                               const QString& pPrintOpen, int pNrExemplare);
    QString printRaportDoiParam(const QString& pTitluRaport, const QString& pWhere, const QString& pRptNume,
                                const QString& pFileName, const QString& pPrintOpen, int pNrExemplare);
    QString printConfInstPlata(const QDate& pData, const QString& pNumeLista, const QString& pPartener,
                               const QString& pWhere, const QString& pRptNume, const QString& pFileName,
                               const QString& pPrintOpen, int pNrExemplare);
    QString printRaportDataList(const QDate& pDataIncep, const QDate& pDataSf, const QDate& pDataIncepFin,
                                const QDate& pDataSfFin, const QDate& pDataIncepBal, const QDate& pDataSfBal,
                                const QString& pMonedaRaportare, double pCursRaportare, const QString& pTitluRaport,
                                const QString& pWhere, const QString& pRptNume, const QString& pFileName,
                                const QString& pPrintOpen, int pNrExemplare);

    // Fills the combo box with the report-service names of a document type's
    // active reports; always false (callers learn nothing from it).
    bool umpleComboBoxTipizate(QComboBox* pComboBox, const QString& pTipizat, bool pDaNuTipizatStrict,
                               bool pDaNuValuta);

    // Back-office export of one receipt or payment. Empty: nothing to send or
    // accepted; else the reason or the service's reply message.
    QString docFinUpdInsQira(const QDate& data_doc, const QString& tip_doc, const QString& nr_doc);
    // The two senders rely on the state docFinUpdInsQira has just prepared.
    QString fncIncasare();
    QString fncPlati();
    // The request and reply of a back-office call on HTTPRIO1, logged under
    // the document's key (the password masked).
    void HTTPRIO1BeforeExecute(const QString& operation, const QByteArray& request);
    void HTTPRIO1AfterExecute(const QString& operation, const QByteArray& response);

    QDate lclDataDoc;
    QString lclTipDoc;
    QString lclNrDoc;
    QString sw_semn;  // "pozitiv" or "negativ"

    Dataset* dsWebService;
    Dataset* dsDoc;
    Dataset* dsDocFin;
    Dataset* dsDocFin1;
    Dataset* dsDocFinPozitiv;
    Dataset* dsDocFinNegativ;
    Dataset* dsValPozitiv;
    Dataset* dsValNegativ;
    Dataset* dsDocWebService;
    Dataset* PgStoredProco_genereaza_log_qira;

    // The R38 and R39 reports for one end date into the named work table:
    // both replies are read first, then the table is refilled in one
    // transaction. A reply of the wrong shape is shown and nothing changes.
    void StimaGetR38R39(const QDate& pDataEnd, const QString& pNumeTabelaTemp);
    // Appends the rows of one reply to the work table.
    void VDNP_Stima_UmplereTabelaTemp(const QDomDocument& pXmlDoc, const QString& pNumeTabelaTemp,
                                      const QDate& pDataEnd);
    void HttprioStimaAfterExecute(const QString& operation, const QByteArray& response);
    QDomDocument XMLDocStimaR38;
    QDomDocument XMLDocStimaR39;

    // The work table's name checked and quoted: plain or schema.table, each
    // part folded to lower case as PostgreSQL folds unquoted names.
    static QString stimaTableName(const QString& pNumeTabelaTemp);
    // A log text cut to the width of its column.
    static QString logText(const QString& text) { return text.left(255); }

    // Addresses the accounting-forms service's short balance sheet; calls
    // nothing yet, writes no file and answers false.
    bool fisierBilantScurt(int pAn, const QString& pPerioada, const QString& pNumeFisier);

    // Writes the bytes under a temporary name renamed when complete; any
    // file error is raised.
    static void fncSaveBytesToFile(const QByteArray& bytes, const QString& fileName);

    // The address of the report service for this run's host and scheme.
    static QUrl reportServiceUrl();
    // The user's private temporary folder (0700) the report PDFs go to.
    static QString reportFolder();
    // The folder of the named invoice PDFs.
    static QString invoiceFolder();
    // pFileName without the characters a file name cannot hold on Windows.
    static QString cleanFileName(const QString& pFileName);
    // The text for a hand-over's result code; empty for success.
    static QString shellResultText(int code);

private:
    struct WebServiceRow {
        QString wsdl_address, user_name, passw;
    };
    std::optional<WebServiceRow> webService(const QString& name);
    QString sendQira(bool receipt);
    // One guarded call with its log row; the reply message or empty.
    // `second`: the negative half of a split document (number ten times larger).
    QString qiraCall(bool receipt, const WebServiceRow& ws, double amount, Dataset* invoices,
                     const QString& documentId, bool second);
    void logQira(const QString& kind, const QString& text);
    void createBackOfficeDatasets();
    QUrl httprio1Address_;  // set while a back-office call runs on HTTPRIO1

    accessClass access(const QString& pRptNume) const;
    // Time-outs of 0: the setting report/timeout_ms.
    SoapCall reportCall(int receiveTimeoutMs = 0, int sendTimeoutMs = 0) const;
    // The reply must be a PDF: else an error with its first line, nothing written.
    static void checkPdf(const QByteArray& bytes, const QString& pRptNume);
    QString saveAndHandOver(const QByteArray& pdf, const QString& pRptNume, const QString& file,
                            const QString& verb, int copies, const QString& parameters = {});
    // A report of a date (at 12:00) and a number, saved as rpt.pdf and opened.
    QString printDateNumber(QByteArray (KwrWebReport::*operation)(const accessClass&, const parametersClass&),
                            const QDate& pDataDoc, const QString& pNrDoc, const QString& pRptNume);
    QString printDocTo(SoapClient& rio, const QDate& pDataDoc, bool noon, const QString& pTipDoc,
                       const QString& pNrDoc, bool pDaNuMarcheazaListarea, const QString& pRptNume,
                       const QString& file, const QString& verb, int copies, const QString& parameters = {});
};

TfrmProcedures* frmProcedures();

// The first procedure library with the courier services' clients.
class TfrmProc : public kwr::TfrmProc {
    Q_OBJECT
public:
    explicit TfrmProc(QObject* parent = nullptr);
    SoapClient HTTPRIO_UrgentCurier;
    SoapClient HTTPRIO1_Memex;
};

TfrmProc* frmProc();

// Hands a file to the desktop: "open" through the opener, "print" to the
// print spooler (with "27 &l1S", two-sided); the result follows the
// desktop's codes (above 32: success; 31: no program for this verb).
int shellExecute(const QString& file, const QString& verb, const QString& parameters = {});

}  // namespace kwr::integrations
