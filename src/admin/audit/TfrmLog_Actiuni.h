#pragma once

#include "core/window/KwrWindow.h"

#include "platform/grid/KwrGrid.h"

#include <QWidget>

class QDateEdit;
class QPushButton;

namespace kwr::report {
class GridButtons;
}

namespace kwr::admin {

// The administrative log: log-ins, log-outs and changes of users in a period.
// Read-only: an audit trail is not edited from the console. The rows are
// read page by page; the grid's filter, sort, groups and sums run as SQL.
class TfrmLog_Actiuni : public KwrWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfrmLog_Actiuni(QWidget* parent = nullptr);

    // The end of the period is bound as the day after the end date.
    static const char* const kSql;

    QDateEdit* DataIncep;      // "Data de inceput"
    QDateEdit* DataSf;         // "Data de sfirsit"
    QPushButton* cxButton1;    // "Cauta"
    KwrGrid* cxGrid1;
    report::GridButtons* buttons;

    void FormShow() override;
    // "Cauta": the rows from the start date to the end of the end date.
    void cxButton1Click();
    void FormClose() override;
    // The grid's reading, null before the first "Cauta".
    LazyGridModel* dsVantorLogApl() const { return cxGrid1->lazyModel(); }
};

}  // namespace kwr::admin
