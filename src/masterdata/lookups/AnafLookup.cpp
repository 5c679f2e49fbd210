#include "AnafLookup.h"

#include "LookupSettings.h"
#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "data/AdvisoryLock.h"
#include "platform/Seams.h"
#include "data/Settings.h"
#include "data/net/HttpClient.h"
#include "data/net/OrderedJson.h"
#include "data/net/RemoteFaults.h"

#include <QRegularExpression>

namespace kwr::masterdata {

QByteArray anafRequestBody(const QString& digits, const QDate& day)
{
    return "[{\"cui\":" + digits.toLatin1() + ", \"data\":\"" + day.toString(QStringLiteral("yyyy-MM-dd")).toLatin1()
        + "\" }]";
}

QString anafCode(const QString& cui)
{
    static const QRegularExpression nonDigit(QStringLiteral("\\D"));
    QString digits = cui;
    digits.remove(nonDigit);
    // a JSON number has no leading zeros
    while (digits.startsWith('0'))
        digits.remove(0, 1);
    return digits;
}

void checkAnafReply(const QString& answer, const QString& cui)
{
    const QString service = QStringLiteral("ANAF");
    OrderedJson root;
    try {
        root = OrderedJson::parse(answer.toUtf8());
    } catch (const Error& e) {
        throw Error(QStringLiteral("Raspunsul ANAF nu este JSON: ") + e.message());
    }
    const JsonReply r(root, service);
    r.object(root, QStringLiteral("(radacina)"));
    const OrderedJson& found = r.array(QStringLiteral("found"));
    const QString asked = anafCode(cui);
    for (qsizetype i = 0; i < found.items.size(); ++i) {
        const QString company = QStringLiteral("found[%1]").arg(i);
        const OrderedJson& c = r.object(found.items[i], company);
        for (qsizetype g = 0; g < c.items.size(); ++g) {
            const QString group = company + '.' + c.names[g];
            if (c.items[g].type == OrderedJson::Type::Null)
                continue;
            const OrderedJson& values = r.object(c.items[g], group);
            for (qsizetype v = 0; v < values.items.size(); ++v)
                if ((values.items[v].isObject() || values.items[v].isArray())
                    && values.names[v] != QLatin1String("perioade_TVA"))
                    r.text(values.items[v], group + '.' + values.names[v]);
        }
        const QString code = r.text(company + QStringLiteral(".date_generale.cui"));
        r.string(company + QStringLiteral(".date_generale.denumire"));
        if (anafCode(code) != asked || code.contains(QRegularExpression(QStringLiteral("\\D"))))
            throw Error(QStringLiteral("Raspunsul ANAF este despre codul fiscal %1, nu despre cel cerut (%2); "
                                       "nu s-a preluat nimic.")
                            .arg(code, asked));
    }
}

void proc_VerifANAF(QString& errMsg, QString& raspuns, const QString& cui)
{
    errMsg.clear();
    raspuns.clear();
    const QDate today = clock().now().date();
    static const QRegularExpression nonDigit(QStringLiteral("\\D"));
    const qsizetype typedDigits = QString(cui).remove(nonDigit).size();
    if (typedDigits > 10) {
        errMsg = QStringLiteral("(proc_VerifANAF) - CIF-ul are mai mult de 10 cifre.");
        return;
    }
    if (typedDigits < 2) {
        errMsg = QStringLiteral("(proc_VerifANAF) - Nu exista CIF pentru verificare.");
        return;
    }
    // a code of zeros only is no code
    const QString digits = anafCode(cui);
    if (digits.isEmpty()) {
        errMsg = QStringLiteral("(proc_VerifANAF) - Nu exista CIF pentru verificare.");
        return;
    }

    vAnafUrl = Settings::instance().value(QStringLiteral("anaf/vat_url")).trimmed();
    if (vAnafUrl.isEmpty())
        throw Error(QStringLiteral("Adresa serviciului ANAF nu este setata (anaf/vat_url)."));
    HttpRequest rq;
    rq.method = "POST";
    rq.url = QUrl(vAnafUrl);
    rq.body = anafRequestBody(digits, today);
    rq.setHeader("Content-Type", "application/json");
    rq.sendTimeoutMs = rq.receiveTimeoutMs = lookupTimeoutMs();
    HttpReply reply;
    try {
        reply = HttpClient::send(rq);
    } catch (const HttpError& e) {
        if (e.kind() != HttpError::Kind::Status)
            throw;
        throw ERemotableException(QStringLiteral("EROARE - Raspuns ANAF = HTTP %1: %2")
                                      .arg(QString::number(e.status()), HttpClient::shownStart(e.body())));
    }
    if (reply.mediaType() != "application/json")
        throw ERemotableException(QStringLiteral("EROARE - Raspuns ANAF = ") + HttpClient::shownStart(reply.body));
    raspuns = QString::fromUtf8(reply.body);
}

AnafHandOver handOverAnafReply(const QString& answer, const QString& cui)
{
    checkAnafReply(answer, cui);
    Connection& c = *dmKWR->pgConn;
    Dataset& ds = *dmKWR->dsTempAnafCui;
    ds.close();
    Transaction tx(c);
    const int waitMs = std::max(0, Settings::instance().number(QStringLiteral("lookups/lock_wait_s"))) * 1000;
    if (!AdvisoryLock::lockForTransaction(c, AdvisoryKey::named(QStringLiteral("temp_anaf_cui")), waitMs))
        throw Error(QStringLiteral("Tabela temp_anaf_cui este in uz: alt utilizator preia acum date de la ANAF. "
                                   "Incercati din nou peste cateva momente."));
    SqlCommand& fn = dmKWR->o_anaf_json_orm;
    fn.setParam(QStringLiteral("praspunsanaf"), answer);
    fn.setParam(QStringLiteral("pinsupdpartener"), true);
    fn.execute();
    AnafHandOver out;
    ds.open();
    out.rows = ds.recordCount();
    if (out.rows == 1) {
        ds.first();
        out.nrIns = ds.value(QStringLiteral("nr_ins")).toInt();
        out.nrUpd = ds.value(QStringLiteral("nr_upd")).toInt();
        out.denumireFaraDiacritice = ds.text(QStringLiteral("denumire_fara_diacritice"));
    }
    ds.close();
    tx.commit();
    return out;
}

}  // namespace kwr::masterdata
