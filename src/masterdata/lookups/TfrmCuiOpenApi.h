#pragma once

#include "CompanyChoiceWindow.h"

namespace kwr::masterdata {

// What the company-data service says about one fiscal code.
struct CuiOpenApiResult {
    QString raspunsMsgErr, raspunsCui, raspunsAdresa, raspunsLocalitate, raspunsNume, raspunsTelefon,
        raspunsNrInmatriculare, raspunsJ, raspunsNr;
    QDate raspunsData;  // null: no date
    QString raspunsNrAutorizatie, raspunsJudet;
    bool raspunsPlatitoareTVA = false;
    QString raspunsCodPostal;
};

// The company-data service's answer with a tick box per value.
class TfrmCuiOpenApi : public CompanyChoiceWindow {
    Q_OBJECT
public:
    explicit TfrmCuiOpenApi(QWidget* parent = nullptr);

    // Reads the company's XML document from the company-data service
    // (companydata/base). False when nothing may be used: the reason has
    // been shown ("CUI ... negasit!" only when the service has no such
    // company) and is in raspunsMsgErr.
    bool CuiOpenAPI(const QString& pCui, CuiOpenApiResult& out);
    // The same read from a document already fetched.
    static bool readCompany(const QByteArray& xml, const QString& pCui, CuiOpenApiResult& out);

    // The partner card's values, shown when frm is "frmPartenerForma".
    const CuiOpenApiResult* card = nullptr;

    void FormShow() override;
};

}  // namespace kwr::masterdata
