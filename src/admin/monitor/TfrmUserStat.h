#pragma once

#include "platform/Dataset.h"

#include <QWidget>

class QDateEdit;
class QLabel;
class QTableView;

namespace kwr {

class DatasetModel;
namespace audit { class GridButtons; }

// What each user did in a period: document and accounting lines by type,
// financial documents, data saves, products, production plans, loyalty cards
// and database actions.
class TfrmUserStat : public QWidget {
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
    QTableView* cxGrid1;    // grouped by emitent
    QLabel* lblTotal;       // footer sums of nr and nr_poz
    audit::GridButtons* buttons;

    struct GroupSum {
        QString emitent;
        qint64 nr = 0;
        qint64 nr_poz = 0;
    };
    // Per user in grid order, then the grand total (emitent empty).
    QList<GroupSum> groupSums() const;
    // ",0.##;-,0.##" for whole numbers.
    static QString formatSum(qint64 v);

    void Image1Click();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void updateSums();
    DatasetModel* model_;
};

}  // namespace kwr
