#include "TfrmCopiazaDrepturiAcces.h"

#include "AccessRights.h"
#include "core/TdmKWR.h"
#include "core/RunTime.h"
#include "data/Messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>

namespace kwr::admin {

TfrmCopiazaDrepturiAcces::TfrmCopiazaDrepturiAcces(QWidget* parent) : KwrWindow(parent)
{
    setObjectName("frmCopiazaDrepturiAcces");
    setWindowTitle("Copiaza drepturi acces");
    dsEmitent = new Dataset(dmKWR->pgConn, "select emitent from emitent where not discontinued order by emitent;", this);
    dsEmitent->setObjectName("dsEmitent");
    dsEmitent->setReadOnly(true);
    auto* form = new QFormLayout(this);
    cbDeLa = new QComboBox(this);
    cbCatre = new QComboBox(this);
    cxButton1 = new QPushButton("Copiaza", this);
    form->addRow("De la :", cbDeLa);
    form->addRow("Catre :", cbCatre);
    form->addRow(cxButton1);
    connect(cxButton1, &QPushButton::clicked, this, [this] { guarded([this] { cxButton1Click(); }); });
    resize(320, 130);
}

void TfrmCopiazaDrepturiAcces::FormShow()
{
    dsEmitent->close();
    dsEmitent->open();
    for (QComboBox* cb : {cbDeLa, cbCatre}) {
        const QString keep = cb->currentText();
        cb->clear();
        for (int r = 0; r < dsEmitent->recordCount(); ++r)
            cb->addItem(dsEmitent->value(r, 0).toString());
        cb->setCurrentIndex(cb->findText(keep));
    }
}

void TfrmCopiazaDrepturiAcces::FormClose()
{
    dsEmitent->close();
}

void TfrmCopiazaDrepturiAcces::cxButton1Click()
{
    admin::copyAccessRights(*dmKWR->pgConn, cbDeLa->currentText(), cbCatre->currentText());
    showMessage("Gata!");
}

}  // namespace kwr::admin
