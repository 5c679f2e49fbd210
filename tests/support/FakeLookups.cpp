#include "FakeLookups.h"

#include <QRegularExpression>

namespace kwr::test {

FakeLookups::FakeLookups(FakeHttpServer::Tls tls) : server(tls)
{
    const QByteArray base = server.url(QStringLiteral("/")).toEncoded();
    env_.push_back(std::make_unique<ScopedEnv>(
        "KWR_ANAF_VAT_URL", server.url(QStringLiteral("/PlatitorTvaRest/api/v8/ws/tva")).toEncoded()));
    env_.push_back(std::make_unique<ScopedEnv>("KWR_ANAF_WS_BASE", base));
    env_.push_back(std::make_unique<ScopedEnv>("KWR_MFIN_BASE", base));
    env_.push_back(std::make_unique<ScopedEnv>("KWR_COMPANYDATA_BASE", base));
    server.handler = [this](const FakeRequest& rq) { return answer(rq); };
}

FakeReply FakeLookups::answer(const FakeRequest& rq) const
{
    const QByteArray path = rq.path();
    if (path.endsWith("/ws/tva")) {
        QList<QByteArray> found;
        QStringList missing;
        static const QRegularExpression cui(QStringLiteral("\"cui\":([0-9]+)"));
        for (auto m = cui.globalMatch(QString::fromUtf8(rq.body)); m.hasNext();) {
            const QString code = m.next().captured(1);
            if (anaf.contains(code))
                found << anaf.value(code);
            else
                missing << code;
        }
        return FakeReply::ok(anafAnswer(found, missing), "application/json");
    }
    if (path == "/infocodfiscal.html") {
        const QString code = rq.method == "POST" ? rq.formValue(QStringLiteral("cod")) : rq.queryValue(QStringLiteral("cod"));
        if (rq.method == "GET" && code.isEmpty())
            return FakeReply::ok(ministryFormPage(), "text/html; charset=utf-8")
                .with("Set-Cookie", "JSESSIONID=abc123; Path=/");
        return FakeReply::ok(ministryAnswerPage(ministry.value(code, {QStringLiteral("Nu exista")})),
                             "text/html; charset=utf-8");
    }
    if (path.startsWith("/api/companies/") && path.endsWith(".xml")) {
        const QString code = QString::fromUtf8(QByteArray::fromPercentEncoding(path.mid(15, path.size() - 19)));
        if (!companyData.contains(code))
            return FakeReply::error(404, "Not Found", "{\"error\":\"not found\"}", "application/json");
        return FakeReply::ok(companyData.value(code), "application/xml");
    }
    if (path == "/api/addresses.json")
        return FakeReply::ok(postal, "application/json");
    return FakeReply::error(404, "Not Found", "no such page");
}

QByteArray FakeLookups::anafAnswer(const QList<QByteArray>& found, const QStringList& notFound)
{
    return R"({"cod":200,"message":"SUCCESS","found":[)" + found.join(',') + R"(],"notFound":[)"
        + notFound.join(',').toUtf8() + "]}";
}

QByteArray FakeLookups::anafCompany(const QString& cui, const QString& name, bool vatPayer)
{
    return QStringLiteral(R"({"date_generale":{"cui":%1,"data":"2026-12-14",)"
                          R"("denumire":"%2","adresa":"JUD. CLUJ, MUN. CLUJ-NAPOCA, STR. ȘTEFAN CEL MARE, NR.1",)"
                          R"("nrRegCom":"J12/345/2010","telefon":"0264000000","fax":"","codPostal":"400001","act":"",)"
                          R"("stare_inregistrare":"INREGISTRAT din data 01.02.2010","data_inregistrare":"2010-02-01",)"
                          R"("cod_CAEN":"4690","iban":"","statusRO_e_Factura":true,"organFiscalCompetent":"Cluj",)"
                          R"("forma_de_proprietate":"","forma_organizare":"","forma_juridica":""},)"
                          R"("inregistrare_scop_Tva":{"scpTVA":%3,"perioade_TVA":[]},)"
                          R"("inregistrare_RTVAI":{"dataInceputTvaInc":"","dataSfarsitTvaInc":"","dataActualizareTvaInc":"",)"
                          R"("dataPublicareTvaInc":"","tipActTvaInc":"","statusTvaIncasare":false},)"
                          R"("stare_inactiv":{"dataInactivare":"","dataReactivare":"","dataPublicare":"","dataRadiere":"",)"
                          R"("statusInactivi":false},"inregistrare_SplitTVA":{"dataInceputSplitTVA":"",)"
                          R"("dataAnulareSplitTVA":"","statusSplitTVA":false},)"
                          R"("adresa_sediu_social":{"sdenumire_Strada":"Str. Ștefan cel Mare","snumar_Strada":"1",)"
                          R"("sdenumire_Localitate":"Mun. Cluj-Napoca","scod_Localitate":"1","sdenumire_Judet":"CLUJ",)"
                          R"("scod_Judet":"12","scod_JudetAuto":"CJ","stara":"","sdetalii_Adresa":"","scod_Postal":"400001"},)"
                          R"("adresa_domiciliu_fiscal":{"ddenumire_Strada":"Str. Fiscală","dnumar_Strada":"2",)"
                          R"("ddenumire_Localitate":"Mun. Turda","dcod_Localitate":"2","ddenumire_Judet":"CLUJ",)"
                          R"("dcod_Judet":"12","dcod_JudetAuto":"CJ","dtara":"","ddetalii_Adresa":"","dcod_Postal":"401001"}})")
        .arg(cui, name, vatPayer ? QStringLiteral("true") : QStringLiteral("false"))
        .toUtf8();
}

QByteArray FakeLookups::ministryFormPage()
{
    return R"(<html><head><title>Agenti economici</title></head><body>
<table><tr><td><table><tr><td>meniu</td></tr></table></td></tr></table>
<form name="f" action="/infocodfiscal.html" method="post">
  <input type="hidden" name="captcha" value="null">
  Cod fiscal: <INPUT type="text" name="cod" value="">
  <input type="checkbox" name="arhiva">
  <INPUT TYPE="SUBMIT" name="B1" value="VIZUALIZARE">
  <input type="submit" name="B2" value="Alta">
</form></body></html>)";
}

