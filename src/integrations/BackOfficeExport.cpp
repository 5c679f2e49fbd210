// The back-office export of receipts and payments (members of TfrmProcedures).
#include "TfrmProcedures.h"

#include "core/RunTime.h"
#include "core/TdmKWR.h"

#include <QRegularExpression>

namespace kwr::integrations {

namespace {

const QString kQira = QStringLiteral("QiraImportDocFin");
const QString kPozitiv = QStringLiteral("pozitiv");
const QString kNegativ = QStringLiteral("negativ");
constexpr int kQiraTimeoutMs = 60000;

const char* const kDsDoc = R"(select doc.tip_doc as doc_type,
       to_number(doc.nr_doc, '9999999999999999999')::bigint as doc_number,
       null::varchar as doc_series,
       doc.data_doc as doc_date,
       doc.moneda as currency,
       doc.val_mon as value,
       doc.cont_banca_eu as bank_account_doc_info,
       doc.reprezentind as explanation,
       null::varchar as comments,
       case when coalesce(partener.da_nu_persoana_juridica, false) then 'legalEntity' else 'individual' end
           as client_type,
       null::varchar as first_name,
       case when coalesce(partener.da_nu_persoana_juridica, false) then null
            else replace(doc.partener, '&', '-') end as last_name,
       case when coalesce(partener.da_nu_persoana_juridica, false) then null else partener.cod_cci end as pnc,
       null::varchar as alias,
       case when coalesce(partener.da_nu_persoana_juridica, false) then replace(doc.partener, '&', '-') end
           as company,
       case when coalesce(partener.da_nu_persoana_juridica, false) then partener.adresa end as address,
       case when coalesce(partener.da_nu_persoana_juridica, false) then partener.cod_postal_adresa end as zip_code,
       case when coalesce(partener.da_nu_persoana_juridica, false) then partener.cod_cci end as fiscal_code,
       case when coalesce(partener.da_nu_persoana_juridica, false)
                 and (coalesce(partener.reg_comert_jud, '') <> '' or coalesce(partener.reg_comert_nr, '') <> ''
                      or coalesce(partener.reg_comert_data::text, '') <> '')
            then coalesce(partener.reg_comert_jud, '') || '/' || coalesce(partener.reg_comert_nr, '') || '/'
                 || coalesce(partener.reg_comert_data::text, '') end as reg_no,
       doc.cont_banca as bank_account_client_info,
       doc.doc_id_ext as qira_id,
       doc.operator
from doc left outer join partener on doc.partener = partener.partener
where doc.data_doc = :data_doc and doc.tip_doc = :tip_doc and doc.nr_doc = :nr_doc)";

// The settlements of the financial document with the key: its own (branch
// 1) and the compensations (branch 2). Ordered by the invoice's key so the
// first row, which decides direction and sign, is always the same one.
QString settlements(const QString& branch1, const QString& branch2, bool withType = true)
{
    static const char* const kSql = R"(select doc_fin.nr_doc_com, doc_fin.data_doc_com, doc.data_scadenta,
       doc_fin.val_com as val_mon, doc.moneda, %3doc.doc_id_ext
from doc_fin
inner join doc on doc_fin.data_doc_com = doc.data_doc and doc_fin.tip_doc_com = doc.tip_doc
                  and doc_fin.nr_doc_com = doc.nr_doc
inner join doc doc_c on doc_fin.data_doc_fin = doc_c.data_doc and doc_fin.tip_doc_fin = doc_c.tip_doc
                        and doc_fin.nr_doc_fin = doc_c.nr_doc
where doc_fin.data_doc_fin = :data_doc and doc_fin.tip_doc_fin = :tip_doc and doc_fin.nr_doc_fin = :nr_doc
  and %1
union all
select view_doc_comp_as_doc_fin.nr_doc_com, view_doc_comp_as_doc_fin.data_doc_com, doc.data_scadenta,
       view_doc_comp_as_doc_fin.val_com as val_mon, doc.moneda, %3doc.doc_id_ext
from view_doc_comp_as_doc_fin
inner join doc on view_doc_comp_as_doc_fin.data_doc_com = doc.data_doc
                  and view_doc_comp_as_doc_fin.tip_doc_com = doc.tip_doc
                  and view_doc_comp_as_doc_fin.nr_doc_com = doc.nr_doc
where view_doc_comp_as_doc_fin.data_doc_fin = :data_doc and view_doc_comp_as_doc_fin.tip_doc_fin = :tip_doc
  and view_doc_comp_as_doc_fin.nr_doc_fin = :nr_doc
  and %2
order by %4)";
    return QString::fromLatin1(kSql).arg(branch1, branch2,
                                         withType ? QStringLiteral("doc.tip_doc as tip_doc_com, ") : QString(),
                                         withType ? QStringLiteral("data_doc_com, tip_doc_com, nr_doc_com")
                                                  : QStringLiteral("data_doc_com, nr_doc_com"));
}

