#pragma once

#include "core/window/KwrWindow.h"
#include "data/Dataset.h"

#include <QDialog>
#include <QList>

class QLineEdit;
class QPushButton;
class QFormLayout;

namespace kwr::masterdata {

// A small window over fields of the partner card's own row: its edits show
// the card's current row and a change puts that row into edit. Closing it
// neither posts nor cancels the row: the card does.
class PartnerPanel : public KwrWindow<QDialog> {
    Q_OBJECT
public:
    PartnerPanel(Dataset& card, const QString& name, const QString& caption, QWidget* parent = nullptr);

    Dataset& card() const { return card_; }
    // The edit of a field, or nullptr.
    QLineEdit* edit(const QString& field) const;
    // Shows the card row's values again (edits being typed into included).
    void load();
    // Puts a typed text into the card's row: an empty text is NULL; the row
    // goes into edit first (a read-only card refuses with its error).
    void store(const QString& field, const QString& text);

    void FormShow() override { load(); }

protected:
    enum class Kind { Text, Number, Integer, Date };
    QLineEdit* addField(const QString& field, const QString& caption, Kind kind, int width = 0);
    // A "..." button beside a field's edit that copies a picker's field.
    QPushButton* addPicker(const QString& field, const QString& picker, const QString& pickerField);

private:
    struct Bound {
        QString field;
        Kind kind;
        QLineEdit* edit;
    };
    QString textOf(const Bound& b) const;
    QVariant valueOf(const Bound& b, const QString& text) const;

    Dataset& card_;
    QFormLayout* form_;
    QList<Bound> fields_;
    bool loading_ = false;
};

// "Limita de Creditare": the partner's credit limits.
class TfrmPartener_LimitaCreditare : public PartnerPanel {
    Q_OBJECT
public:
    explicit TfrmPartener_LimitaCreditare(Dataset& card, QWidget* parent = nullptr);
};

// "Alte Informatii": dates, codes and the partner's accounting groups.
class Tfrmpartener_AlteInformatii : public PartnerPanel {
    Q_OBJECT
public:
    explicit Tfrmpartener_AlteInformatii(Dataset& card, QWidget* parent = nullptr);

    QPushButton* btnTipBenefTaxe;
    QPushButton* btnGrArtContareCl;
    QPushButton* btnGrArtContareFurn;
};

// "Partener Raportare": the partner reported in this one's place.
class TfrmPartenerRaportare : public PartnerPanel {
    Q_OBJECT
public:
    explicit TfrmPartenerRaportare(Dataset& card, QWidget* parent = nullptr);
};

}  // namespace kwr::masterdata
