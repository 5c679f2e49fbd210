#include "TfrmCuiOpenApi.h"

#include "LookupSettings.h"
#include "data/Messages.h"
#include "data/net/HttpClient.h"
#include "data/net/RemoteXml.h"

#include <QDomDocument>

namespace kwr::masterdata {

namespace {

QString firstValue(const QDomDocument& doc, const QString& tag)
{
    const QDomNodeList found = doc.elementsByTagName(tag);
    return found.isEmpty() ? QString() : found.at(0).firstChild().nodeValue();
}

}  // namespace

TfrmCuiOpenApi::TfrmCuiOpenApi(QWidget* parent)
    : CompanyChoiceWindow(QStringLiteral("frmCuiOpenApi"), true, true, parent)
{
}

bool TfrmCuiOpenApi::readCompany(const QByteArray& xml, const QString& pCui, CuiOpenApiResult& out)
{
    out = CuiOpenApiResult{};
    const auto fail = [&](const QString& text) {
        out = CuiOpenApiResult{};
        out.raspunsMsgErr = text;
        return false;
    };
    QDomDocument doc;
    if (const auto fault = loadRemoteXml(doc, xml))
        return fail(QStringLiteral("Raspunsul serviciului de date despre firme pentru CUI %1 nu este XML (linia %2): %3")
                        .arg(pCui, QString::number(fault->line), fault->text));
    if (doc.elementsByTagName(QStringLiteral("cif")).isEmpty() && doc.elementsByTagName(QStringLiteral("name")).isEmpty())
        return fail(QStringLiteral("CUI ") + pCui + QStringLiteral(" negasit!"));

    out.raspunsCui = firstValue(doc, QStringLiteral("cif"));
    out.raspunsAdresa = firstValue(doc, QStringLiteral("address"));
    out.raspunsLocalitate = firstValue(doc, QStringLiteral("city"));
    out.raspunsNume = firstValue(doc, QStringLiteral("name"));
    out.raspunsTelefon = firstValue(doc, QStringLiteral("phone"));
    out.raspunsNrInmatriculare = firstValue(doc, QStringLiteral("registration-id"));
    const QStringList parts = out.raspunsNrInmatriculare.split('/');
    out.raspunsJ = parts.value(0);
    out.raspunsNr = parts.value(1);
    const QString year = parts.value(2);
    if (!year.isEmpty()) {
        out.raspunsData = registrationYear(out.raspunsNrInmatriculare);
        if (!out.raspunsData.isValid())
            return fail(QStringLiteral("Anul din numarul de inmatriculare \"%1\" al CUI %2 nu este valid; nu s-a "
                                       "preluat nimic.")
                            .arg(out.raspunsNrInmatriculare, pCui));
    }
    out.raspunsNrAutorizatie = firstValue(doc, QStringLiteral("authorization-number"));
    out.raspunsJudet = firstValue(doc, QStringLiteral("state"));
    const QString vat = firstValue(doc, QStringLiteral("vat")).trimmed();
    if (!vat.isEmpty()) {
        bool number = false;
        const double n = vat.toDouble(&number);
        if (vat.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            out.raspunsPlatitoareTVA = true;
        else if (vat.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            out.raspunsPlatitoareTVA = false;
        else if (number)
            out.raspunsPlatitoareTVA = n != 0;
        else
            return fail(QStringLiteral("Valoarea \"%1\" a platitorului de TVA pentru CUI %2 nu este da/nu; nu s-a "
                                       "preluat nimic.")
                            .arg(vat, pCui));
    }
    out.raspunsCodPostal = firstValue(doc, QStringLiteral("zip"));
    return true;
}

bool TfrmCuiOpenApi::CuiOpenAPI(const QString& pCui, CuiOpenApiResult& out)
{
    out = CuiOpenApiResult{};
    bool ok = false;
    try {
        QUrl url = lookupBase(QStringLiteral("companydata/base"), QStringLiteral("serviciului de date despre firme"));
        QString path = url.path();
        while (path.endsWith('/'))
            path.chop(1);
        url.setPath(path + QStringLiteral("/api/companies/") + QString::fromLatin1(QUrl::toPercentEncoding(pCui))
                        + QStringLiteral(".xml"),
                    QUrl::StrictMode);
        HttpRequest rq;
        rq.url = url;
        rq.setHeader("Accept", "application/xml, text/xml");
        rq.sendTimeoutMs = rq.receiveTimeoutMs = lookupTimeoutMs();
        ok = readCompany(HttpClient::send(rq).body, pCui, out);
    } catch (const HttpError& e) {
        out.raspunsMsgErr = e.kind() == HttpError::Kind::Status && e.status() == 404
            ? QStringLiteral("CUI ") + pCui + QStringLiteral(" negasit!")
            : QStringLiteral("Verificarea CUI %1 la serviciul de date despre firme a esuat: %2").arg(pCui, e.message());
    } catch (const Error& e) {
        out.raspunsMsgErr = e.message();
    }
    if (!ok)
        showError(out.raspunsMsgErr);
    return ok;
}

void TfrmCuiOpenApi::FormShow()
{
    if (frm != QLatin1String("frmPartenerForma") || !card)
        return;
    const CuiOpenApiResult& c = *card;
    cxTextEdit1Cui->setText(c.raspunsCui);
    cxTextEdit2Adresa->setText(c.raspunsAdresa);
    cxTextEdit3Localitate->setText(c.raspunsLocalitate);
    cxTextEdit4Nume->setText(c.raspunsNume);
    cxTextEdit5Telefon->setText(c.raspunsTelefon);
    cxTextEdit6NrInmatriculare->setText(c.raspunsNrInmatriculare);
    cxTextEdit6_1J->setText(c.raspunsJ);
    cxTextEdit6_2Nr->setText(c.raspunsNr);
    if (!cxTextEdit6_1J->text().isEmpty())
        setRegistrationDate(c.raspunsData);
    cxTextEdit7NrAutorizatie->setText(c.raspunsNrAutorizatie);
    cxTextEdit8Judet->setText(c.raspunsJudet);
    cxCheckBox9DaNuPlatitoareTVA->setChecked(c.raspunsPlatitoareTVA);
    cxTextEdit10CodPostal->setText(c.raspunsCodPostal);
}

}  // namespace kwr::masterdata