// A document made here has an operator that is not Qira, also when it has none.
const QString kFinFromQira = QStringLiteral("doc.operator = 'Qira' and doc_c.operator is distinct from 'Qira'");
const QString kFinNotQira =
    QStringLiteral("doc.operator is distinct from 'Qira' and doc_c.operator is distinct from 'Qira'");
const QString kCompFromQira = QStringLiteral("doc.operator = 'Qira'");

QString currencyCode(const QString& moneda)
{
    return moneda == QLatin1String("Lei") ? QStringLiteral("RON") : moneda.toUpper();
}

// The service expects the company name as entity text.
QString entityText(QString s)
{
    s.replace('&', QLatin1String("&amp;"));
    s.replace('"', QLatin1String("&quot;"));
    s.replace('\'', QLatin1String("&apos;"));
    s.replace('<', QLatin1String("&lt;"));
    s.replace('>', QLatin1String("&gt;"));
    return s;
}

// The service's document type of a receipt and of a payment request; the
// bank orders of the other direction go as "paymentOrder" when negated.
QString serviceDocType(const QString& t, bool receipt, bool negativ)
{
    struct Type {
        const char* docType;
        const char* receipt;
        const char* payment;
    };
    static const Type kTypes[] = {
        {"Ch_INC", "receipt", ""},         {"OP_INC", "paymentOrder", nullptr}, {"CardINC", "creditCard", ""},
        {"BO_INC", "promissoryNote", ""},  {"CEC_INC", "cheque", ""},           {"PVComp", "tradeExchange", ""},
        {"Ch_PL", "", "receipt"},          {"OP_PL", nullptr, "paymentOrder"},  {"CardPL", "", "creditCard"},
        {"BO_PL", "", "promissoryNote"},   {"CEC_PL", "", "cheque"},
    };
    for (const auto& k : kTypes) {
        if (t != QLatin1String(k.docType))
            continue;
        const char* name = receipt ? k.receipt : k.payment;
        if (!name)  // the bank order sent the other way
            return negativ ? QStringLiteral("paymentOrder") : QString();
        return QString::fromLatin1(name);
    }
    return {};
}

// The identifier of a document: 2024-03-5 followed by type and number.
QString documentIdentifier(const QDate& d, const QString& tip, const QString& nr)
{
    return QString::number(d.year()) + '-' + QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0')) + '-'
        + QString::number(d.day()) + tip + nr;
}

qint64 qiraIdOf(const QVariant& v)
{
    const QString text = v.toString().trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    if (!ok)
        throw Error(QStringLiteral("Identificatorul Qira \"%1\" al facturii nu este un numar.").arg(text));
    return id;
}

// What a logged request may not show: the service password.
QString maskedRequest(const QString& request)
{
    static const QRegularExpression password(QStringLiteral("(<password\\b[^>]*>)[^<]*(</password>)"));
    QString s = request;
    s.replace(password, QStringLiteral("\\1***\\2"));
    return s;
}

QString joinedLines(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return text.split(lineBreak).join('\n');
}

}  // namespace

