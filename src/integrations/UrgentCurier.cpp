#include "TfrmProcedures.h"

#include "core/RunTime.h"
#include "data/Messages.h"
#include "soap/IntegrationService.h"

namespace kwr::integrations {

namespace {

const QString kUrgent = QStringLiteral("UrgentCurier");

}  // namespace

void TfrmProc::awbUrgentCurier_ins(const QString& clientDen, const QString& partener, const QString& judet,
                                   const QString& localitate, const QString& strada, const QString& nrStrada,
                                   const QString& adresa, const QString& persoanaContact,
                                   const QString& persoanaContactTel, const QString& persoanaContactEmail,
                                   int nrColete, int nrPlicuri, int greutateTotala, double valoareDeclarata,
                                   double valoareRamburs, int cinePlateste, bool seLivreazaSambata,
                                   const QString& obs, const QString& continutPachet, const QDate& dataDoc,
                                   const QString& tipDoc, const QString& nrDoc, QString& awb)
{
    awb.clear();
    const CourierAccount a = contCurier(kUrgent, clientDen);
    IntegrationServiceSoap service(HTTPRIO_UrgentCurier, courierSoapCall(a));
    QString token;
    try {
        token = service.LoginUser(a.userName, a.userPass);
    } catch (const std::exception& e) {
        // the service answers the creation itself with why it refuses
        showMessage(QString::fromUtf8(e.what()));
    }
    try {
        Awb w;
        w.Sender.LocationId = 0;
        w.Recipient.Name = partener;
        w.Recipient.CountyName = judet;
        w.Recipient.LocalityName = localitate;
        w.Recipient.StreetName = strada;
        w.Recipient.BuildingNumber = nrStrada;
        w.Recipient.Address = QStringLiteral("strada ") + strada + QStringLiteral(", nr.") + nrStrada
            + QStringLiteral(", ") + adresa;
        w.Recipient.ContactPerson = persoanaContact;
        w.Recipient.PhoneNumber = persoanaContactTel;
        w.Recipient.Email = persoanaContactEmail;
        w.Parcels = nrColete;
        w.Envelopes = nrPlicuri;
        w.TotalWeight = greutateTotala;
        w.DeclaredValue = valoareDeclarata;
        w.CashRepayment = valoareRamburs;
        w.BankRepayment = 0;
        w.OtherRepayment = QString();
        w.PriceTableId = 23800;
        w.ShipmentPayer = cinePlateste;
        w.SaturdayDelivery = seLivreazaSambata;
        w.Observations = obs;
        w.PackageContent = continutPachet;
        w.CustomString = QStringLiteral("1");
        const QString code = service.NewAwb(token, w);
        if (code.trimmed().isEmpty())
            throw Error(QStringLiteral("serviciul nu a trimis numarul AWB-ului (raspuns gol)"));
        awb = code;
        inregistreazaAwb({awb, kUrgent, dataDoc, tipDoc, nrDoc, QDate::currentDate(), QStringLiteral("trimitere"),
                          QStringLiteral(""), clientDen});  // tip_awb: the empty text, not NULL
    } catch (const std::exception& e) {
        throw Error(QStringLiteral("Mesaj eroare de la UrgentCurier la generare AWB=") + QString::fromUtf8(e.what()));
    }
}

void TfrmProc::awbUrgentCurier_del(const QString& clientDen, const QString& awb)
{
    try {
        const CourierAccount a = contCurier(kUrgent, clientDen);
        IntegrationServiceSoap service(HTTPRIO_UrgentCurier, courierSoapCall(a));
        const QString token = service.LoginUser(a.userName, a.userPass);
        if (service.DeleteAwb(token, {awb}))
            curataAwb(kUrgent, awb);
        else
            showMessage(QStringLiteral("UrgentCurier nu mai permite stergerea AWB=") + awb);
    } catch (const std::exception& e) {
        showMessage(QString::fromUtf8(e.what()));
    }
}

void TfrmProc::awbUrgentCurier_print(const QString& clientDen, const QString& awb)
{
    try {
        const CourierAccount a = contCurier(kUrgent, clientDen);
        IntegrationServiceSoap service(HTTPRIO_UrgentCurier, courierSoapCall(a));
        const QString token = service.LoginUser(a.userName, a.userPass);
        const QByteArray pdf = service.PrintLabels(token, {awb});
        requirePdfLabel(pdf, QStringLiteral("UrgentCurier nu a trimis eticheta PDF a AWB-ului %1").arg(awb), a.secrets());
        saveAndOpenLabel(pdf, TfrmProcedures::reportFolder() + QStringLiteral("/awb_urgent.pdf"));
    } catch (const std::exception& e) {
        showMessage(QString::fromUtf8(e.what()));
    }
}

}  // namespace kwr::integrations
