#include "TfrmProcedures.h"

#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "data/AppPaths.h"
#include "platform/Seams.h"
#include "data/Settings.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace kwr::integrations {

namespace {

const QString kDuplex = QStringLiteral("27 &l1S");

// The caller's date as a UTC date-time at 00:00, or at 12:00.
QDateTime utcDate(const QDate& d, bool noon)
{
    return QDateTime(d, noon ? QTime(12, 0) : QTime(0, 0), Qt::UTC);
}

// A name used as given still may not leave the folder.
void checkPlainName(const QString& pFileName)
{
    if (pFileName.contains('/') || pFileName.contains(QChar(0)))
        throw Error(QStringLiteral("Numele de fisier \"%1\" nu poate contine \"/\".").arg(pFileName));
}

}  // namespace

TfrmProcedures::TfrmProcedures(QObject* parent) : kwr::TfrmProcedures(parent)
{
    static const char* const kSql = R"(select *
from raport_tipizate
where tipizat %1 :pTipizat
  and da_nu_valuta = :pDaNuValuta
  and not discontinued
  and da_nu_r_java_service
order by den_raport, id)";
    Connection* pg = dmKWR ? dmKWR->pgConn : nullptr;
    dsRaportTipizate = new Dataset(pg, QString::fromLatin1(kSql).arg("="), this);
    dsRaportTipizate->setObjectName("dsRaportTipizate");
    dsRaportTipizateLike = new Dataset(pg, QString::fromLatin1(kSql).arg("ilike"), this);
    dsRaportTipizateLike->setObjectName("dsRaportTipizateLike");
    createBackOfficeDatasets();
    HttprioStima.afterExecute = [this](const QString& op, const QByteArray& raw, const Secrets&) {
        HttprioStimaAfterExecute(op, raw);
    };
}

QUrl TfrmProcedures::reportServiceUrl()
{
    if (vReportHost.isEmpty())
        throw Error(QStringLiteral("Adresa serviciului de rapoarte nu este stabilita (firma proprie nu are "
                                   "jas_ip/jas_ip_ext)."));
    const QString scheme = vReportScheme.isEmpty() ? Settings::instance().value("report/scheme") : vReportScheme;
    return QUrl(scheme + "://" + vReportHost + "/JavaReportService/KwrWebReportService?WSDL");
}

QString TfrmProcedures::reportFolder()
{
    const QString dir = QDir::tempPath() + "/kwr-system-" + QString::number(::getuid());
    const QByteArray path = QFile::encodeName(dir);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        throw Error(QStringLiteral("Directorul temporar %1 nu poate fi creat: %2").arg(dir, qt_error_string(errno)));
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & 077) != 0)
        throw Error(QStringLiteral("Directorul temporar %1 nu este un director privat al utilizatorului curent.")
                        .arg(dir));
    return dir;
}

QString TfrmProcedures::invoiceFolder()
{
    const QString configured = Settings::instance().value("report/invoice_folder");
    if (!configured.isEmpty())
        return QDir(configured).absolutePath();
    const QString d = QDir(dataFolder()).absoluteFilePath("ExpFacturi");
    QDir().mkpath(d);
    return d;
}

QString TfrmProcedures::cleanFileName(const QString& pFileName)
{
    QString s = pFileName;
    for (QChar c : QStringLiteral("<>:\"/\\|?*"))
        s.remove(c);
    s.remove(QChar(0));
    return s;
}