void TfrmProcedures::createBackOfficeDatasets()
{
    Connection* pg = dmKWR ? dmKWR->pgConn : nullptr;
    Connection* ado = dmKWR ? dmKWR->conKWR : nullptr;
    auto make = [this](Connection* c, const QString& sql, const char* name) {
        auto* d = new Dataset(c, sql, this);
        d->setObjectName(QLatin1String(name));
        return d;
    };
    dsWebService = make(pg, QStringLiteral("select *\nfrom web_service\nwhere web_service = :web_service"),
                        "dsWebService");
    dsDoc = make(ado, QString::fromLatin1(kDsDoc), "dsDoc");
    dsDocFin = make(ado, settlements(kFinFromQira, kCompFromQira), "dsDocFin");
    dsDocFin1 = make(ado, settlements(kFinNotQira, kCompFromQira, false), "dsDocFin1");
    const QString pozitiv = settlements(kFinFromQira + " and doc_fin.val_com>=0",
                                        kCompFromQira + " and view_doc_comp_as_doc_fin.val_com>=0");
    const QString negativ = settlements(kFinFromQira + " and doc_fin.val_com<0",
                                        kCompFromQira + " and view_doc_comp_as_doc_fin.val_com<0");
    dsDocFinPozitiv = make(ado, pozitiv, "dsDocFinPozitiv");
    dsDocFinNegativ = make(ado, negativ, "dsDocFinNegativ");
    dsValPozitiv = make(ado, "select sum(val_mon) as val_pozitiv from (" + pozitiv + ") a", "dsValPozitiv");
    dsValNegativ = make(ado, "select sum(val_mon) as val_negativ from (" + negativ + ") a", "dsValNegativ");
    dsDocWebService = make(ado, QStringLiteral("select * from doc_web_service where false"), "dsDocWebService");
    dsDocWebService->setUpdateTable(QStringLiteral("doc_web_service"));
    PgStoredProco_genereaza_log_qira = make(
        pg, QStringLiteral("SELECT o_genereaza_log_qira(:pdata_doc, :ptip_doc, :pnr_doc, :ptip_cerere, :pcerere)"),
        "PgStoredProco_genereaza_log_qira");

    // Only the back-office calls on HTTPRIO1 are logged; the print client's
    // calls carry the user's own password and are never logged here.
    HTTPRIO1.beforeExecute = [this](const QString& op, const QByteArray& raw, const Secrets& secrets) {
        HTTPRIO1BeforeExecute(op, raw, secrets);
    };
    HTTPRIO1.afterExecute = [this](const QString& op, const QByteArray& raw, const Secrets& secrets) {
        HTTPRIO1AfterExecute(op, raw, secrets);
    };
}

std::optional<TfrmProcedures::WebServiceRow> TfrmProcedures::webService(const QString& name)
{
    dsWebService->setConnection(dmKWR->pgConn);
    dsWebService->close();
    dsWebService->setParam(QStringLiteral("web_service"), name);
    dsWebService->open();
    std::optional<WebServiceRow> row;
    if (!dsWebService->isEmpty())
        row = WebServiceRow{dsWebService->text("wsdl_address").trimmed(), dsWebService->text("user_name"),
                            dsWebService->text("passw")};
    dsWebService->close();
    return row;
}

QString TfrmProcedures::docFinUpdInsQira(const QDate& data_doc, const QString& tip_doc, const QString& nr_doc)
{
    if (!webService(kQira))
        return {};
    lclDataDoc = data_doc;
    lclTipDoc = tip_doc;
    lclNrDoc = nr_doc;
    const QString key = QStringLiteral("Web_Service err(KWR): data_doc=") + data_doc.toString(QStringLiteral("dd.MM.yyyy"))
        + QStringLiteral(" tip_doc=") + tip_doc + QStringLiteral(" nr_doc=") + nr_doc;

    auto openForKey = [&](Dataset* d) {
        d->setConnection(dmKWR->conKWR);
        d->close();
        d->setParam(QStringLiteral("data_doc"), data_doc);
        d->setParam(QStringLiteral("tip_doc"), tip_doc);
        d->setParam(QStringLiteral("nr_doc"), nr_doc);
        d->open();
    };
    openForKey(dsDoc);
    if (dsDoc->isEmpty())
        return key + QStringLiteral(" inexistent in doc");
    if (dsDoc->text("operator") == QLatin1String("Qira"))
        return {};
    openForKey(dsDocFin);
    openForKey(dsDocFin1);
    if (dsDocFin->isEmpty() && !dsDocFin1->isEmpty())
        return {};

    // whole codes only: a fragment such as "INC" is no known type
    static const QStringList kTypes = QStringLiteral(
        "Ch_INC OP_INC CardINC BO_INC CEC_INC Ch_PL OP_PL CardPL BO_PL CEC_PL PVComp DI_Casa DP_Casa").split(' ');
    const QString docType = dsDoc->text("doc_type");
    if (!kTypes.contains(docType))
        return key + QStringLiteral(" nu se poate face conversia la tipul de document din serviciul WEB");

    openForKey(dsDocFinPozitiv);
    openForKey(dsDocFinNegativ);
    openForKey(dsValPozitiv);
    openForKey(dsValNegativ);

    dsDocFin->first();
    const QString first = dsDocFin->isEmpty() ? QString() : dsDocFin->text("tip_doc_com");
    if (docType.contains(QLatin1String("INC")) || docType.contains(QLatin1String("PVC"))) {
        if (first == QLatin1String("FactCI")) {
            sw_semn = kPozitiv;
            return fncIncasare();
        }
        sw_semn = kNegativ;
        return fncPlati();
    }
    if (docType.contains(QLatin1String("PL"))) {
        if (first == QLatin1String("FactFI")) {
            sw_semn = kPozitiv;
            return fncPlati();
        }
        sw_semn = kNegativ;
        return fncIncasare();
    }
    return {};
}

