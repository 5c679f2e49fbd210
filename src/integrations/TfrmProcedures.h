#pragma once

#include "core/proc/TfrmProc.h"
#include "core/proc/TfrmProcedures.h"
#include "integrations/Couriers.h"
#include "integrations/soap/Dcs3.h"
#include "integrations/soap/KwrWebReportService.h"
#include "data/net/SftpClient.h"
#include "data/net/SoapClient.h"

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
    void HTTPRIO1BeforeExecute(const QString& operation, const QByteArray& request, const Secrets& secrets);
    void HTTPRIO1AfterExecute(const QString& operation, const QByteArray& response, const Secrets& secrets);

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
    // The user's private temporary folder (0700): report PDFs and courier
    // files go there, out of other users' reach.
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

    // The courier accounts: firm and client, read then closed.
    Dataset* dsFirmaServiciiWeb;
    // Bearer token of the last Fan Courier REST log-in.
    QString vTokenFanCourier;

    // Fan Courier, form-upload API.
    QString fncFanCourierScrieAWB(const QString& pTypeOfService, const QString& pBank, const QString& pIBAN,
                                  const QString& pNrOfEnvelopes, const QString& pNrOfParcels,
                                  const QString& pWeight, const QString& pPaymentOfShipment,
                                  const QString& pReimbursement, const QString& pReimbursementTransportPayment,
                                  const QString& pDeclaredValue, const QString& pContactPerson1,
                                  const QString& pObservations, const QString& pContains,
                                  const QString& pRecipientName, const QString& pContactPerson2,
                                  const QString& pPhone, const QString& pFax, const QString& pEmail,
                                  const QString& pCounty, const QString& pTown, const QString& pStreet,
                                  const QString& pNumber, const QString& pPostalCode, const QString& pBlockBuilding,
                                  const QString& pEntrance, const QString& pFloor, const QString& pFlat,
                                  const QString& pHeightOfPacket, const QString& pWidthOfPacket,
                                  const QString& pLenghtOfPacket, const QString& pClientDen);
    QString fncFanCourierPrintAWB(const QString& pNrAWB, const QString& pClientDen);
    QString fncFanCourierStergeAWB(const QString& pNrAWB, const QString& pClientDen);

    // Fan Courier, REST API.
    QString GetTokenFanCourierApi(const QString& pUserName, const QString& pUserPass);
    QString fncFanCourierScrieAWBApi(const QString& pClientDen, const QString& pTipServiciu, const QString& pBanca,
                                     const QString& pIBAN, const QString& pPlataExpeditie,
                                     const QString& pPlataRambursLa, const QString& pObservatii,
                                     const QString& pContinut, const QString& pNumeDestinatar,
                                     const QString& pPersoanaContact, const QString& pTelefon,
                                     const QString& pEmail, const QString& pJudet, const QString& pLocalitatea,
                                     const QString& pStrada, const QString& pNr, const QString& pCodPostal,
                                     const QString& pRestituire, const QString& pCentruCost,
                                     const QString& pOptiuni, int pNrPlicuri, int pNrColete, double pGreutate,
                                     double pCod, double pValoareDeclarata, double pInaltimePachet,
                                     double pLatimePachet, double pLungimePachet);
    QString fncFanCourierPrintAWBApi(const QString& pNrAWB, const QString& pClientDen, const QString& pPageFormat);
    QString fncFanCourierStergeAWBApi(const QString& pNrAWB, const QString& pClientDen);

    // DPD: shipments, cancels, the day's data, pickups and parcel labels.
    void awbDPD_ins(const QString& clientDen, const QString& name1, const QString& name2, const QString& street,
                    const QString& city, const QString& country, const QString& pcode, const QString& email,
                    const QString& phone, const QString& remark, const QString& weight,
                    const QString& num_of_parcel, const QString& parcel_type, const QString& cod_amount,
                    const QString& cod_purpose, const QString& hins_amount, const QString& hins_currency,
                    const QString& hins_content, const QString& service_id, const QDate& dataDoc,
                    const QString& tipDoc, const QString& nrDoc, QString& status, QString& errLog, QString& awb);
    void awbDPD_del(const QString& clientDen, const QString& nrColet, QString& status, QString& errLog);
    void awbDPD_dataSend(const QString& clientDen, QString& status, QString& errLog,
                         QString& mesajNrColeteTransferate);
    void awbDPD_ins_aducere(const QString& clientDen, const QString& partener, const QString& pcode,
                            const QString& country, const QString& city, const QString& street,
                            const QString& phone, const QString& email, const QString& info1, const QString& info2,
                            const QString& rname, const QString& rpcode, const QString& rcity,
                            const QString& rstreet, const QDate& dataDoc, const QString& tipDoc,
                            const QString& nrDoc, QString& awb);
    void awbDPD_print_colet(const QString& clientDen, const QString& nrColet);

    // DSV keeps part of the stock: delivery orders go to its SFTP inbox,
    // its messages come from its outbox.
    SshClient ScSSHClient1;
    SftpClient ScSFTPClient1{ScSSHClient1};
    Dataset* dsDoc;
    Dataset* dsFirmaServiciiWeb2;
    Dataset* dsMesajeExterne;

    // Uploads the document's delivery order and marks the document as kept
    // by DSV; every failure is raised, nothing is marked unless the order
    // is on the server.
    void trimite_XML_comanda_livrare_DSV(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc);
    // Stores each new outbox file once and archives it, then processes the
    // open dispatch advices. Shows and returns "Mesaje Preluate!", or, when
    // anything failed, what was taken, skipped and failed with the first error.
    QString preluare_mesaje_DSV();
    // The server's key must be the one the known-hosts file holds.
    void ScSSHClient1ServerKeyValidate(SshClient& client);
    // One listed outbox entry: remembered for the take-over.
    void ScSFTPClient1DirectoryList(const SftpEntry& entry);
    // UrgentCurier over SOAP: the creation raises; deleting and printing
    // report every failure in a message box and return normally.
    void awbUrgentCurier_ins(const QString& clientDen, const QString& partener, const QString& judet,
                             const QString& localitate, const QString& strada, const QString& nrStrada,
                             const QString& adresa, const QString& persoanaContact, const QString& persoanaContactTel,
                             const QString& persoanaContactEmail, int nrColete, int nrPlicuri, int greutateTotala,
                             double valoareDeclarata, double valoareRamburs, int cinePlateste,
                             bool seLivreazaSambata, const QString& obs, const QString& continutPachet,
                             const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc, QString& awb);
    void awbUrgentCurier_del(const QString& clientDen, const QString& awb);
    void awbUrgentCurier_print(const QString& clientDen, const QString& awb);

    // Memex over SOAP: the shipment raises its errors and leaves the package
    // number in vPackageNoMemex; printing shows every error in a message box.
    // Each request and reply of HTTPRIO1_Memex is logged, password masked.
    QString CreateShipment(const QString& pServiceId, const QString& pShipToName, const QString& pShipToAddress,
                           const QString& pShipToCity, const QString& pShipToPostCode,
                           const QString& pShipToCountryCode, const QString& pShipToPerson,
                           const QString& pShipToContact, const QString& pShipToEmail, const QString& pShipFromName,
                           const QString& pShipFromAddress, const QString& pShipFromCity,
                           const QString& pShipFromPostCode, const QString& pShipFromCountryCode,
                           const QString& pShipFromPerson, const QString& pShipFromContact,
                           const QString& pShipFromEmail, const QString& pParcelWeight, const QString& pParcelD,
                           const QString& pParcelW, const QString& pParcelS, const QString& pNrParcels,
                           const QString& pAmount, const QString& pInsuranceAmount,
                           const QString& pContentDescription);
    QString awbMemex_print(const QString& clientDen, const QString& awb);
    void HTTPRIO1_MemexBeforeExecute(const QString& MethodName, const QByteArray& SOAPRequest, const Secrets& secrets);
    void HTTPRIO1_MemexAfterExecute(const QString& MethodName, const QByteArray& SOAPResponse, const Secrets& secrets);
    QString vPackageNoMemex;
    // Appends the log rows; reads none of the log.
    Dataset* dsLogSoapMemex;

    // NemoExpres: form posts of one "data" field holding a JSON array; the
    // account's user_pass is the API key. Nothing is written locally.
    void awbNemoExpres_ins(const QString& clientDen, const QString& recipient, const QString& contact_person,
                           int postal_code, const QString& address, const QString& phone, const QString& email,
                           const QString& service_type, int envelope_nr, int package_nr, int pallet_nr, int weight,
                           int volume, const QString& payer, const QString& cash_on_delivery_type,
                           double cash_on_delivery, const QString& bank, const QString& iban,
                           double declared_value, const QString& content, const QString& special_conditions,
                           const QString& observations, const QString& extra_1, const QString& extra_2,
                           QString& awb);
    void awbNemoExpres_del(const QString& clientDen, const QString& awb, QString& awb_status);
    void awbNemoExpres_status(const QString& clientDen, const QString& awb, QString& awb_status,
                              QString& awb_status_date);
    // Hands the label's address to the opener; no key is sent.
    void awbNemoExpres_print(const QString& clientDen, const QString& awb);

    // The account of a firm and client through the form's query (read, then
    // closed) or the data module's (read afresh, stays open). A missing row
    // stops the call before any request.
    CourierAccount contCurier(const QString& firma, const QString& clientDen);
    CourierAccount contCurierDm(const QString& firma, const QString& clientDen);

    // The waybill row and its parcels, in one transaction. When it fails
    // the error names the waybill, which the courier already made.
    void inregistreazaAwb(const AwbRecord& row, const QStringList& colete = {});
    // After a delete the courier confirmed: the waybill leaves the document
    // lines and awb, in one transaction.
    void curataAwb(const QString& firma, const QString& awb);

private:
    // Host, login, port and known hosts of the DSV row, then connect.
    void initDsv();
    void conecteazaDsv(const QString& host, const QString& user, const QString& pass);
    static QString dsvFolder(const QString& name);

    QList<SftpEntry> dsvListed_;
    void logSoapMemex(const QString& actiune, const QByteArray& raw, const Secrets& secrets);
    static CourierAccount accountFrom(Dataset& ds, const QString& firma, const QString& clientDen);
};

TfrmProc* frmProc();

// Hands a file to the desktop: "open" through the opener, "print" to the
// print spooler (with "27 &l1S", two-sided); the result follows the
// desktop's codes (above 32: success; 31: no program for this verb).
int shellExecute(const QString& file, const QString& verb, const QString& parameters = {});

}  // namespace kwr::integrations