QString TfrmProcedures::shellResultText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("Insuficienta memorie sau insuficiente resurse pentru executarea operatiei");
    case 2: return QStringLiteral("Fisierul solicitat nu a fost transmis sau nu a fost salvat pe hard sau");
    case 3: return QStringLiteral("Calea specificata pentru a gasi fisierul nu exista");
    case 5: return QStringLiteral("Accesul la fisier nu este permis");
    case 8: return QStringLiteral("Memorie insuficienta pentru completarea operatiei solicitate");
    case 11: return QStringLiteral("Executabilul asociat tipului de raport solicitat nu exista");
    case 26: return QStringLiteral("Fisierul nu este partajabil intre aplicatii sau utilizatori");
    case 27: return QStringLiteral("Asocierea intre fisier si utilitarul ce il deschide este eronata sau incompleta");
    case 28: return QStringLiteral("Tranzactia DDE esuata pentru ca timpul in care trebuia sa se desfasoare a expirat");
    case 29: return QStringLiteral("Tranzactia DDE a esuat.");
    case 30:
        return QStringLiteral("Tranzactia DDE nu poate fi completata sau este in curs de desfasurare o alta tranzactie");
    case 31:
        return QStringLiteral("Nu exista nici o aplicatie asociata acestui tip de fisier\r"
                              "Aceasta eroare poate aparea si daca incercati sa tipariti un fisier ce nu este "
                              "tiparibil");
    case 32: return QStringLiteral("DLL-ul asociat utilitarului nu exista");
    default: return {};
    }
}

int shellExecute(const QString& file, const QString& verb, const QString& parameters)
{
    const QString v = verb.trimmed().toLower();
    if (v == QLatin1String("open"))
        return opener().open(file);
    if (v != QLatin1String("print"))
        return 31;
    if (const int problem = localFileProblem(file))
        return problem;
    QStringList args;
    if (parameters.trimmed() == kDuplex)
        args << QStringLiteral("-o") << QStringLiteral("sides=two-sided-long-edge");
    args << QFileInfo(file).absoluteFilePath();
    return processLauncher().startDetached(Settings::instance().value("report/spooler"), args) ? 42 : 31;
}

void TfrmProcedures::fncSaveBytesToFile(const QByteArray& bytes, const QString& fileName)
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(fileName, f.errorString()));
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw Error(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(fileName, f.errorString()));
}

accessClass TfrmProcedures::access(const QString& pRptNume) const
{
    accessClass a;
    a.user = vEmitent;
    a.password = vPassword;
    a.dataBase = vDatabase;
    a.fileType = QStringLiteral("pdf");
    a.reportName = pRptNume;
    return a;
}

SoapCall TfrmProcedures::reportCall(int receiveTimeoutMs, int sendTimeoutMs) const
{
    const int fallback = Settings::instance().number("report/timeout_ms");
    SoapCall c;
    c.receiveTimeoutMs = receiveTimeoutMs > 0 ? receiveTimeoutMs : fallback;
    c.sendTimeoutMs = sendTimeoutMs > 0 ? sendTimeoutMs : fallback;
    c.url = reportServiceUrl();
    c.secrets = {vPassword};
    return c;
}

void TfrmProcedures::checkPdf(const QByteArray& bytes, const QString& pRptNume)
{
    if (bytes.startsWith("%PDF"))
        return;
    // the service may quote the account it was given
    const QString line = HttpClient::firstLine(bytes, Secrets{vPassword});
    throw Error(QStringLiteral("Serviciul de rapoarte nu a trimis un fisier PDF pentru raportul %1: %2")
                    .arg(pRptNume, line.isEmpty() ? QStringLiteral("raspuns gol") : line));
}

QString TfrmProcedures::saveAndHandOver(const QByteArray& pdf, const QString& pRptNume, const QString& file,
                                        const QString& verb, int copies, const QString& parameters)
{
    checkPdf(pdf, pRptNume);
    fncSaveBytesToFile(pdf, file);
    QString result;
    for (int i = 0; i < copies; ++i) {
        const QString text = shellResultText(shellExecute(file, verb, parameters));
        if (!text.isEmpty())
            result = text;
    }
    return result;
}

QString TfrmProcedures::printDocTo(SoapClient& rio, const QDate& pDataDoc, bool noon, const QString& pTipDoc,
                                   const QString& pNrDoc, bool pDaNuMarcheazaListarea, const QString& pRptNume,
                                   const QString& file, const QString& verb, int copies, const QString& parameters)
{
    parametersClass p;
    p.dataDoc = utcDate(pDataDoc, noon);
    p.tipDoc = pTipDoc;
    p.nrDoc = pNrDoc;
    p.marcheazaListare = pDaNuMarcheazaListarea;
    const QByteArray pdf = KwrWebReport(rio, reportCall()).printDoc(access(pRptNume), p);
    return saveAndHandOver(pdf, pRptNume, file, verb, copies, parameters);
}

