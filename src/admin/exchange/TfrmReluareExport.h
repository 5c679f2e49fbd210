#pragma once

#include "core/window/KwrWindow.h"

#include <QDateTime>
#include <QDialog>

class QTableView;

namespace kwr {
class Dataset;
class DatasetModel;
}

namespace kwr::admin {

// Chooser of database-action log rows, shared by the export and the
// import: the caller puts its statement into the dataset, shows it
// modally and, after OK, reads the current row.
class TfrmReluareExport : public KwrWindow<QDialog> {
    Q_OBJECT
public:
    explicit TfrmReluareExport(QWidget* parent = nullptr);
    Dataset* dsreluareexport;
    QTableView* grid;

    // Shows the rows of `sql`; the chosen row's data_actiune, or an invalid
    // time when the chooser was not closed with OK.
    QDateTime choose(const QString& sql);

    void FormShow() override;

private:
    DatasetModel* model_;
};

// The shared chooser, created on first use and owned by the application.
TfrmReluareExport* frmReluareExport();

}  // namespace kwr::admin
