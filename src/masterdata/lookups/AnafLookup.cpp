#include "AnafLookup.h"

#include "LookupSettings.h"
#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "data/AdvisoryLock.h"
#include "platform/Seams.h"
#include "data/Settings.h"
#include "data/net/HttpClient.h"
#include "data/net/RemoteFaults.h"

#include <QRegularExpression>

namespace kwr::masterdata {

QByteArray anafRequestBody(const QString& digits, const QDate& day)
{
    return "[{\"cui\":" + digits.toLatin1() + ", \"data\":\"" + day.toString(QStringLiteral("yyyy-MM-dd")).toLatin1()
        + "\" }]";
}

void proc_VerifANAF(QString& errMsg, QString& raspuns, const QString& cui)
{
    errMsg.clear();
    raspuns.clear();
    const QDate today = clock().now().date();
    static const QRegularExpression nonDigit(QStringLiteral("\\D"));
    QString digits = cui;
    digits.remove(nonDigit);
    if (digits.size() > 10) {
        errMsg = QStringLiteral("(proc_VerifANAF) - CIF-ul are mai mult de 10 cifre.");
        return;
    }
    if (digits.size() < 2) {
        errMsg = QStringLiteral("(proc_VerifANAF) - Nu exista CIF pentru verificare.");
        return;
    }
    // a JSON number has no leading zeros; a code of zeros only is no code
    while (digits.startsWith('0'))
        digits.remove(0, 1);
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
                                      .arg(e.status())
                                      .arg(QString::fromUtf8(e.body())));
    }
    if (reply.mediaType() != "application/json")
        throw ERemotableException(QStringLiteral("EROARE - Raspuns ANAF = ") + QString::fromUtf8(reply.body));
    raspuns = QString::fromUtf8(reply.body);
}

AnafHandOver handOverAnafReply(const QString& answer)
{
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
