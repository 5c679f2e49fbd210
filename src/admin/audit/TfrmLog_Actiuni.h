#pragma once

#include "platform/Dataset.h"

#include <QWidget>

class QDateEdit;
class QPushButton;
class QTableView;

namespace kwr {

class DatasetModel;
namespace audit { class GridButtons; }

// The administrative log: log-ins, log-outs and changes of users in a period.
// Read-only: an audit trail is not edited from the console.
class TfrmLog_Actiuni : public QWidget {
    Q_OBJECT
public:
    explicit TfrmLog_Actiuni(QWidget* parent = nullptr);

    Dataset* dsVantorLogApl;
    QDateEdit* DataIncep;      // "Data de inceput"
    QDateEdit* DataSf;         // "Data de sfirsit"
    QPushButton* cxButton1;    // "Cauta"
    QTableView* cxGrid1;
    audit::GridButtons* buttons;

    void FormShow();
    // "Cauta": the rows from the start date to the end of the end date.
    void cxButton1Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    DatasetModel* model_;
};

}  // namespace kwr
