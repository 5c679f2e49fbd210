#pragma once

#include "core/window/KwrWindow.h"

#include "MenuTree.h"

#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;
class QLabel;

namespace kwr {

// The node data: the untranslated menu code that selects the window.
struct TIDMenu {
    QString ID;
};

// The main window: a narrow tool window at the top-left of the screen with
// the user's menu tree (mirroring `MenuTree`). A leaf opens its window;
// closing closes the other windows, then writes the log-out.
class TfrmMenuSystem : public KwrWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfrmMenuSystem(QWidget* parent = nullptr);
    ~TfrmMenuSystem() override;

    QTreeWidget* TreeView1;
    QLabel* Label1;
    MenuTree* menu;
    Dataset* dsMeniu;  // of `menu`

    // The menu codes of the two dispatch lists, in order.
    static const QStringList& firstDispatchCodes();
    static const QStringList& secondDispatchCodes();

    // The fixed build caption: product, module, build date and time.
    static QString buildCaption();

    // Adds the entries to the tree, each with its code.
    static void fillTree(QTreeWidget* tree, const QList<MenuTree::Node>& nodes);
    static TIDMenu nodeData(const QTreeWidgetItem* item);

    // Dispatch of a clicked node (leaves only). A leaf whose code has no
    // window here says so; "AutoUpdate" starts the updater and ends the
    // program only when the updater started.
    void TreeView1Click(QTreeWidgetItem* item);
    // The second click of a double-click on a leaf: the window the first
    // click opened is in front again, with the keyboard.
    void TreeView1DblClick(QTreeWidgetItem* item);

    // Makes this the program's main window: it is freed when closed, and
    // only that ends the event loop (never the close of another window).
    void endProgramOnClose();

    // Puts the database name in front of a window's caption, once.
    static void ScreenOnActiveFormChange(QWidget* window);

    // True once the menu statement returned rows and the caption prefix is on.
    bool prefixInstalled() const { return prefixInstalled_; }

    // The one exit: the work still running stops, the log-out is written,
    // then the connections close.
    void FormClose() override;

    // Closes the other open windows one by one, each through its own close
    // (its guard asks or posts); false when one stays open, which stops it.
    bool closeOtherWindows();
    // The end a signal asks for: running work is stopped, rows being edited
    // and open transactions are dropped, the log-out is tried with a short
    // time-out (a failure goes to stderr), the connections close and the
    // event loop ends with 0.
    void endOnSignal();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The program ends only once every other window has closed.
    bool FormCloseQuery() override;

private:
    void FormCreate();
    void buildMenu();
    void openWindow(QTreeWidgetItem* item);
    void startUpdater();

    bool closed_ = false;
    bool prefixInstalled_ = false;
};

}  // namespace kwr
