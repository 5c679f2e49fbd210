#pragma once

#include "core/window/KwrWindow.h"
#include "data/Dataset.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kwr {
class KwrGrid;
namespace report {
class GridButtons;
}
}  // namespace kwr

namespace kwr::masterdata {

// How long a console waits for another one to finish with a shared work
// table before it says the table is in use.
inline constexpr int kWorkTableWaitMs = 10000;

// Fills a work table with a fixed name through a server function and reads
// it back, in one transaction under an advisory lock named after the table:
// two consoles never see each other's rows. `fill` runs the function; the
// dataset `read` is then opened (or read again). A second console waits at
// most waitMs, then gets an "in use" error.
void fillAndRead(Connection& c, const QString& table, const std::function<void()>& fill, Dataset& read,
                 int waitMs = kWorkTableWaitMs);

// One of the partner list's read-only statements: a grid with sums,
// export and "Print".
class StatementWindow : public KwrWindow<QDialog> {
    Q_OBJECT
public:
    StatementWindow(const QString& name, const QString& reportTitle, QWidget* parent = nullptr);

    // Reads the partner's rows (before the window is shown).
    virtual void prepare(const QString& partener) = 0;

    KwrGrid* cxGrid1;
    report::GridButtons* buttons;  // "E&xportGrid", "&Deschide", "Print"

protected:
    Dataset* makeDataset(const QString& name, const QString& sql);
    void sum(const QStringList& fields);
    QWidget* topArea_;
};

// Open balances per document, revalued at a reference currency and rate.
class TfrmRestIncPlCrt : public StatementWindow {
    Q_OBJECT
public:
    explicit TfrmRestIncPlCrt(QWidget* parent = nullptr);

    Dataset* dsView_doc_com_rest_curent;
    QLineEdit* edtMonedaReferinta;  // "MonedaReferinta"
    QLineEdit* edtCursReferinta;    // "CursReferinta"
    QPushButton* btnMoneda;         // "..."
    QPushButton* btnCauta;          // "Cauta"

    void prepare(const QString& partener) override;
    void FormShow() override;
    // Reads the statement again at the currency and rate typed.
    void btnCautaClick();
    // Reads the partner's balances revalued at rate `curs` of currency `moneda`.
    void read(const QString& partener, const QString& moneda, double curs);
};

// The partner's account statement, built by the server.
class TfrmFisaClientS : public StatementWindow {
    Q_OBJECT
public:
    explicit TfrmFisaClientS(QWidget* parent = nullptr);
    Dataset* dsFisaClient;
    void prepare(const QString& partener) override;
};

// The stock-kept articles moved with the partner.
class TfrmProduseVandute : public StatementWindow {
    Q_OBJECT
public:
    explicit TfrmProduseVandute(QWidget* parent = nullptr);
    Dataset* dsview_uj_fisamag;
    void prepare(const QString& partener) override;
};

// Prepares one of the three statements for a partner and shows it modally.
void openPartnerStatement(const QString& className, const QString& partener, QWidget* parent = nullptr);

}  // namespace kwr::masterdata
