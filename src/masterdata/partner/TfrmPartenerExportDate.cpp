#include "TfrmPartenerExportDate.h"

#include "core/proc/TfrmProc.h"
#include "masterdata/MasterData.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "platform/Seams.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace kwr::masterdata {

TfrmPartenerExportDate::TfrmPartenerExportDate(QWidget* parent)
    : KwrWindow(parent),
      dsExport(new Dataset(connectionFor(Db::Company),
                           QStringLiteral("select partener.*, partener_banca.banca, partener_banca.cont_banca, "
                                          "partener_banca.moneda from partener left outer join partener_banca on "
                                          "partener.partener = partener_banca.partener where partener "
                                          ".discontinued= false order by partener.partener, partener_banca.banca, "
                                          "partener_banca.moneda"),
                           this))
{
    setObjectName(QStringLiteral("TfrmPartenerExportDate"));
    setWindowTitle(QStringLiteral("Export Date"));
    setTranslatedOnActivation(true);
    dsExport->setObjectName(QStringLiteral("dsExport"));
    dsExport->setReadOnly(true);
    auto* lay = new QVBoxLayout(this);
    cxButton1 = new QPushButton(QStringLiteral("Export date Orvento - Parteneri si IBAN"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    lay->addWidget(cxButton1);
    connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
}

void TfrmPartenerExportDate::FormShow()
{
    frmProc();
}

QString TfrmPartenerExportDate::cxButton1Click()
{
    const QString chosen = fileDialogs().saveFile(
        this, windowTitle(), tempDirectoryWithSeparator() + QStringLiteral("ExportClientiBanca"),
        QStringLiteral("*.xlsx"));
    if (chosen.isEmpty())
        return {};
    QString written;
    try {
        dsExport->close();
        dsExport->open();
        written = frmProc()->dsouToExcel(dsExport, chosen);
    } catch (const std::exception& e) {
        dsExport->close();
        const QString kind = dynamic_cast<const DbError*>(&e) ? QStringLiteral("DbError")
                             : dynamic_cast<const Error*>(&e) ? QStringLiteral("Error")
                                                              : QStringLiteral("std::exception");
        const QString message = dynamic_cast<const Error*>(&e) ? static_cast<const Error&>(e).message()
                                                               : QString::fromLocal8Bit(e.what());
        showError(QStringLiteral(" Eroare la export in xlsx ") + kind + QStringLiteral(" cu mesajul:  ") + message);
        return {};
    }
    // the name actually written, its extension once
    showMessage(QStringLiteral(" Export reusit in ") + written);
    dsExport->close();
    return written;
}

}  // namespace kwr::masterdata
