#pragma once

#include "PartnerCard.h"
#include "core/window/KwrWindow.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kwr {
class RowBinder;
}

namespace kwr::masterdata {

class LinkLabel;

// The partner card: one partner's identity, fiscal and trade-register data,
// kinds, addresses, document defaults and classifications, edited through
// its navigator; the buttons to the partner's detail windows, the company
// lookups by fiscal code and the authorities' web pages.
class TfrmPartenerForma : public KwrWindow<QDialog> {
    Q_OBJECT
public:
    explicit TfrmPartenerForma(QWidget* parent = nullptr);
    ~TfrmPartenerForma() override;

    PartnerCard* data() const { return data_.get(); }
    // The card's row: detail panels bind to it, lookups write into it.
    Dataset* dsPartener;
    RowBinder* binder;

    // Opens the card on a partner (none: a new row when partners may be
    // edited, else an empty card) and shows it modally.
    int showPartner(const QVariant& partener);
    // Reads the card again on another partner (a lookup that added one). A
    // row still being edited or added is refused, never dropped.
    void openPartner(const QString& partener);
    // Windows over the card's row that close whenever the card is closed
    // (the reporting partner).
    void addCompanion(QWidget* window);

    // The editor of a field (a line edit, a check box or the notes).
    QWidget* editor(const QString& field) const { return editors_.value(field); }
    QLineEdit* cxDBTextEditCui;  // "CUI": black, or red for an invalid code
    // The "..." buttons by the caption they sit next to ("AgentVanzari").
    QHash<QString, QToolButton*> pickerButtons;
    QToolButton* btnMail;  // next to "Adresa e-mail": "Mailto:" and the address

    // The partner's detail windows.
    QPushButton* btnPuncteDeLucru;       // "Puncte de Lucru"
    QPushButton* btnConturiBancare;      // "Conturi Bancare"
    QPushButton* btnPersoaneDeContact;   // "Persoane de Contact"
    QPushButton* btnLimitaDeCreditare;   // "Limita de Creditare", shown with vShowCreditLimit
    QPushButton* btnDelegati;            // "Delegati", shown with vShowCreditLimit
    QPushButton* btnConturiContabile;    // "Conturi Contabile"
    QPushButton* btnBonitate;            // "Bonitate"
    QPushButton* btnBancaMeaLaPartener;  // "Banca mea la Partener"
    QPushButton* btnAlteInformatii;      // "Alte Informatii"
    QPushButton* btnPartenerRaportare;   // "Partener Raportare"
    QPushButton* btnCifraDeAfaceri;      // "Cifra de Afaceri"
    QPushButton* btnAdreseFtp;           // "Adrese FTP"
    QPushButton* btnEntitatiPublice;     // "Entitati Publice", in " Fiscalitate "

    // The lookups by fiscal code, in " Fiscalitate ".
    QPushButton* btnAnaf;             // "ANAF"
    QPushButton* btnOpenApi;          // "OpenApi", hidden
    QPushButton* btnMFinanteVechi;    // "M. FinanteVechi", hidden
    // The web pages and the VAT-on-collection check.
    LinkLabel* lblMFinante;           // "mFinante", " verificare CUI web "
    LinkLabel* lblOnrc;               // "ONRC", " verificare CUI web "
    LinkLabel* lblAnafTvaIncasare;    // "ANAF", " Verificare plata TVA la incasare "
    LinkLabel* lblKwr;                // "KWR", " Verificare plata TVA la incasare "
    LinkLabel* lblAnafInactivi;       // "ANAF", " Agenti inactivati "
    QPushButton* btnAplica;           // "Aplica", "ANAF split TVA"
    QPushButton* btnIban;             // "Iban", "ANAF split TVA"

    QPushButton* btnQuery;  // "Query", hidden

    void FormShow() override;
    // A "..." button: the picker modally, its choice copied into the row.
    void pickerButtonClick(const QString& caption);
    void btnMailClick();
    void btnQueryClick();

    void done(int result) override;

protected:
    bool FormCloseQuery() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* fieldEditor(QWidget* parent, const QString& field);
    void closeCompanions();

    std::unique_ptr<PartnerCard> data_;
    QHash<QString, QWidget*> editors_;
    QList<QPointer<QWidget>> companions_;
};

}  // namespace kwr::masterdata
