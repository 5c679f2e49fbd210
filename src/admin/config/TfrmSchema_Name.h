#pragma once

#include "platform/Dataset.h"

#include <QWidget>

class QLineEdit;
class QSortFilterProxyModel;
class QTableView;

namespace kwr {

class DatasetModel;

// The company schemas of the management database (read-only list).
class TfrmSchema_Name : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSchema_Name(QWidget* parent = nullptr);

    Dataset* dsFirme;
    QLineEdit* edFilter;   // applied at once to every column
    QTableView* cxGrid1;

    void FormShow();

protected:
    void showEvent(QShowEvent* e) override;

private:
    DatasetModel* model_;
    QSortFilterProxyModel* proxy_;
};

}  // namespace kwr
