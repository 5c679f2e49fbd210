#pragma once

#include "platform/Dataset.h"

#include <QWidget>

class QTableView;

namespace kwr {

class DatasetModel;

// The store-keepers' lock and unlock actions, oldest first (read-only).
class TfrmActiuni_doc : public QWidget {
    Q_OBJECT
public:
    explicit TfrmActiuni_doc(QWidget* parent = nullptr);

    Dataset* dsActiuni_doc;
    QTableView* cxGrid1;

    void FormShow();
    void FormClose();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    DatasetModel* model_;
};

}  // namespace kwr
