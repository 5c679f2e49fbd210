#pragma once

#include <QWidget>

class QTreeWidget;
class QLabel;

namespace kwr {

// The main window: a narrow tool window at the top-left of the screen.
// Closing it writes the log-out and closes the shared connections.
class TfrmMenuSystem : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMenuSystem(QWidget* parent = nullptr);

    QTreeWidget* TreeView1;
    QLabel* Label1;

    // The fixed build caption: product, module, build date and time.
    static QString buildCaption();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool closed_ = false;
};

}  // namespace kwr
