#include "TfrmMenuSystem.h"

#include "WindowRegistry.h"
#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "data/AppPaths.h"
#include "data/RunningWork.h"
#include "platform/Application.h"
#include "core/window/WindowPlacement.h"
#include "data/Messages.h"
#include "platform/Seams.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

Q_DECLARE_METATYPE(kwr::TIDMenu)

namespace kwr {

namespace {

constexpr int kIdRole = Qt::UserRole + 1;

}  // namespace

TfrmMenuSystem::TfrmMenuSystem(QWidget* parent) : KwrWindow(parent, Qt::Tool)
{
    setObjectName("frmMenuSystem");
    setMenuWindow(this);
    setWindowTitle("frmMenuSystem");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setIndentation(19);
    TreeView1->setStyleSheet("QTreeView { background: #FFFED9; }");
    TreeView1->setExpandsOnDoubleClick(true);
    TreeView1->installEventFilter(this);
    Label1 = new QLabel(buildCaption(), this);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet("QLabel { background: #EDB712; font-weight: bold; padding: 3px; }");
    layout->addWidget(TreeView1, 1);
    layout->addWidget(Label1);
    menu = new MenuTree(this);
    dsMeniu = menu->dsMeniu;

    connect(TreeView1, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { TreeView1Click(item); });
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { TreeView1DblClick(item); });

    resize(231, 468);
    FormCreate();
}

TfrmMenuSystem::~TfrmMenuSystem()
{
    if (prefixInstalled_ && qApp)
        qApp->removeEventFilter(this);
}

const QStringList& TfrmMenuSystem::firstDispatchCodes()
{
    static const QStringList codes{"Utilizatori",
                                   "Utilizatori B2B",
                                   "Backup",
                                   "Drepturi Detaliate",
                                   "Export",
                                   "Import",
                                   "Actiuni",
                                   "Export BT",
                                   "Import BT",
                                   "Analiza Modificari in Baza de Date",
                                   "Statistici Useri",
                                   "Activitate Useri",
                                   "Blocari/Deblocari Gestionari",
                                   "Export Data",
                                   "Articol",
                                   "Articol (nou)",
                                   "Partener",
                                   "TestareBackup",
                                   "Personalizare Preluare Documente"};
    return codes;
}

const QStringList& TfrmMenuSystem::secondDispatchCodes()
{
    static const QStringList codes{"Configurare KWR", "Vantor", "Schema Name"};
    return codes;
}

QString TfrmMenuSystem::buildCaption()
{
    const QDate d = QDate::fromString(QString::fromLatin1(__DATE__).simplified(), "MMM d yyyy");
    return QStringLiteral("KWR System %1 %2").arg(d.toString("dd.MM.yyyy"), QString::fromLatin1(__TIME__).left(5));
}

TIDMenu TfrmMenuSystem::nodeData(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kIdRole).value<TIDMenu>() : TIDMenu{};
}

void TfrmMenuSystem::fillTree(QTreeWidget* tree, const QList<MenuTree::Node>& nodes)
{
    std::function<void(QTreeWidgetItem*, const MenuTree::Node&)> add = [&](QTreeWidgetItem* parent,
                                                                         const MenuTree::Node& n) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, n.caption);
        item->setData(0, kIdRole, QVariant::fromValue(TIDMenu{n.code}));
        for (const MenuTree::Node& c : n.children)
            add(item, c);
    };
    for (const MenuTree::Node& n : nodes)
        add(nullptr, n);
}

void TfrmMenuSystem::FormCreate()
{
    move(0, 0);
    TreeView1->clear();
    if (!dmKWR)
        return;
    // the window stays, with whatever tree was built
    guarded([this] { buildMenu(); });
}

void TfrmMenuSystem::buildMenu()
{
    if (!menu->load(vEmitent)) {
        showMessage(QStringLiteral("Nu aveti acordate drepturi detaliate pentru modulul System !"));
        return;
    }
    fillTree(TreeView1, menu->nodes);

    qApp->installEventFilter(this);
    prefixInstalled_ = true;
}

void TfrmMenuSystem::ScreenOnActiveFormChange(QWidget* window)
{
    if (!window)
        return;
    const QString p = vDatabase.toUpper();
    const QString caption = window->windowTitle();
    if (!caption.contains(p, Qt::CaseSensitive))
        window->setWindowTitle(p + " - " + caption);
}

