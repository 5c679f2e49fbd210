#include "CompanyChoiceWindow.h"

#include "core/window/WindowPlacement.h"
#include "platform/DateEdit.h"

#include <QGridLayout>
#include <QLabel>
#include <QRegularExpression>

namespace kwr::masterdata {

namespace {

const QDate kNoDate(1899, 12, 30);

}  // namespace

CompanyChoiceWindow::CompanyChoiceWindow(const QString& caption, bool withLocality, bool bold, QWidget* parent)
    : KwrWindow<QDialog>(parent)
{
    setWindowTitle(caption);
    setCentredOnScreen(this);
    setObjectName(caption);
    auto* grid = new QGridLayout(this);
    int row = 0;
    const auto valueBox = [&](const QString& name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setReadOnly(true);
        e->setEnabled(false);
        if (bold) {
            QFont f = e->font();
            f.setBold(true);
            e->setFont(f);
        }
        return e;
    };
    const auto line = [&](const QString& tickName, const QString& caption, bool ticked, const QString& boxName,
                          QCheckBox*& tick, QLineEdit*& box) {
        tick = new QCheckBox(caption, this);
        tick->setObjectName(tickName);
        tick->setChecked(ticked);
        box = valueBox(boxName);
        grid->addWidget(tick, row, 0);
        grid->addWidget(box, row, 1, 1, 3);
        ++row;
    };

    grid->addWidget(new QLabel(QStringLiteral("CUI"), this), row, 0);
    cxTextEdit1Cui = valueBox(QStringLiteral("cxTextEdit1Cui"));
    grid->addWidget(cxTextEdit1Cui, row++, 1, 1, 3);
    line(QStringLiteral("cxCheckBox2Adresa"), QStringLiteral("Adresa"), true, QStringLiteral("cxTextEdit2Adresa"),
         cxCheckBox2Adresa, cxTextEdit2Adresa);
    if (withLocality)
        line(QStringLiteral("cxCheckBox3Localitate"), QStringLiteral("Localitate"), false,
             QStringLiteral("cxTextEdit3Localitate"), cxCheckBox3Localitate, cxTextEdit3Localitate);
    line(QStringLiteral("cxCheckBox4Nume"), QStringLiteral("Nume"), true, QStringLiteral("cxTextEdit4Nume"),
         cxCheckBox4Nume, cxTextEdit4Nume);
    line(QStringLiteral("cxCheckBox5Telefon"), QStringLiteral("Telefon"), true, QStringLiteral("cxTextEdit5Telefon"),
         cxCheckBox5Telefon, cxTextEdit5Telefon);
    line(QStringLiteral("cxCheckBox6NrInmatriculare"), QStringLiteral("NrInmatriculare"), true,
         QStringLiteral("cxTextEdit6NrInmatriculare"), cxCheckBox6NrInmatriculare, cxTextEdit6NrInmatriculare);
    cxTextEdit6_1J = valueBox(QStringLiteral("cxTextEdit6_1J"));
    cxTextEdit6_2Nr = valueBox(QStringLiteral("cxTextEdit6_2Nr"));
    cxDateEdit6_3Data = new DateEdit(this);
    cxDateEdit6_3Data->setObjectName(QStringLiteral("cxDateEdit6_3Data"));
    cxDateEdit6_3Data->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    cxDateEdit6_3Data->setMinimumDate(kNoDate);
    cxDateEdit6_3Data->setSpecialValueText(QStringLiteral(" "));  // the minimum shows as a clear box
    cxDateEdit6_3Data->setReadOnly(true);
    cxDateEdit6_3Data->setEnabled(false);
    grid->addWidget(cxTextEdit6_1J, row, 1);
    grid->addWidget(cxTextEdit6_2Nr, row, 2);
    grid->addWidget(cxDateEdit6_3Data, row++, 3);
    line(QStringLiteral("cxCheckBox7NrAutorizatie"), QStringLiteral("NrAutorizatie"), false,
         QStringLiteral("cxTextEdit7NrAutorizatie"), cxCheckBox7NrAutorizatie, cxTextEdit7NrAutorizatie);
    line(QStringLiteral("cxCheckBox8Judet"), QStringLiteral("Judet"), false, QStringLiteral("cxTextEdit8Judet"),
         cxCheckBox8Judet, cxTextEdit8Judet);
    cxCheckBox9PlatitoareTVA = new QCheckBox(QStringLiteral("PlatitoareTVA"), this);
    cxCheckBox9PlatitoareTVA->setObjectName(QStringLiteral("cxCheckBox9PlatitoareTVA"));
    cxCheckBox9PlatitoareTVA->setChecked(true);
    cxCheckBox9DaNuPlatitoareTVA = new QCheckBox(QStringLiteral("PlatitoareTVA"), this);
    cxCheckBox9DaNuPlatitoareTVA->setObjectName(QStringLiteral("cxCheckBox9DaNuPlatitoareTVA"));
    cxCheckBox9DaNuPlatitoareTVA->setEnabled(false);
    grid->addWidget(cxCheckBox9PlatitoareTVA, row, 0);
    grid->addWidget(cxCheckBox9DaNuPlatitoareTVA, row++, 1);
    line(QStringLiteral("cxCheckBox10CodPostal"), QStringLiteral("CodPostal"), true,
         QStringLiteral("cxTextEdit10CodPostal"), cxCheckBox10CodPostal, cxTextEdit10CodPostal);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    grid->addWidget(OKButton, row, 3);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    setRegistrationDate({});
}

QDate CompanyChoiceWindow::registrationDate() const
{
    const QDate d = cxDateEdit6_3Data->date();
    return d == kNoDate ? QDate() : d;
}

void CompanyChoiceWindow::setRegistrationDate(const QDate& day)
{
    cxDateEdit6_3Data->setDate(day.isValid() ? day : kNoDate);
}

QDate CompanyChoiceWindow::registrationYear(const QString& nrRegCom)
{
    const QString year = nrRegCom.split('/').value(2);
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    if (year.size() <= 1 || !fourDigits.match(year).hasMatch())
        return {};
    return QDate::fromString(year + QStringLiteral("-01-01"), QStringLiteral("yyyy-MM-dd"));
}

void CompanyChoiceWindow::clearBoxes()
{
    for (QLineEdit* e : findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
        if (e->objectName().startsWith(QLatin1String("cxTextEdit")))
            e->clear();
    setRegistrationDate({});
    cxCheckBox9DaNuPlatitoareTVA->setChecked(false);
}

}  // namespace kwr::masterdata
