#pragma once

#include "core/window/KwrWindow.h"

#include <QDateTime>
#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace kwr {
class Dataset;
}

namespace kwr::admin {

class TfrmExportPL : public KwrWindow<QDialog> {
    Q_OBJECT
public:
    explicit TfrmExportPL(QWidget* parent = nullptr);

    QPushButton* SaveButton;
    QCheckBox* CheckBox1;
    QPlainTextEdit* Memo1;
    QPlainTextEdit* Memo2;   // the statements run
    QLabel* Label2;
    QProgressBar* progress;  // pg1
    Dataset* dsimporttabele;

    // Opened (not restored from minimised): a ticked re-export starts unticked.
    void FormShow() override;
    void LoadData();
    // The export itself (also what the button runs); repeatOf invalid for
    // a normal export. Returns the folder written, empty on failure.
    QString runExport(const QDateTime& repeatOf);

public slots:
    void SaveButtonClick();
};

}  // namespace kwr::admin
