#pragma once

#include "ExchangeCommon.h"

#include <QDialog>
#include <QDateTime>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;

namespace kwr {
class Dataset;
class DatasetModel;
class KwrGrid;
}

namespace kwr::exchange {

// Chooser of database-action log rows, shared by the export and the
// import: the caller puts its statement into the dataset, shows it
// modally and, after OK, reads the current row.
class TfrmReluareExport : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReluareExport(QWidget* parent = nullptr);
    Dataset* dsreluareexport;
    QTableView* grid;

    // Shows the rows of `sql`; the chosen row's data_actiune, or an invalid
    // time when the chooser was not closed with OK.
    QDateTime choose(const QString& sql);

protected:
    void showEvent(QShowEvent* e) override;   // FormShow

private:
    DatasetModel* model_;
};

// The shared chooser, created on first use and owned by the application.
TfrmReluareExport* frmReluareExport();

class TfrmExportPL : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExportPL(QWidget* parent = nullptr);

    QPushButton* SaveButton;
    QCheckBox* CheckBox1;
    QPlainTextEdit* Memo1;
    QPlainTextEdit* Memo2;
    QLabel* Label2;
    QProgressBar* pg1;
    Dataset* dsimporttabele;

    void LoadData();
    // The export itself (also what the button runs); repeatOf invalid for
    // a normal export. Returns the folder written, empty on failure.
    QString runExport(const QDateTime& repeatOf);

public slots:
    void SaveButtonClick();

protected:
    void showEvent(QShowEvent* e) override;
};

class Tfrm_ImportPL : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_ImportPL(QWidget* parent = nullptr);

    QLineEdit* folderEdit;
    QListWidget* FileListBox1;
    QPushButton* UpdateButton;
    QPushButton* Button1;
    QPlainTextEdit* Memo1;
    QLabel* Label1;
    QProgressBar* prg_import;

    void setImportFolder(const QString& folder);   // DirectoryListBox1Change
    QString importFolder() const { return folder_; }
    // The import of the chosen folder; true when it was committed.
    bool runImport();
    // The undo of the import logged at `stamp`; true on success.
    bool runUndo(const QDateTime& stamp);

public slots:
    void UpdateButtonClick();
    void Button1Click();

private:
    QString folder_;
};

class TfrmActiuniBD : public QDialog {
    Q_OBJECT
public:
    explicit TfrmActiuniBD(QWidget* parent = nullptr);
    Dataset* dsAct;
    KwrGrid* grid;

protected:
    void showEvent(QShowEvent* e) override;    // FormShow
    void closeEvent(QCloseEvent* e) override;  // FormClose
};

}  // namespace kwr::exchange
