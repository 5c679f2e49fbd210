#pragma once

#include "platform/Dataset.h"

#include <QDialog>



namespace kwr {

class KwrGrid;

// The active-user picker: Ok closes with the chosen row current in dsemitent.
class TfrmAlegEmitent : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAlegEmitent(QWidget* parent = nullptr);

    Dataset* dsemitent;
    KwrGrid* cxGrid1;

    // The chosen user (empty when none is current).
    QString chosen() const;

protected:
    void showEvent(QShowEvent* e) override;
};

}  // namespace kwr
