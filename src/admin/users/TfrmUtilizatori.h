#pragma once

#include "core/window/KwrWindow.h"

#include "Utilizatori.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace kwr {
class KwrGrid;
}

namespace kwr::admin {
class TfrmAlegEmitent;

// The users window over `Utilizatori`: the users grid, below it the chosen
// user's applications, forbidden bank accounts, password history and failed
// log-ins (the last two only with the security switch on).
class TfrmUtilizatori : public KwrWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfrmUtilizatori(QWidget* parent = nullptr);
    ~TfrmUtilizatori() override;

    Utilizatori* users;
    // the datasets of `users`, under the names the grids are bound by
    Dataset* dsemitent;
    Dataset* dsDrept_Op;
    Dataset* dsemitent_eu_banca_interzis;
    Dataset* dsVantorSchimbareParola;
    Dataset* dsVantorEsuat;
    Dataset* dsMagazie;
    Dataset* dsFunctie;
    Dataset* dsAplicatie;
    Connection* pgConSpecial;

    KwrGrid* cxGrid1;        // users
    KwrGrid* gridDreptOp;    // "Aplicatii"
    KwrGrid* gridInterzis;   // "ConturiBancareInterzise"
    KwrGrid* gridParole;     // "ParoleUtilizator"
    KwrGrid* gridEsuat;      // "Login-uri esuate"
    QLabel* lblParole;
    QLabel* lblEsuat;
    QPushButton* Button1;       // " &Toate drepturile" (hidden)
    QPushButton* Button2;       // " &Copiere drepturi de acces"

    bool passwordColumnHidden() const { return hidePassword_; }
    bool hasPendingEdits() const { return users->hasPendingEdits(); }

    void FormCreate();
    void labelKWRhelpClick();
    void FormShow() override;
    void FormClose() override;
    void Button1Click();
    void Button2Click();
    // The button of a picker cell of the users grid or of the forbidden
    // accounts: the picker opens modally; Ok copies its row into the grid's.
    void pickerButtonClick(KwrGrid* grid, const QString& column);

protected:
    // a row still being edited is never read over
    bool keepsShownState() const override { return hasPendingEdits(); }
    // nor dropped by closing: the pickers leave their row in edit on purpose
    bool FormCloseQuery() override;

private:
    void applyConfig(bool showing);
    void setUpGrids();

    TfrmAlegEmitent* alegEmitent_ = nullptr;
    bool hidePassword_ = false;
};

}  // namespace kwr::admin
