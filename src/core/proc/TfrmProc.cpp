#include "TfrmProc.h"

#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "data/export/Exporters.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

namespace kwr {

namespace {

const char* kActiuniSql = "select * \nfrom actiuni_baza_date\nwhere false\n;";

void fill(Dataset& ds, const ActiuneBD& row)
{
    ds.setValue("actiune", row.actiune);
    ds.setValue("emitent", row.emitent);
    ds.setValue("eu_punct_lucru", row.euPunctLucru);
    if (!row.obs.isEmpty())
        ds.setValue("obs", row.obs);
    // nothing sets the client address: the column stays empty
    ds.setValue("emitent_ip", vEmitentIp.isEmpty() ? QVariant() : QVariant(vEmitentIp));
    if (!TfrmProc::isZeroDate(row.dataDoc))
        ds.setValue("data_doc", row.dataDoc);
    if (!row.tipDoc.isEmpty())
        ds.setValue("tip_doc", row.tipDoc);
    if (!row.nrDoc.isEmpty())
        ds.setValue("nr_doc", row.nrDoc);
    if (row.dataActiune.isValid())
        ds.setValue("data_actiune", row.dataActiune);
}

}  // namespace

TfrmProc::TfrmProc(QObject* parent) : QObject(parent)
{
    setObjectName("frmProc");
    dsActiuniBazaDate = new Dataset(dmKWR ? dmKWR->pgConn : nullptr, kActiuniSql, this);
    dsActiuniBazaDate->setObjectName("dsActiuniBazaDate");
    dsActiuniBazaDate->setUpdateTable("actiuni_baza_date");
}

QString TfrmProc::dsouToExcel(Dataset* dsou, const QString& fileName)
{
    if (!dsou)
        throw Error(QStringLiteral("Nu exista date de exportat."));
    return exportDatasetToXlsx(*dsou, fileName);
}

bool TfrmProc::isZeroDate(const QDate& d)
{
    return !d.isValid() || d == QDate(1899, 12, 30);
}

void TfrmProc::InsertActiuneBD(const QString& actiune, const QString& emitent,
                               const QString& eu_punct_lucru, const QString& obs, const QDate& data_doc,
                               const QString& tip_doc, const QString& nr_doc)
{
    if (dmKWR)
        dsActiuniBazaDate->setConnection(dmKWR->pgConn);
    dsActiuniBazaDate->open();
    try {
        dsActiuniBazaDate->append();
        fill(*dsActiuniBazaDate, {actiune, emitent, eu_punct_lucru, obs, data_doc, tip_doc, nr_doc, {}});
        dsActiuniBazaDate->post();
    } catch (...) {
        dsActiuniBazaDate->cancel();
        dsActiuniBazaDate->close();
        throw;
    }
    dsActiuniBazaDate->close();
}

void TfrmProc::insertActiuneBD(Connection& connection, const ActiuneBD& row)
{
    Dataset ds(&connection, kActiuniSql);
    ds.setUpdateTable("actiuni_baza_date");
    ds.open();
    ds.append();
    fill(ds, row);
    ds.post();
}

QString TfrmProc::fncKWRsirCSV(const QString& pSir)
{
    QString s = pSir;
    s.replace('"', QLatin1String("\"\""));
    return '"' + s + '"';
}

QString TfrmProc::ExtrageNumarDinSir(const QString& unSir)
{
    QString r;
    for (QChar c : unSir)
        if (c >= '0' && c <= '9')
            r += c;
    return r;
}

QString TfrmProc::fncGetTempDirectory()
{
    return tempDirectoryWithSeparator();
}

QString tempDirectoryWithSeparator()
{
    QString p = QDir::toNativeSeparators(QDir::tempPath());
    if (!p.endsWith(QDir::separator()))
        p += QDir::separator();
    return p;
}

void DuplicateCurrentRecord(Dataset* q, const QStringList& readOnlyFields)
{
    const QStringList names = q->fieldNames();
    QVariantList copy;
    for (const QString& n : names)
        copy << q->value(n);
    q->append();
    for (int i = 0; i < names.size(); ++i)
        if (!readOnlyFields.contains(names[i], Qt::CaseInsensitive))
            q->setValue(names[i], copy[i]);
    try {
        q->setValue("scv", q->recordCount() + 1);
    } catch (const std::exception&) {
        // a dataset without scv: the other fields are enough
    }
}

TfrmProc* frmProc()
{
    static QPointer<TfrmProc> instance;
    if (!instance)
        instance = new TfrmProc(QCoreApplication::instance());
    return instance;
}

}  // namespace kwr
