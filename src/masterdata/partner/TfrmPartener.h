#pragma once

#include "PartnerList.h"
#include "core/window/KwrWindow.h"
#include "core/window/Pickable.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace kwr {
class KwrGrid;
namespace report {
class GridButtons;
}
}  // namespace kwr

namespace kwr::masterdata {

class ShownMasterRow;
class TfrmPartenerForma;

// The partner list: searches the partners on the server, filters the loaded
// rows, and is the picker through which every window reaches a partner.
class TfrmPartener : public KwrWindow<QDialog>, public Pickable {
    Q_OBJECT
public:
    explicit TfrmPartener(QWidget* parent = nullptr);
    ~TfrmPartener() override;

    PartnerList* data() const { return data_.get(); }
    Dataset* dsPartener() const { return data_->dsPartener; }

    QGroupBox* cxGroupBox_Cauta;
    QComboBox* cxComboBox_Partener;
    QComboBox* cxComboBox_Cauta;
    QLineEdit* cxTextEdit_CautaPartener;
    QRadioButton* rbActiv;
    QRadioButton* rbDiscontinued;
    QGroupBox* cxGroupBox_Filtru;
    QLineEdit* cxTextEdit_FiltruPartener;
    KwrGrid* cxGrid1;
    report::GridButtons* exportButtons;
    QPushButton* cxButton1;  // "Ok"
    QPushButton* cxButton2;  // "Query"
    QPushButton* cxButton3;  // "Detaliu/Adaugare"
    QPushButton* cxButton7;  // "Export Date"
    QLabel* Label47;         // " Meniu Alte Functiuni"
    QMenu* PopupMenu1;

    std::optional<QSqlRecord> pick(const PickRequest& request) override;
    void showWith(const PickRequest& request) override;

    void FormShow() override;
    // Enter in the search text (or its magnifier).
    void cxTextEdit_CautaPartenerSearch();
    void cxTextEdit_FiltruPartenerChange();
    void cxButton1Click();
    void cxButton2Click();
    // The card on the current partner (a new one without a row), modally.
    void cxButton3Click();
    // One of the menu's statements for the current partner, modal.
    void openStatement(const QString& className);

    void done(int result) override;

protected:
    bool FormCloseQuery() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateOk();
    // The partner card, created on first use; the list follows whether it shows.
    TfrmPartenerForma* card();

    std::unique_ptr<PartnerList> data_;
    std::optional<QSqlRecord> chosen_;
    // The partner the statements and the card are opened for: the current one, while the grid shows it.
    ShownMasterRow* shownPartner_ = nullptr;
    int filterId_ = 0;
    QPointer<TfrmPartenerForma> card_;
};

}  // namespace kwr::masterdata
