#pragma once

#include "core/window/KwrWindow.h"
#include "data/Dataset.h"

#include <QDialog>

class QPushButton;

namespace kwr::masterdata {

// Exports the active partners with their bank accounts to a workbook.
class TfrmPartenerExportDate : public KwrWindow<QDialog> {
    Q_OBJECT
public:
    explicit TfrmPartenerExportDate(QWidget* parent = nullptr);

    Dataset* dsExport;
    QPushButton* cxButton1;  // "Export date Orvento - Parteneri si IBAN"

    void FormShow() override;
    // Asks for the file and writes it; the name written, empty when the
    // user cancelled or the export failed.
    QString cxButton1Click();
};

}  // namespace kwr::masterdata