QByteArray FakeLookups::ministryAnswerPage(const QStringList& values)
{
    QByteArray rows;
    for (int i = 0; i < values.size(); ++i)
        rows += "<tr><td>eticheta " + QByteArray::number(i) + "</td><td>\n   " + values[i].toUtf8() + "  \n</td></tr>\n";
    return "<html><body><table><tr><td>antet</td></tr></table><table><tr><td><table><tr><td>x</td></tr></table>"
           "</td></tr></table><table><tr><td>y</td></tr></table><table>"
        + rows + "</table></body></html>";
}

QStringList FakeLookups::ministryValues(const QString& name)
{
    QStringList v = {name, "Str. Lungă 5, Braşov", "BRASOV", "J08/1234/2005", "", "500001", "0268000000", "",
                     "INREGISTRAT", "fara"};
    for (int r = 10; r < 28; ++r)
        v << (r == 15 ? QStringLiteral("01.02.2010") : r == 10 ? QStringLiteral("15.03.2024") : QStringLiteral("NU"));
    return v;
}

QByteArray FakeLookups::companyXml(const QString& code, const QString& name, const QString& registration,
                                   const QString& vat)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><company><cif>%1</cif>"
                          "<name>%2</name><address>Str. Mare, Sibiu</address>"
                          "<city>Șelimbăr</city><phone>0269</phone>%3<authorization-number>AUT1</authorization-number>"
                          "<state>Sibiu</state>%4<zip>550001</zip></company>")
        .arg(code, name.toHtmlEscaped(),
             registration.isNull() ? QString() : "<registration-id>" + registration + "</registration-id>",
             vat.isNull() ? QString() : "<vat>" + vat + "</vat>")
        .toUtf8();
}

}  // namespace kwr::test
