#pragma once

#include "core/window/KwrWindow.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace kwr::masterdata {

// A company's values found by a lookup, each beside a tick box: the user
// ticks what the partner card copies. Every value box is display only.
class CompanyChoiceWindow : public KwrWindow<QDialog> {
    Q_OBJECT
public:
    // Who shows the window; the partner card's name fills it from the card.
    QString frm;

    QLineEdit* cxTextEdit1Cui;
    QCheckBox* cxCheckBox2Adresa;
    QLineEdit* cxTextEdit2Adresa;
    QCheckBox* cxCheckBox3Localitate = nullptr;  // the company-data window only
    QLineEdit* cxTextEdit3Localitate = nullptr;
    QCheckBox* cxCheckBox4Nume;
    QLineEdit* cxTextEdit4Nume;
    QCheckBox* cxCheckBox5Telefon;
    QLineEdit* cxTextEdit5Telefon;
    QCheckBox* cxCheckBox6NrInmatriculare;
    QLineEdit* cxTextEdit6NrInmatriculare;
    QLineEdit* cxTextEdit6_1J;
    QLineEdit* cxTextEdit6_2Nr;
    QDateEdit* cxDateEdit6_3Data;
    QCheckBox* cxCheckBox7NrAutorizatie;
    QLineEdit* cxTextEdit7NrAutorizatie;
    QCheckBox* cxCheckBox8Judet;
    QLineEdit* cxTextEdit8Judet;
    QCheckBox* cxCheckBox9PlatitoareTVA;
    QCheckBox* cxCheckBox9DaNuPlatitoareTVA;
    QCheckBox* cxCheckBox10CodPostal;
    QLineEdit* cxTextEdit10CodPostal;
    QPushButton* OKButton;

    // The date box's date; null while it is clear.
    QDate registrationDate() const;
    void setRegistrationDate(const QDate& day);

    // The year of a registration number "J40/1234/2005" as 1 January of it;
    // null when the third part is missing, one character or not a year.
    static QDate registrationYear(const QString& nrRegCom);

protected:
    CompanyChoiceWindow(const QString& caption, bool withLocality, bool bold, QWidget* parent);
    void clearBoxes();
};

}  // namespace kwr::masterdata
