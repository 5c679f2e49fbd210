#pragma once

#include "core/window/KwrWindow.h"

#include "data/Dataset.h"

#include <QDialog>

class QComboBox;
class QPushButton;

namespace kwr::admin {

// Copies one user's application rights and menu entries onto another.
class TfrmCopiazaDrepturiAcces : public KwrWindow<QDialog> {
    Q_OBJECT
public:
    explicit TfrmCopiazaDrepturiAcces(QWidget* parent = nullptr);

    Dataset* dsEmitent;
    QComboBox* cbDeLa;
    QComboBox* cbCatre;
    QPushButton* cxButton1;

    void FormShow() override;
    void FormClose() override;
    void cxButton1Click();
};

}  // namespace kwr::admin