QString TfrmProcedures::fncIncasare() { return sendQira(true); }

QString TfrmProcedures::fncPlati() { return sendQira(false); }

QString TfrmProcedures::sendQira(bool receipt)
{
    const auto ws = webService(kQira);
    if (!ws)
        return {};
    const QString id = documentIdentifier(lclDataDoc, lclTipDoc, lclNrDoc);
    const bool pos = !dsDocFinPozitiv->isEmpty();
    const bool neg = !dsDocFinNegativ->isEmpty();
    if (pos != neg)
        return qiraCall(receipt, *ws, dsDoc->value("value").toDouble(), dsDocFin, id, false);
    dsValPozitiv->first();
    dsValNegativ->first();
    qiraCall(receipt, *ws, dsValPozitiv->value("val_pozitiv").toDouble(), dsDocFinPozitiv, id, false);
    return qiraCall(receipt, *ws, dsValNegativ->value("val_negativ").toDouble(), dsDocFinNegativ,
                    id + QLatin1Char('0'), true);
}

QString TfrmProcedures::qiraCall(bool receipt, const WebServiceRow& ws, double amount, Dataset* invoices,
                                 const QString& documentId, bool second)
{
    const bool negativ = sw_semn == kNegativ;
    const double sign = negativ ? -1.0 : 1.0;
    const QString docType = dsDoc->text("doc_type");
    const qint64 number = dsDoc->value("doc_number").toLongLong();

    const auth login{ws.user_name, ws.passw};
    clInvoices items;
    for (invoices->first(); !invoices->eof() && !invoices->isEmpty(); invoices->next()) {
        clInvoice i;
        i.qiraId = qiraIdOf(invoices->value("doc_id_ext"));
        i.number = invoices->text("nr_doc_com");
        i.date = invoices->value("data_doc_com").toDate();
        i.dueDate = invoices->value("data_scadenta").toDate();
        i.totalValue = invoices->value("val_mon").toDouble() * sign;
        i.currency = currencyCode(invoices->text("moneda"));
        items.push_back(i);
    }
    const QString company = entityText(dsDoc->text("company"));

    SoapCall call;
    call.url = QUrl(ws.wsdl_address);
    call.sendTimeoutMs = kQiraTimeoutMs;
    call.receiveTimeoutMs = kQiraTimeoutMs;
    call.secrets = {ws.passw};

    response reply;
    httprio1Address_ = call.url;
    try {
        KWR_QIRA_ImportPortType port(HTTPRIO1, call);
        // the elements both requests share, from the document and its partner
        auto fillDoc = [&](auto& d) {
            d.documentId = documentId;
            d.docType = serviceDocType(docType, receipt, negativ);
            d.docDate = dsDoc->value("doc_date").toDate();
            d.currency = currencyCode(dsDoc->text("currency"));
            d.value = amount * sign;
            d.bankAccount = dsDoc->text("bank_account_doc_info");
            d.explanations = dsDoc->text("explanation");
        };
        auto fillPartner = [&](auto& p) {
            p.alias = dsDoc->text("alias");
            p.company = company;
            p.address = dsDoc->text("address");
            p.zipCode = dsDoc->text("zip_code");
            p.fiscalCode = dsDoc->text("fiscal_code");
            p.regNo = dsDoc->text("reg_no");
            p.bankAccount = dsDoc->text("bank_account_client_info");
        };
        if (receipt) {
            incDocInfo d;
            fillDoc(d);
            d.docNumber = second ? number * 10 : number;
            d.docSeries = dsDoc->text("doc_series");
            clientInfo c;
            fillPartner(c);
            c.clientType = dsDoc->text("client_type");
            c.firstName = dsDoc->text("first_name");
            c.lastName = dsDoc->text("last_name");
            c.PNC = dsDoc->text("pnc");
            reply = items.empty() ? port.docIncasareCancel(login, documentId)
                                  : port.docIncasareInsert(login, d, c, items);
        } else {
            plDocInfo d;
            fillDoc(d);
            d.docNumber = QString::number(number) + (second ? QStringLiteral("0") : QString());
            supplierInfo s;
            fillPartner(s);
            fnInvoices fn;
            for (const auto& i : items)
                fn.push_back(fnInvoice{i});
            reply = fn.empty() ? port.docPlataCancel(login, documentId) : port.docPlataInsert(login, d, s, fn);
        }
    } catch (const Error& e) {
        reply = response{QStringLiteral("99"), e.message()};
    } catch (const std::exception& e) {
        reply = response{QStringLiteral("99"), QString::fromLocal8Bit(e.what())};
    }
    httprio1Address_.clear();

    const bool accepted = reply.errorCode == QLatin1String("0");
    QString result;
    if (!accepted) {
        // a refusal without a text must not read as success
        result = reply.message_.isEmpty()
            ? QStringLiteral("Qira a refuzat documentul %1 cu codul \"%2\".").arg(documentId, reply.errorCode)
            : reply.message_;
    }

    dsDocWebService->setConnection(dmKWR->conKWR);
    if (!dsDocWebService->isOpen())
        dsDocWebService->open();
    dsDocWebService->append();
    dsDocWebService->setValue(QStringLiteral("data_doc"), lclDataDoc);
    dsDocWebService->setValue(QStringLiteral("tip_doc"), lclTipDoc);
    dsDocWebService->setValue(QStringLiteral("nr_doc"), lclNrDoc);
    dsDocWebService->setValue(QStringLiteral("web_service"), QStringLiteral("Qira"));
    dsDocWebService->setValue(QStringLiteral("metoda"),
                              receipt ? QStringLiteral("docIncasareInsert") : QStringLiteral("docPlataInsert"));
    // accepted: an empty text, not NULL
    dsDocWebService->setValue(QStringLiteral("web_service_err"),
                              result.isEmpty() ? QString(QLatin1String("")) : logText(result));
    dsDocWebService->post();
    return result;
}

