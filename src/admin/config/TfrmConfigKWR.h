#pragma once

#include "core/window/KwrWindow.h"

#include "ConfigRows.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kwr {
class RowBinder;
}

namespace kwr::admin {

class TfrmConfigVantor;

// The general configuration window over `ConfigKwr`.
class TfrmConfigKWR : public KwrWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfrmConfigKWR(QWidget* parent = nullptr);

    ConfigKwr* config;
    Dataset* dsConfigKwr;              // of `config`
    QCheckBox* chkSSL;                 // "SSL", disabled
    QPlainTextEdit* memoIpKwrGen;      // "IP KWR gen", disabled
    QPlainTextEdit* memoPortKwrGen;    // "Port KWR gen", disabled
    QPlainTextEdit* memoVersiuneKwr;   // "Versiune KWR", disabled
    QCheckBox* chkVantor;              // "Vantor Gate"
    QPushButton* ConfigurareVantor;
    QLabel* lblHelp;
    RowBinder* binder;
    TfrmConfigVantor* frmConfigVantor = nullptr;

    // The help page's address on the maker's help site.
    static QString helpUrl();

    void FormShow() override;
    void FormClose() override;

protected:
    // A pending change is neither dropped nor posted unasked.
    bool FormCloseQuery() override;

public:
    void dsConfigKwrAfterPost(Dataset& ds);
    // The policy button is shown exactly while the switch is on.
    void VerifDaNuVantor();
    void ConfigurareVantorClick();
    void HelpClick();
};

}  // namespace kwr::admin
