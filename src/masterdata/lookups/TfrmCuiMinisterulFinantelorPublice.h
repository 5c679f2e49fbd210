#pragma once

#include "CompanyChoiceWindow.h"
#include "LookupProc.h"

namespace kwr::masterdata {

// The Ministry of Finance's answer with a tick box per value.
class TfrmCuiMinisterulFinantelorPublice : public CompanyChoiceWindow {
    Q_OBJECT
public:
    explicit TfrmCuiMinisterulFinantelorPublice(QWidget* parent = nullptr);

    // The partner card's values and the code it sent, shown when frm is
    // "frmPartenerForma".
    const CuiMfinResult* card = nullptr;
    QString cardCui;

    void FormShow() override;
};

}  // namespace kwr::masterdata
