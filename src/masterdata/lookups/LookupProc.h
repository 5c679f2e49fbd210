#pragma once

#include "core/proc/TfrmProc.h"
#include "core/proc/TfrmProcedures.h"

#include <QDate>
#include <QNetworkCookieJar>
#include <QStandardItemModel>

namespace kwr::masterdata {

// The procedure library's lookups of master data: the tax authority's
// VAT-payer list and the postal-code search.
class TfrmProc : public kwr::TfrmProc {
    Q_OBJECT
public:
    explicit TfrmProc(QObject* parent = nullptr);

    // Posts the codes (digits only) at dataInterogare to the authority's
    // list service (anaf/ws_base). ok is true only when the post succeeded;
    // errMsg keeps "fara mesaj" unless a failure replaced it, and the failure
    // is raised with the same text. Nothing is sent for an empty list or a
    // code that is not all digits.
    void get_by_cif_anaf(const QStringList& cifList, const QDate& dataInterogare, bool& ok, QString& errMsg,
                         QString& raspuns_Anaf);
    static QByteArray anafListBody(const QStringList& cifList, const QDate& dataInterogare);

    // Fills dxMemDataCodPostal with the postal codes the company-data
    // service (companydata/base) finds for a street, locality and county.
    // A failed call or an answer that is not a list leaves the table as it was.
    void openapi_cauta_cod_postal(const QString& judet, const QString& localitate, const QString& strada);

    // cod_postal, judet, localitate, sector, adresa; ordered by localitate,
    // then adresa. Values are kept whole.
    QStandardItemModel* dxMemDataCodPostal;
    QAbstractItemModel* dsouMemDataCodPostal;
};

TfrmProc* lookupProc();

// Every value read from the Ministry of Finance's company page. No date:
// a null date.
struct CuiMfinResult {
    QString partener, adresa, judetul, nrRegCom, actAutorizatie, codPostal, telefon, fax, stareSocietate,
        observatiiPrivindSocietateaComerciala;
    QDate dataInregistrariiUltimeiDeclaratii, dataUltimeiPrelucrari, impozitPeProfit,
        impozitPeVeniturileMicrointreprinderilor, accize, taxaPeValoareaAdaugata, contributiaDeAsigurariSociale,
        contributiaDeAsigurarePentruAccidenteDeMuncaSiBoliProfesionale, contributiaDeAsigurariPentruSomaj,
        contributiaAngajatorilorPentruFondulDeGarantarePentruPlataCreantelorSociale,
        contributiaPentruAsigurariDeSanatate, contributiiPentruConcediiSiIndemnizatiiDeLaPersoaneJuridiceSauFizice,
        taxaJocuriDeNoroc, impozitPeVeniturileDinSalariiSiAsimilateSalariilor, impozitPeConstructii,
        impozitLaTiteiulSiLaGazeleNaturaleDinProductiaInterna, redeventeMiniereVenituriDinConcesiuniSiInchirieri,
        redeventePetroliere;
    bool esteOk = false;
    QString errMsg;

    QString* text(int row);   // rows 0-9
    QDate* date(int row);     // rows 10-27
};

// The procedure library's reading of the Ministry of Finance's company page
// (mfin/base), fetched and parsed as HTML.
class TfrmProcedures : public kwr::TfrmProcedures {
    Q_OBJECT
public:
    explicit TfrmProcedures(QObject* parent = nullptr);

    // Fills the page's form with the code and submits it as a browser does,
    // then reads the answer table. Failures leave every value empty, esteOk
    // false and errMsg saying what failed.
    void CuiMfin(const QString& pCui, CuiMfinResult& out);
    // The same answer from the page's address with the code in its query.
    void CuiMfinNew(const QString& pCui, CuiMfinResult& out);

    // The wait before the one re-fetch of a page without the form.
    int retryDelayMs = 2500;

    // Reads rows 0-27 of the fifth table of an answer page into out.
    static void readAnswer(const QByteArray& html, const QString& pCui, CuiMfinResult& out);

private:
    QByteArray fetch(const QUrl& url, const QByteArray& method = "GET", const QByteArray& form = {},
                     const QUrl& referer = {});
    QNetworkCookieJar jar_;  // the site's session, as a browser keeps it
};

TfrmProcedures* lookupProcedures();

}  // namespace kwr::masterdata
