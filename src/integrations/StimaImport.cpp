// The R38/R39 import (members of TfrmProcedures).
#include "TfrmProcedures.h"

#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "integrations/soap/VDNP_WS.h"
#include "data/AdvisoryLock.h"
#include "data/Messages.h"
#include "data/SqlText.h"
#include "data/net/RemoteXml.h"

#include <QRegularExpression>
#include <array>

namespace kwr::integrations {

namespace {

using ReplyFault = KwrContabFormulareWebService1::Exception;

const QString kStima = QStringLiteral("StimaSoft R38R39");
constexpr int kStimaReceiveTimeoutMs = 600000;

// Element names of a row, in the work table's column order.
const std::array<const char*, 15> kElements = {
    "cont",           "cont_nume",      "sursa_nume",      "intrari_lei_pf", "intrari_usd_pf",
    "intrari_euro_pf", "intrari_lei_pj", "intrari_usd_pj", "intrari_euro_pj", "iesiri_lei_pf",
    "iesiri_usd_pf",  "iesiri_euro_pf", "iesiri_lei_pj",  "iesiri_usd_pj",  "iesiri_euro_pj"};

const char* const kColumns =
    "stima_cont character varying(20), stima_cont_nume character varying(500), "
    "stima_sursa character varying(100), intrari_lei_pf double precision, intrari_usd_pf double precision, "
    "intrari_eur_pf double precision, intrari_lei_pj double precision, intrari_usd_pj double precision, "
    "intrari_eur_pj double precision, iesiri_lei_pf double precision, iesiri_usd_pf double precision, "
    "iesiri_eur_pf double precision, iesiri_lei_pj double precision, iesiri_usd_pj double precision, "
    "iesiri_eur_pj double precision, data_end date";

using StimaRow = std::array<QString, 15>;

QString localName(const QDomNode& n)
{
    return n.localName().isEmpty() ? n.nodeName().section(':', -1) : n.localName();
}

// The first child element, or the fault naming the element that lacks it.
QDomElement firstChild(const QDomElement& parent)
{
    const QDomElement c = parent.firstChildElement();
    if (c.isNull())
        throw ReplyFault(parent.nodeName());
    return c;
}

QDomElement childNamed(const QDomElement& parent, const QString& name)
{
    for (QDomElement c = parent.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (localName(c) == name)
            return c;
    return {};
}

bool isEnvelopeFault(const QDomElement& e)
{
    return localName(e) == QLatin1String("Fault")
        && (e.namespaceURI() == QLatin1String("http://schemas.xmlsoap.org/soap/envelope/")
            || e.namespaceURI() == QLatin1String("http://www.w3.org/2003/05/soap-envelope")
            || e.nodeName() == QLatin1String("soap:Fault"));
}

// The rows of one reply: envelope, body, response, result, its second child
// (the diffgram), the data set, one row per child.
std::vector<StimaRow> stimaRows(const QDomDocument& doc)
{
    const QDomElement envelope = doc.documentElement();
    if (envelope.isNull())
        throw ReplyFault(QStringLiteral("nu exista noduri"));
    const QDomElement body = firstChild(envelope);
    const QDomElement response = firstChild(body);
    if (isEnvelopeFault(response)) {
        // a refused report is an error, never an empty one
        QString text = childNamed(response, QStringLiteral("faultstring")).text();
        if (text.isEmpty())
            text = childNamed(childNamed(response, QStringLiteral("Reason")), QStringLiteral("Text")).text();
        throw ERemotableException(text.trimmed().isEmpty() ? QStringLiteral("SOAP Fault") : text.trimmed());
    }
    const QDomElement result = firstChild(response);
    const QDomElement schema = firstChild(result);
    const QDomElement diffgram = schema.nextSiblingElement();
    if (diffgram.isNull())
        throw ReplyFault(result.nodeName());
    const QDomElement dataSet = diffgram.firstChildElement();
    if (dataSet.isNull())
        throw ReplyFault(QStringLiteral("NewDataSet"));

    std::vector<StimaRow> rows;
    for (QDomElement r = dataSet.firstChildElement(); !r.isNull(); r = r.nextSiblingElement()) {
        StimaRow row;
        for (size_t i = 0; i < kElements.size(); ++i) {
            const QDomElement e = childNamed(r, QLatin1String(kElements[i]));
            row[i] = e.isNull() ? QStringLiteral("") : e.text();
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Amounts go in as their text stands and are cast by the server, so an empty
// or absent one fails the insert.
void insertRows(Connection& c, const QString& table, const std::vector<StimaRow>& rows, const QDate& dataEnd)
{
    QStringList values = {QStringLiteral(":v0"), QStringLiteral(":v1"), QStringLiteral(":v2")};
    for (int i = 3; i < 15; ++i)
        values << QStringLiteral("cast(:v%1 as double precision)").arg(i);
    values << QStringLiteral(":data_end");
    const QString sql = "insert into " + table + " values(" + values.join(", ") + ")";
    for (const auto& row : rows) {
        QVariantMap p;
        for (int i = 0; i < 15; ++i)
            p[QStringLiteral("v%1").arg(i)] = (i == 0 || i == 2) ? row[i].trimmed() : row[i];
        p[QStringLiteral("data_end")] = dataEnd;
        c.exec(sql, p);
    }
}

// The oid the name resolves to in the catalog as this statement sees it.
// After a wait for a lock, to_regclass() may still answer from the session's
// cache, which has not yet heard of a table made meanwhile.
QVariant resolvedNow(Connection& c, const QString& pNumeTabelaTemp)
{
    const QStringList parts = pNumeTabelaTemp.trimmed().toLower().split('.');
    if (parts.size() == 2)
        return c.scalar("select c.oid from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                        "where n.nspname = :schema and c.relname = :name",
                        {{"schema", parts[0]}, {"name", parts[1]}});
    return c.scalar("select c.oid from unnest(current_schemas(true)) with ordinality s(nspname, pos) "
                    "join pg_namespace n on n.nspname = s.nspname join pg_class c on c.relnamespace = n.oid "
                    "where c.relname = :name order by s.pos limit 1",
                    {{"name", parts.value(0)}});
}

// The work table's oid, null when the name resolves to nothing: the name
// resolved as the DROP resolves it, an ordinary table with exactly the
// columns of kColumns (names, types with lengths, order). Any other relation
// of that name is refused with an error naming it: the import drops and
// refills the table, and must never take a partner or document table along.
// `locked`: in the transaction that writes it, the table is locked by its
// name first and only then resolved and read, so what is checked is what
// stays until the transaction ends.
QVariant workTable(Connection& c, const QString& table, const QString& pNumeTabelaTemp, bool locked)
{
    const auto refused = [&] {
        return Error(QStringLiteral("Tabela \"%1\" nu este o tabela de lucru R38/R39 (o tabela simpla cu cele 16 "
                                    "coloane ale importului, in ordinea lor); nu s-a modificat nimic.")
                         .arg(pNumeTabelaTemp));
    };
    const auto ordinary = [&](const QVariant& oid) {
        return c.scalar("select relkind = 'r' and not relispartition from pg_class where oid = :oid", {{"oid", oid}})
            .toBool();
    };
    QVariant oid = locked ? resolvedNow(c, pNumeTabelaTemp) : c.scalar("select to_regclass(:t)::oid", {{"t", table}});
    if (oid.isNull())
        return {};
    if (locked) {
        // LOCK fails on some kinds of relation: those are refused first
        if (!ordinary(oid))
            throw refused();
        c.exec("lock table only " + table + " in access exclusive mode");
        oid = c.scalar("select to_regclass(:t)::oid", {{"t", table}});
    }
    if (!ordinary(oid))
        throw refused();
    QStringList columns;
    auto q = c.exec("select attname || ' ' || format_type(atttypid, atttypmod) from pg_attribute "
                    "where attrelid = :oid and attnum > 0 and not attisdropped order by attnum",
                    {{"oid", oid}});
    while (q.next())
        columns << q.value(0).toString();
    if (columns != QString::fromLatin1(kColumns).split(QStringLiteral(", ")))
        throw refused();
    return oid;
}

// The name the work table's users agree on, schema-qualified as CREATE
// places it: the key of the lock that keeps two imports of one table apart.
QString workTableLockName(Connection& c, const QString& pNumeTabelaTemp)
{
    const QStringList parts = pNumeTabelaTemp.trimmed().toLower().split('.');
    if (parts.size() == 2)
        return parts.join('.');
    return c.scalar("select current_schema() || '.' || :name", {{"name", parts.value(0)}}).toString();
}

}  // namespace

QString TfrmProcedures::stimaTableName(const QString& pNumeTabelaTemp)
{
    static const QRegularExpression part(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    const QStringList parts = pNumeTabelaTemp.trimmed().split('.');
    QStringList quoted;
    for (const auto& p : parts) {
        if (parts.size() > 2 || !part.match(p).hasMatch() || p.size() > 63)
            throw Error(QStringLiteral("Numele tabelei \"%1\" nu este un nume de tabela valid.").arg(pNumeTabelaTemp));
        quoted << quoteIdentifier(p.toLower());
    }
    return quoted.join('.');
}

void TfrmProcedures::HttprioStimaAfterExecute(const QString& operation, const QByteArray& response)
{
    QDomDocument* target = operation == QLatin1String("Get_R38") ? &XMLDocStimaR38
        : operation == QLatin1String("Get_R39")                  ? &XMLDocStimaR39
                                                                  : nullptr;
    if (!target)
        return;
    // a reply that is cut, malformed or too deep stays out of the document;
    // the SOAP reader raises its error right after this event
    loadRemoteXml(*target, response, true);
}

void TfrmProcedures::VDNP_Stima_UmplereTabelaTemp(const QDomDocument& pXmlDoc, const QString& pNumeTabelaTemp,
                                                  const QDate& pDataEnd)
{
    const QString table = stimaTableName(pNumeTabelaTemp);
    const auto rows = stimaRows(pXmlDoc);
    Connection& c = *dmKWR->pgConn;
    const auto append = [&] {
        if (workTable(c, table, pNumeTabelaTemp, true).isNull())
            throw Error(QStringLiteral("Tabela de lucru R38/R39 \"%1\" nu exista.").arg(pNumeTabelaTemp));
        insertRows(c, table, rows, pDataEnd);
    };
    if (c.inTransaction()) {
        append();
        return;
    }
    // a reply's rows go in whole or not at all
    Transaction t(c);
    append();
    t.commit();
}

void TfrmProcedures::StimaGetR38R39(const QDate& pDataEnd, const QString& pNumeTabelaTemp)
{
    const QString table = stimaTableName(pNumeTabelaTemp);
    workTable(*dmKWR->pgConn, table, pNumeTabelaTemp, false);  // refused before any call
    const QDateTime dataEnd38(pDataEnd, QTime(0, 0), Qt::LocalTime);
    const QDateTime dataEnd39 = dataEnd38;

    const auto ws = webService(kStima);
    if (!ws)
        throw ReplyFault(QStringLiteral("In tabela web_service nu este configurat serviciul \"%1\".").arg(kStima));
    SoapCall call;
    call.url = QUrl(ws->wsdl_address);
    call.receiveTimeoutMs = kStimaReceiveTimeoutMs;

    XMLDocStimaR38.clear();
    XMLDocStimaR39.clear();
    try {
        VDNP_WSSoap service(HttprioStima, call);
        service.Get_R38(dataEnd38);
        service.Get_R39(dataEnd39);
        // both replies read before anything is written
        const auto r38 = stimaRows(XMLDocStimaR38);
        const auto r39 = stimaRows(XMLDocStimaR39);

        Connection& c = *dmKWR->pgConn;
        Transaction t(c);
        // another import of this name waits here, so an absent table is
        // made by one import only
        AdvisoryLock::lockForTransaction(c, AdvisoryKey::named(workTableLockName(c, pNumeTabelaTemp)));
        const QVariant oid = workTable(c, table, pNumeTabelaTemp, true);
        if (!oid.isNull()) {
            // the relation checked and locked, named from its oid: whatever the name resolves to now
            c.exec("drop table " + c.scalar("select format('%I.%I', n.nspname, c.relname) from pg_class c "
                                            "join pg_namespace n on n.oid = c.relnamespace where c.oid = :oid",
                                            {{"oid", oid}})
                                       .toString());
        }
        c.exec("create table " + table + " (" + QLatin1String(kColumns) + ")");
        insertRows(c, table, r38, pDataEnd);
        insertRows(c, table, r39, pDataEnd);
        t.commit();
    } catch (const ReplyFault& e) {
        showMessage(e.message());
    }
}

}  // namespace kwr::integrations
