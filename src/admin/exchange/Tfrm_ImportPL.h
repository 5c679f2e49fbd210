#pragma once

#include "core/window/KwrWindow.h"

#include <QDateTime>
#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace kwr::admin {

class Tfrm_ImportPL : public KwrWindow<QDialog> {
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

}  // namespace kwr::admin
