#pragma once

#include "platform/Dataset.h"

#include <QDialog>

class QComboBox;
class QPushButton;

namespace kwr {

// Copies one user's application rights and menu entries onto another.
class TfrmCopiazaDrepturiAcces : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCopiazaDrepturiAcces(QWidget* parent = nullptr);

    Dataset* dsEmitent;
    QComboBox* cbDeLa;
    QComboBox* cbCatre;
    QPushButton* cxButton1;

    void cxButton1Click();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};

}  // namespace kwr