QString TfrmProcedures::printDoc(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                                 bool pDaNuMarcheazaListarea, const QString& pRptNume)
{
    return printDocTo(HTTPRIO1, pDataDoc, false, pTipDoc, pNrDoc, pDaNuMarcheazaListarea, pRptNume,
                      reportFolder() + "/rpt.pdf", QStringLiteral("open"), 1);
}

QString TfrmProcedures::printDocNume(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                                     bool pDaNuMarcheazaListarea, const QString& pRptNume,
                                     const QString& pFileName, const QString& pPrintOpen, int pNrExemplare)
{
    return printDocTo(HTTPRIOPrintDoc, pDataDoc, true, pTipDoc, pNrDoc, pDaNuMarcheazaListarea, pRptNume,
                      reportFolder() + '/' + cleanFileName(pFileName) + ".pdf", pPrintOpen, pNrExemplare);
}

QString TfrmProcedures::printDocNumeDuplex(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                                           bool pDaNuMarcheazaListarea, const QString& pRptNume,
                                           const QString& pFileName, const QString& pPrintOpen, int pNrExemplare)
{
    return printDocTo(HTTPRIOPrintDoc, pDataDoc, false, pTipDoc, pNrDoc, pDaNuMarcheazaListarea, pRptNume,
                      reportFolder() + '/' + cleanFileName(pFileName) + ".pdf", pPrintOpen, pNrExemplare, kDuplex);
}

QString TfrmProcedures::printDocNumeSlv(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                                        bool pDaNuMarcheazaListarea, const QString& pRptNume,
                                        const QString& pFileName, const QString& pPrintOpen, int pNrExemplare)
{
    return printDocTo(HTTPRIOPrintDoc, pDataDoc, false, pTipDoc, pNrDoc, pDaNuMarcheazaListarea, pRptNume,
                      invoiceFolder() + '/' + cleanFileName(pFileName) + ".pdf", pPrintOpen, pNrExemplare);
}

QString TfrmProcedures::printFoaieParcurs(const QDate& pDataDoc, const QString& pNrDoc, const QString& pRptNume)
{
    return printDateNumber(&KwrWebReport::printFoaieParcurs, pDataDoc, pNrDoc, pRptNume);
}

QString TfrmProcedures::printDocFaraTip(const QDate& pDataDoc, const QString& pNrDoc, const QString& pRptNume)
{
    return printDateNumber(&KwrWebReport::printDocFaraTip, pDataDoc, pNrDoc, pRptNume);
}

QString TfrmProcedures::printDateNumber(QByteArray (KwrWebReport::*operation)(const accessClass&,
                                                                              const parametersClass&),
                                        const QDate& pDataDoc, const QString& pNrDoc, const QString& pRptNume)
{
    parametersClass p;
    p.dataDoc = utcDate(pDataDoc, true);
    p.nrDoc = pNrDoc;
    KwrWebReport service(HTTPRIO1, reportCall());
    const QByteArray pdf = (service.*operation)(access(pRptNume), p);
    return saveAndHandOver(pdf, pRptNume, reportFolder() + "/rpt.pdf", QStringLiteral("open"), 1);
}

QString TfrmProcedures::printRaportUnParam(const QString& pNrDoc, const QString& pRptNume, const QString& pFileName,
                                           const QString& pPrintOpen, int pNrExemplare)
{
    checkPlainName(pFileName);
    parametersClass p;
    p.nrDoc = pNrDoc;
    const QByteArray pdf = KwrWebReport(HTTPRIO1, reportCall()).printRaportUnParam(access(pRptNume), p);
    return saveAndHandOver(pdf, pRptNume, reportFolder() + '/' + pFileName + ".pdf", pPrintOpen, pNrExemplare);
}

QString TfrmProcedures::printRaportDoiParam(const QString& pTitluRaport, const QString& pWhere,
                                            const QString& pRptNume, const QString& pFileName,
                                            const QString& pPrintOpen, int pNrExemplare)
{
    checkPlainName(pFileName);
    const QByteArray pdf = KwrWebReport(HTTPRIO1, reportCall(1200000, 1200000))
                               .printRaportDoiParam(access(pRptNume), pTitluRaport, pWhere);
    return saveAndHandOver(pdf, pRptNume, reportFolder() + '/' + pFileName + ".pdf", pPrintOpen, pNrExemplare);
}

