#include "TfrmProcedures.h"

#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "data/Messages.h"
#include "soap/api.h"

#include <QRegularExpression>

namespace kwr::integrations {

namespace {

const QString kMemex = QStringLiteral("Memex");

// adresa_ip is the service's whole endpoint address.
SoapCall memexCall(const CourierAccount& a)
{
    SoapCall c;
    c.url = QUrl(a.adresaIp.trimmed(), QUrl::StrictMode);
    if (!c.url.isValid() || c.url.host().isEmpty())
        throw Error(QStringLiteral("Adresa serviciului Memex pentru clientul \"%1\" (firma_servicii_web: adresa_ip "
                                   "\"%2\") nu este valida.")
                        .arg(a.clientDen, a.adresaIp));
    c.sendTimeoutMs = c.receiveTimeoutMs = courierTimeoutMs();
    c.secrets << a.userPass;
    return c;
}

memex::AuthToken tokenOf(const CourierAccount& a)
{
    memex::AuthToken t;
    t.UserName = a.userName;
    t.Password = a.userPass;
    return t;
}

QString decimalText(const QString& name, const QString& value)
{
    if (!memex::isDecimalText(value))
        throw Error(QStringLiteral("Eroare %1: \"%2\" nu este un numar zecimal (cu punct).").arg(name, value));
    return value.trimmed();
}

qint64 integerText(const QString& name, const QString& value)
{
    bool ok = false;
    const qint64 v = value.trimmed().toLongLong(&ok);
    if (!ok)
        throw Error(QStringLiteral("Eroare %1: \"%2\" nu este un numar intreg.").arg(name, value));
    return v;
}

// The caller's country when it is a two-letter code, else "RO".
QString country(const QString& code)
{
    static const QRegularExpression two(QStringLiteral("^[A-Za-z]{2}$"));
    return two.match(code.trimmed()).hasMatch() ? code.trimmed().toUpper() : QStringLiteral("RO");
}

memex::Location location(const QString& name, const QString& address, const QString& city, const QString& postCode,
                         const QString& countryCode, const QString& person, const QString& contact,
                         const QString& email)
{
    memex::Location l;
    l.Name = name;
    l.Address = address;
    l.City = city;
    l.PostCode = postCode;
    l.CountryCode = country(countryCode);
    l.Person = person;
    l.Contact = contact;
    l.Email = email;
    return l;
}

// The logged text never holds the AuthToken's password, nor a secret of
// the call the service quotes back; the wire keeps them.
QString maskedPassword(const QByteArray& raw, const Secrets& secrets)
{
    static const QRegularExpression re(
        QStringLiteral("(<(?:[A-Za-z_][\\w.-]*:)?Password(?:\\s[^>]*)?>)[^<]*(</(?:[A-Za-z_][\\w.-]*:)?Password>)"));
    QString text = SoapClient::decode(raw);
    text.replace(re, QStringLiteral("\\1***\\2"));
    return secrets.mask(text);
}

}  // namespace

void TfrmProc::logSoapMemex(const QString& actiune, const QByteArray& raw, const Secrets& secrets)
{
    Dataset& ds = *dsLogSoapMemex;
    ds.open();
    struct Closer {
        Dataset& d;
        ~Closer() { d.close(); }
    } closer{ds};
    ds.append();
    ds.setValue("actiune", actiune);
    ds.setValue("xml", maskedPassword(raw, secrets));
    ds.post();
}

void TfrmProc::HTTPRIO1_MemexBeforeExecute(const QString& /*MethodName*/, const QByteArray& SOAPRequest,
                                           const Secrets& secrets)
{
    logSoapMemex(QStringLiteral("Request"), SOAPRequest, secrets);
}

void TfrmProc::HTTPRIO1_MemexAfterExecute(const QString& /*MethodName*/, const QByteArray& SOAPResponse,
                                          const Secrets& secrets)
{
    logSoapMemex(QStringLiteral("Response"), SOAPResponse, secrets);
}

QString TfrmProc::CreateShipment(const QString& pServiceId, const QString& pShipToName, const QString& pShipToAddress,
                                 const QString& pShipToCity, const QString& pShipToPostCode,
                                 const QString& pShipToCountryCode, const QString& pShipToPerson,
                                 const QString& pShipToContact, const QString& pShipToEmail,
                                 const QString& pShipFromName, const QString& pShipFromAddress,
                                 const QString& pShipFromCity, const QString& pShipFromPostCode,
                                 const QString& pShipFromCountryCode, const QString& pShipFromPerson,
                                 const QString& pShipFromContact, const QString& pShipFromEmail,
                                 const QString& pParcelWeight, const QString& pParcelD, const QString& pParcelW,
                                 const QString& pParcelS, const QString& pNrParcels, const QString& pAmount,
                                 const QString& pInsuranceAmount, const QString& pContentDescription)
{
    const CourierAccount a = contCurierDm(kMemex, QStringLiteral("Vanzari"));

    const memex::Location to = location(pShipToName, pShipToAddress, pShipToCity, pShipToPostCode,
                                        pShipToCountryCode, pShipToPerson, pShipToContact, pShipToEmail);
    const memex::Location from = location(pShipFromName, pShipFromAddress, pShipFromCity, pShipFromPostCode,
                                          pShipFromCountryCode, pShipFromPerson, pShipFromContact, pShipFromEmail);

    memex::Parcel parcel;
    parcel.Type = memex::ParcelType::Package_;
    parcel.Weight = decimalText("pParcelWeight", pParcelWeight);
    parcel.D = decimalText("pParcelD", pParcelD);
    parcel.W = decimalText("pParcelW", pParcelW);
    parcel.S = decimalText("pParcelS", pParcelS);
    const qint64 count = integerText("pNrParcels", pNrParcels);
    if (count < 0)
        throw Error(QStringLiteral("Eroare pNrParcels: %1 colete nu pot fi trimise.").arg(count));

    memex::ShipmentRequest rq;
    rq.ServiceId = integerText("pServiceId", pServiceId);
    rq.ShipTo = to;
    rq.ShipFrom = from;
    rq.Parcels = QList<memex::Parcel>(count, parcel);
    memex::COD cod;
    cod.Amount = decimalText("pAmount", pAmount);
    rq.COD_ = cod;
    rq.InsuranceAmount = decimalText("pInsuranceAmount", pInsuranceAmount);
    rq.ContentDescription = pContentDescription;

    memex::CreateShipmentResponse reply;
    try {
        memex::ServiceObjectSoap service(HTTPRIO1_Memex, memexCall(a));
        reply = service.CreateShipment(tokenOf(a), rq);
    } catch (const std::exception& e) {
        throw Error(QStringLiteral("Eroare ") + QString::fromUtf8(e.what()));
    }
    const qint64 code = reply.responseCode.value_or(0);
    const QString description = a.secrets().mask(reply.responseDescription.value_or(QString()));
    if (code != 0)
        throw Error(QStringLiteral("CodErr: ") + QString::number(code) + QStringLiteral(", DescriereErr: ")
                    + description);
    if (!reply.PackageNo || reply.PackageNo->trimmed().isEmpty())
        throw Error(QStringLiteral("Eroare Memex nu a trimis numarul coletului (PackageNo): CodErr: %1, "
                                   "DescriereErr: %2")
                        .arg(reply.responseCode ? QString::number(code) : QStringLiteral("lipsa"), description));
    vPackageNoMemex = *reply.PackageNo;
    showMessage(QStringLiteral("AWB: ") + vPackageNoMemex);
    return {};
}

QString TfrmProc::awbMemex_print(const QString& clientDen, const QString& awb)
{
    try {
        const CourierAccount a = contCurier(kMemex, clientDen);
        memex::ServiceObjectSoap service(HTTPRIO1_Memex, memexCall(a));
        memex::GetLabelRequest rq;
        rq.PackageNo = QStringList{awb};
        const memex::GetLabelResponse reply = service.GetLabel(tokenOf(a), rq);
        if (reply.responseCode.value_or(0) != 0)
            throw Error(QStringLiteral("CodErr: ") + QString::number(*reply.responseCode)
                        + QStringLiteral(", DescriereErr: ")
                        + a.secrets().mask(reply.responseDescription.value_or(QString())));
        const QList<memex::Label_> labels = reply.LabelData.value_or(QList<memex::Label_>());
        if (labels.isEmpty())
            throw Error(QStringLiteral("Memex nu a trimis nicio eticheta pentru AWB-ul %1.").arg(awb));
        for (qsizetype i = 0; i < labels.size(); ++i) {
            const QByteArray pdf = labels[i].MimeData.value_or(QByteArray());
            requirePdfLabel(pdf,
                            QStringLiteral("Memex nu a trimis eticheta PDF %1 a AWB-ului %2").arg(QString::number(i), awb),
                            a.secrets());
            saveAndOpenLabel(pdf, TfrmProcedures::reportFolder() + QStringLiteral("/awb_memex") + QString::number(i)
                                      + QStringLiteral(".pdf"));
        }
    } catch (const std::exception& e) {
        showMessage(QString::fromUtf8(e.what()));
    }
    return {};
}

}  // namespace kwr::integrations
