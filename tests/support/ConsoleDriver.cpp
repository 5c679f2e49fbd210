// Loaded into the console's own process by the program tests (LD_PRELOAD),
// it works the console's windows as a user would, from the console's event
// loop, so a test can bring the real program to a state no command line
// reaches. KWR_TEST_DRIVE names what it does:
//   backup             open "Backup" from the menu, press "BackUp" and take
//                      the file name the dialog proposes
//   backup-then-close  the same, then close the menu window once the dump's
//                      first line shows in the backup window
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>

namespace {

QWidget* shownWindow(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

QWidget* window(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            return w;
    return nullptr;
}

class Driver : public QObject {
public:
    Driver(bool closeMenu) : QObject(qApp), closeMenu_(closeMenu)
    {
        auto* t = new QTimer(this);
        connect(t, &QTimer::timeout, this, [this] { step(); });
        t->start(50);
    }

private:
    // The next step once the console shows what it needs; each step is taken
    // once.
    void step()
    {
        switch (at_) {
        case 0:
            if (QWidget* menu = shownWindow("frmMenuSystem")) {
                auto* tree = menu->findChild<QTreeWidget*>("TreeView1");
                const auto leaves = tree ? tree->findItems("Backup", Qt::MatchExactly | Qt::MatchRecursive)
                                         : QList<QTreeWidgetItem*>();
                if (leaves.isEmpty())
                    return;
                at_ = 1;
                tree->setCurrentItem(leaves.first());
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QCoreApplication::sendEvent(tree, &enter);
            }
            return;
        case 1:
            if (QWidget* w = shownWindow("frmBackupRestore"))
                for (auto* b : w->findChildren<QPushButton*>())
                    if (b->text() == "BackUp" && b->isEnabled()) {
                        at_ = 2;
                        // later: its dialog waits in a loop of its own, and a
                        // timer does not fire again inside its own handler
                        QMetaObject::invokeMethod(b, &QPushButton::click, Qt::QueuedConnection);
                        return;
                    }
            return;
        case 2:
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                at_ = 3;
                QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
            }
            return;
        case 3:
            if (!closeMenu_)
                return;
            if (QWidget* w = window("frmBackupRestore")) {
                auto* memo = w->findChild<QPlainTextEdit*>("Memo1");
                QWidget* menu = shownWindow("frmMenuSystem");
                if (memo && !memo->toPlainText().isEmpty() && menu) {
                    at_ = 4;
                    menu->close();
                }
            }
            return;
        default:
            return;
        }
    }

    bool closeMenu_;
    int at_ = 0;
};

void startDriver()
{
    const QByteArray what = qgetenv("KWR_TEST_DRIVE");
    if (what != "backup" && what != "backup-then-close")
        return;
    QMetaObject::invokeMethod(
        qApp, [close = what == "backup-then-close"] { new Driver(close); }, Qt::QueuedConnection);
}

// the programs the console starts do not load this
struct Unpreload {
    Unpreload() { ::unsetenv("LD_PRELOAD"); }
} unpreload;

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)
