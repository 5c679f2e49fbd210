#pragma once

#include "core/window/KwrWindow.h"

#include "ConfigRows.h"

#include <QWidget>

class QLineEdit;

namespace kwr {
class RowBinder;
}

namespace kwr::admin {


// The password and log-in lockout policy of "Vantor Gate" over
// `ConfigVantor` (stored here, applied by the suite's log-in).
class TfrmConfigVantor : public KwrWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfrmConfigVantor(QWidget* parent = nullptr);

    ConfigVantor* config;
    Dataset* dsConfigVantor;  // of `config`
    QLineEdit* edParolaLungimeMinima;
    QLineEdit* edParolaNrZileValabilitate;
    QLineEdit* edParolaNrMinimCaractereCiudate;
    QLineEdit* edNrParoleDeMemorat;
    QLineEdit* edNrMinutePentruLogin;
    QLineEdit* edNrMaxLoginEsuat;
    QLineEdit* edNrMinuteBlocareLoginEsuat;
    RowBinder* binder;

    void FormShow() override;
    void FormClose() override;

protected:
    // A pending change is neither dropped nor posted unasked.
    bool FormCloseQuery() override;

public:
};

}  // namespace kwr::admin
