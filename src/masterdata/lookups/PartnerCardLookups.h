#pragma once

#include "LookupProc.h"
#include "TfrmCuiMinisterulFinantelorPublice.h"
#include "TfrmCuiOpenApi.h"
#include "data/Dataset.h"

#include <QPointer>
#include <functional>

class QDialog;

namespace kwr::masterdata {

// The partner card's web links.
enum class CardLink { MFinante, Onrc, AnafTvaIncasare, AnafInactivi, AnafSplitTva, AnafIbanTva };

// The partner card's lookups: "ANAF", the hidden "OpenApi" and
// "M. FinanteVechi", the "KWR" VAT-on-collection check and the web links.
// Works on the card's row (dsPartener); the card re-opens a partner by name
// through openPartner. Each action shows its own messages and errors.
class PartnerCardLookups : public QObject {
    Q_OBJECT
public:
    PartnerCardLookups(Dataset& dsPartener, std::function<void(const QString&)> openPartner,
                       QWidget* parent = nullptr);

    Dataset* PgStoredProc_o_cui_atribut_fiscal;
    Dataset* dsVerifExistsPartener;

    // The answers the result windows show (the card's lookup fields).
    CuiOpenApiResult raspuns;
    CuiMfinResult mfin;

    // The bare code of a fiscal code as typed (upper-cased first).
    QString bareCode(const QString& typed);

    void ANAFClick();
    void OpenApiClick();
    void MFinanteVechiClick();
    // fiscalCodeValid: the card's fiscal-code check (false: the code shows
    // red); showTurnover: the partner's turnover window, modeless.
    void KWRClick(const std::function<bool()>& fiscalCodeValid, const std::function<void()>& showTurnover);

    static QString linkUrl(CardLink link);
    static QString linkHint(CardLink link);
    void openCardLink(CardLink link);

    TfrmCuiOpenApi* frmCuiOpenApi();
    TfrmCuiMinisterulFinantelorPublice* frmCuiMinisterulFinantelorPublice();
    // How the result windows are shown modally (tests answer for the user).
    std::function<int(QDialog&)> showModal;

    // The Romanian comma-below letters and the breves and circumflexes as
    // plain letters; every other character is kept.
    static QString foldRomanian(const QString& text);

    // The ticked values of a window the user closed with OK, into the card's row.
    void copyOpenApi(const TfrmCuiOpenApi& w);
    void copyMinistry(TfrmCuiMinisterulFinantelorPublice& w);

private:
    // The bare code of the card's fiscal code; null (after saying so) when
    // the card has none.
    QString typedCode();
    // The card into edit, then the code (with "RO" for a VAT payer), address,
    // name, telephone and registration parts ticked; whether it pays VAT.
    bool copyIdentity(const CompanyChoiceWindow& w);
    void copyRegistrationDate(const CompanyChoiceWindow& w);

    Dataset& card_;
    std::function<void(const QString&)> openPartner_;
    QWidget* parent_;
    QPointer<TfrmCuiOpenApi> openApi_;
    QPointer<TfrmCuiMinisterulFinantelorPublice> ministry_;
};

}  // namespace kwr::masterdata
