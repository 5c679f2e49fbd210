#pragma once

#include "core/window/KwrWindow.h"

#include "data/Dataset.h"
#include "platform/grid/KwrGrid.h"

#include <QWidget>

class QDateEdit;
class QLabel;

namespace kwr::report {
class GridButtons;
}

namespace kwr::admin {

// What each user did in a period: document and accounting lines by type,
// financial documents, data saves, products, production plans, loyalty cards
// and database actions.
class TfrmUserStat : public KwrWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfrmUserStat(QWidget* parent = nullptr);

    // The nine branches, the period bound as :data_incep and :data_sf_next
    // (the day after the end date).
    static QString statSql();

    Dataset* dsUserStat;
    QDateEdit* DataIncep;   // "Data de inceput"
    QDateEdit* DataSf;      // "Data de sfirsit"
    QLabel* Image1;         // search image, hint "cauta"
    KwrGrid* cxGrid1;       // grouped by emitent, sums of nr and nr_poz per group and in the footer
    report::GridButtons* buttons;

    struct GroupSum {
        QString emitent;
        qint64 nr = 0;
        qint64 nr_poz = 0;
    };
    // The grid's group sums per user in grid order, then its footer (emitent empty).
    QList<GroupSum> groupSums() const;
    static constexpr const char* kSumFormat = ",0.##;-,0.##";

    void Image1Click();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

}  // namespace kwr::admin