QString TfrmProcedures::printConfInstPlata(const QDate& pData, const QString& pNumeLista, const QString& pPartener,
                                           const QString& /*pWhere: the service takes none*/,
                                           const QString& pRptNume, const QString& pFileName,
                                           const QString& pPrintOpen, int pNrExemplare)
{
    checkPlainName(pFileName);
    parametersClassListaDocCuData p;
    p.dataList = utcDate(pData, false);
    p.numeLista = pNumeLista;
    p.partener = pPartener;
    const QByteArray pdf = KwrWebReport(HTTPRIO1, reportCall(600000)).printConfInstPlata(access(pRptNume), p);
    return saveAndHandOver(pdf, pRptNume, reportFolder() + '/' + pFileName + ".pdf", pPrintOpen, pNrExemplare);
}

QString TfrmProcedures::printRaportDataList(const QDate& pDataIncep, const QDate& pDataSf, const QDate& pDataIncepFin,
                                            const QDate& pDataSfFin, const QDate& pDataIncepBal,
                                            const QDate& pDataSfBal, const QString& pMonedaRaportare,
                                            double pCursRaportare, const QString& pTitluRaport,
                                            const QString& pWhere, const QString& pRptNume,
                                            const QString& pFileName, const QString& pPrintOpen, int pNrExemplare)
{
    checkPlainName(pFileName);
    paramDataList p;
    p.dataIncep = utcDate(pDataIncep, true);
    p.dataSf = utcDate(pDataSf, true);
    p.dataIncepFin = utcDate(pDataIncepFin, true);
    p.dataSfFin = utcDate(pDataSfFin, true);
    p.dataIncepBal = utcDate(pDataIncepBal, true);
    p.dataSfBal = utcDate(pDataSfBal, true);
    p.monedaRaportare = pMonedaRaportare;
    p.cursRaportare = pCursRaportare;
    p.titluRaport = pTitluRaport;
    p.whereClause = pWhere;
    const QByteArray pdf = KwrWebReport(HTTPRIO1, reportCall(600000)).printRaportDataList(access(pRptNume), p);
    return saveAndHandOver(pdf, pRptNume, reportFolder() + '/' + pFileName + ".pdf", pPrintOpen, pNrExemplare);
}

bool TfrmProcedures::umpleComboBoxTipizate(QComboBox* pComboBox, const QString& pTipizat, bool pDaNuTipizatStrict,
                                           bool pDaNuValuta)
{
    Dataset* q = pDaNuTipizatStrict ? dsRaportTipizate : dsRaportTipizateLike;
    q->setConnection(dmKWR->pgConn);
    q->setParam("pTipizat", pDaNuTipizatStrict ? pTipizat : pTipizat + "_%");
    q->setParam("pDaNuValuta", pDaNuValuta);
    q->close();
    q->open();
    pComboBox->clear();
    for (q->first(); !q->eof(); q->next())
        pComboBox->addItem(q->text("r_java_service"));
    if (q->recordCount() > 0)
        pComboBox->setCurrentIndex(0);
    q->close();
    return false;
}

bool TfrmProcedures::fisierBilantScurt(int /*pAn*/, const QString& /*pPerioada*/, const QString& /*pNumeFisier*/)
{
    // The service's bilantScurt waits for a known mapping of the year and
    // period; until then nothing is asked and no file is written.
    // The service's address is the setting contab_formulare/url.
    Dataset* cfg = dmKWR->dsConfig_kwr;
    if (cfg->isOpen())
        cfg->refresh();
    else
        cfg->open();
    cfg->close();
    return false;
}

TfrmProcedures* frmProcedures()
{
    static QPointer<TfrmProcedures> instance;
    if (!instance)
        instance = new TfrmProcedures(QCoreApplication::instance());
    return instance;
}

TfrmProc* frmProc()
{
    static QPointer<TfrmProc> instance;
    if (!instance)
        instance = new TfrmProc(QCoreApplication::instance());
    return instance;
}

}  // namespace kwr::integrations