void TfrmProcedures::logQira(const QString& kind, const QString& text)
{
    Dataset* p = PgStoredProco_genereaza_log_qira;
    p->setConnection(dmKWR->pgConn);
    p->close();
    p->setParam(QStringLiteral("pdata_doc"), lclDataDoc);
    p->setParam(QStringLiteral("ptip_doc"), lclTipDoc);
    p->setParam(QStringLiteral("pnr_doc"), lclNrDoc);
    p->setParam(QStringLiteral("ptip_cerere"), kind);
    p->setParam(QStringLiteral("pcerere"), text);
    p->open();
    p->close();
}

void TfrmProcedures::HTTPRIO1BeforeExecute(const QString& /*operation*/, const QByteArray& request,
                                           const Secrets& secrets)
{
    if (!httprio1Address_.toString().contains(QLatin1String("qira/plugins")))
        return;
    logQira(QStringLiteral("C"), joinedLines(secrets.mask(maskedRequest(SoapClient::decode(request)))));
}

void TfrmProcedures::HTTPRIO1AfterExecute(const QString& /*operation*/, const QByteArray& response,
                                          const Secrets& secrets)
{
    if (!httprio1Address_.toString().contains(QLatin1String("/qira/")))
        return;
    logQira(QStringLiteral("R"), joinedLines(secrets.mask(SoapClient::decode(response))));
}

}  // namespace kwr::integrations