bool TfrmMenuSystem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TreeView1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (QTreeWidgetItem* item = TreeView1->currentItem()) {
                if (item->childCount() == 0) {
                    TreeView1Click(item);
                    return true;
                }
            }
        }
    }
    // a window shown while a modal one waits is not activated until that closes: it takes the prefix when shown
    if (prefixInstalled_ && (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow())
            ScreenOnActiveFormChange(w);
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmMenuSystem::TreeView1Click(QTreeWidgetItem* item)
{
    if (!item || item->childCount() > 0)
        return;
    const QString id = nodeData(item).ID;
    if (firstDispatchCodes().contains(id)) {
        openWindow(item);
        return;
    }
    if (item->text(0) == QLatin1String("AutoUpdate")) {
        startUpdater();
        return;
    }
    openWindow(item);
}

void TfrmMenuSystem::TreeView1DblClick(QTreeWidgetItem* item)
{
    if (!item || item->childCount() > 0)
        return;
    // the first click opened the window; the second one, on this window,
    // made the window manager activate and raise the menu again
    QWidget* w = WindowRegistry::instance().existing(nodeData(item).ID);
    if (w && w->isVisible() && !blockedByModal(w)) {
        w->raise();
        w->activateWindow();
    }
}

void TfrmMenuSystem::openWindow(QTreeWidgetItem* item)
{
    const QString id = nodeData(item).ID;
    WindowRegistry& windows = WindowRegistry::instance();
    if (windows.has(id) && windows.show(id))
        return;
    // a code of another module, or a window this console does not have yet
    showMessage(QStringLiteral("Functia \"%1\" (cod meniu \"%2\") nu este disponibila in aceasta consola.")
                    .arg(item->text(0), id));
}

void TfrmMenuSystem::startUpdater()
{
    // the updater replaces the program's files: no window may keep work open
    if (!closeOtherWindows())
        return;
    const QString program = programFolder() + "/Updater";
    if (!processLauncher().startDetached(program, {vServer, vDatabase, vEmitent})) {
        // nothing started: the console keeps running
        showError(QFileInfo::exists(program)
                      ? QStringLiteral("Programul de actualizare nu a putut fi pornit:\n%1").arg(program)
                      : QStringLiteral("Programul de actualizare nu a fost gasit:\n%1").arg(program));
        return;
    }
    // the updater replaces the program's files: end without the log-out, as it expects
    closed_ = true;
    RunningWork::stopAll();
    QCoreApplication::exit(0);
}

void TfrmMenuSystem::endProgramOnClose()
{
    // Function windows close on their own (they are only hidden); this
    // window's close, after its log-out, is the one way out of the program.
    // exit(), not quit(): quit() would ask every window to close again.
    setAttribute(Qt::WA_DeleteOnClose);
    qApp->setQuitOnLastWindowClosed(false);
    connect(this, &QObject::destroyed, qApp, [] { QCoreApplication::exit(0); });
}

namespace {

bool isOpenWindow(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    return w->isWindow() && w->isVisible() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
}

// The open windows other than `menu`, the one on top first: a modal window
// waits on the window that opened it, and a window the one found owns is
// above it.
QWidget* nextOpenWindow(const QWidget* menu)
{
    QWidget* next = QApplication::activeModalWidget();
    if (!next || next == menu) {
        next = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != menu && isOpenWindow(w)) {
                next = w;
                break;
            }
    }
    for (bool deeper = next != nullptr; deeper;) {
        deeper = false;
        for (QObject* o : next->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && isOpenWindow(w)) {
                next = w;
                deeper = true;
                break;
            }
    }
    return next;
}

}  // namespace

bool TfrmMenuSystem::FormCloseQuery()
{
    return closed_ || closeOtherWindows();
}

bool TfrmMenuSystem::closeOtherWindows()
{
    while (QWidget* w = nextOpenWindow(this)) {
        w->close();
        if (w->isVisible())
            return false;
    }
    return true;
}

void TfrmMenuSystem::endOnSignal()
{
    if (closed_)
        return;
    closed_ = true;
    RunningWork::stopAll();
    // nobody is there to answer a guard: rows being edited are dropped
    for (QWidget* w : QApplication::topLevelWidgets())
        for (Dataset* d : w->findChildren<Dataset*>())
            d->cancel();
    if (dmKWR) {
        StderrSink console;
        try {
            for (Connection* c : {dmKWR->conKWR, dmKWR->pgConn, dmKWR->pgConnGrid})
                if (c->isConnected() && c->inTransaction())
                    c->rollback();
            // a server that does not answer must not hold the end up
            Connection* pg = dmKWR->pgConn;
            pg->setConnectTimeout(2);
            pg->setCommandTimeout(2);
            if (pg->isConnected())
                pg->exec(QStringLiteral("set statement_timeout = 2000"));
            dmKWR->callVantorLogApl("out");
            dmKWR->logAdminAction("out");
        } catch (const std::exception& e) {
            console.show(MessageSink::Kind::Error,
                         QStringLiteral("Iesirea nu a putut fi inregistrata:\n") + exceptionText(e));
        }
        dmKWR->closeConnections();
    }
    // the windows go without their close: their guards would ask again
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->hide();
    QCoreApplication::exit(0);
}

void TfrmMenuSystem::FormClose()
{
    // the console ends with this window: the work still running in it stops
    if (!closed_)
        RunningWork::stopAll();
    if (!closed_ && dmKWR) {
        closed_ = true;
        try {
            dmKWR->callVantorLogApl("out");
            dmKWR->logAdminAction("out");
        } catch (const std::exception& e) {
            // a lost connection must not keep the program open
            showError(QStringLiteral("Iesirea nu a putut fi inregistrata:\n") + exceptionText(e));
        }
        dmKWR->closeConnections();
    }
}

}  // namespace kwr
