#pragma once

#include "core/window/KwrWindow.h"
#include "data/Dataset.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;

namespace kwr {
class KwrGrid;
}

namespace kwr::masterdata {

class LinkLabel;

// The dblink connection text of the general database's copy: host and port
// from the copy's settings, database kwr_gen, user kwr and its password,
// a connect time-out. It carries the password: bind it, never show it.
QString generalCopyDblink();

// The tax authority's public entities against the partners: marks the
// partners whose fiscal code is listed as budget-funded.
class TfrmEntitatiPublice : public KwrWindow<QDialog> {
    Q_OBJECT
public:
    explicit TfrmEntitatiPublice(QWidget* parent = nullptr);

    Dataset* dsAnafEntitatiPublice;
    KwrGrid* cxGrid1;
    QLabel* lblData;             // "Entitati publice la data ..."
    QPushButton* btnActualizare;  // "Actualizare da_nu_bugetar in tabela partener"
    LinkLabel* lblLink;           // "Lista entitatilor publice (ANAF)"

    void FormShow() override;
    // Marks the listed partners; the number of partners changed.
    int btnActualizareClick();

private:
    // Runs a statement with the dblink text bound; errors never show it.
    template <class F>
    auto withDblink(F work);
};

// Lists, for a period, the partners whose legal-person flag is to be
// corrected, and clears it on the rows selected.
class TfrmCorectareDaNuPersoanaJuridica : public KwrWindow<QDialog> {
    Q_OBJECT
public:
    explicit TfrmCorectareDaNuPersoanaJuridica(QWidget* parent = nullptr);

    Dataset* dsCorectiePJ;
    KwrGrid* cxGrid1;
    QDateEdit* DataInceput;
    QDateEdit* DataSfarsit;
    QPushButton* btnCauta;     // "Cauta"
    QPushButton* btnModifica;  // "Modifica"

    void FormShow() override;
    void btnCautaClick();
    void btnModificaClick();
    // Clears the flag of these rows of dsCorectiePJ, in this order, each in
    // its own statement; stops at the first error, naming the partner and
    // how many were changed before it.
    void clearFlags(const QList<int>& rows);
    // The dataset rows selected in the grid, in the order of the selection.
    QList<int> selectedRows() const;
};

// Shows the public-entity window modally over parent (the partner card).
void openPublicEntities(QWidget* parent = nullptr);

void declarePartnerDetailSettings();

}  // namespace kwr::masterdata
