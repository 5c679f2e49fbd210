#include "TfrmCuiMinisterulFinantelorPublice.h"

namespace kwr::masterdata {

TfrmCuiMinisterulFinantelorPublice::TfrmCuiMinisterulFinantelorPublice(QWidget* parent)
    : CompanyChoiceWindow(QStringLiteral("frmCuiMinisterulFinantelorPublice"), false, false, parent)
{
}

void TfrmCuiMinisterulFinantelorPublice::FormShow()
{
    WaitCursor wait;
    clearBoxes();
    OKButton->setEnabled(false);
    if (frm != QLatin1String("frmPartenerForma") || !card)
        return;
    const CuiMfinResult& c = *card;
    cxTextEdit1Cui->setText(cardCui);
    cxTextEdit2Adresa->setText(c.adresa);
    cxTextEdit4Nume->setText(c.partener);
    cxTextEdit5Telefon->setText(c.telefon);
    cxTextEdit6NrInmatriculare->setText(c.nrRegCom);
    const QStringList parts = c.nrRegCom.split('/');
    cxTextEdit6_1J->setText(parts.value(0));
    cxTextEdit6_2Nr->setText(parts.value(1));
    // a third part that is no year shows no date
    const QDate year = registrationYear(c.nrRegCom);
    if (!cxTextEdit6_1J->text().isEmpty() && year.isValid())
        setRegistrationDate(year);
    cxTextEdit7NrAutorizatie->setText(c.actAutorizatie);
    cxTextEdit8Judet->setText(c.judetul);
    cxCheckBox9DaNuPlatitoareTVA->setChecked(c.taxaPeValoareaAdaugata.isValid());
    cxTextEdit10CodPostal->setText(c.codPostal);
    OKButton->setEnabled(true);
}

}  // namespace kwr::masterdata
