#include "WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace kwr {

namespace {

const char* const kPlaced = "kwrPlaced";
const char* const kCentred = "kwrCentred";

QPointer<QWidget> g_menuWindow;

// The window that opens `w`: its parent's window, else the active window,
// else the menu window.
QWidget* callerOf(const QWidget* w)
{
    QWidget* caller = w->parentWidget() ? w->parentWidget()->window() : QApplication::activeWindow();
    if (!caller || caller == w || !caller->isVisible())
        caller = g_menuWindow;
    return caller && caller != w && caller->isVisible() ? caller : nullptr;
}

// The frame a window manager puts round `w` (none before it is shown).
QMargins frameOf(const QWidget* w)
{
    const QRect inner = w->geometry(), outer = w->frameGeometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

void placeOnFirstShow(QWidget* w)
{
    // placed by its own code (a dialog's automatic centring does not count)
    if (w->testAttribute(Qt::WA_Moved))
        return;
    const bool centred = w->property(kCentred).toBool();
    QWidget* caller = callerOf(w);
    QScreen* screen = caller ? caller->screen() : w->screen();
    if (!screen || (!caller && !centred))
        return;
    // a window not mapped yet has no frame: it gets the one its caller has
    // (a window manager's title bar may be taller than the style's)
    QMargins margins = frameOf(w);
    for (const QWidget* other : {static_cast<const QWidget*>(caller), static_cast<const QWidget*>(g_menuWindow.data())})
        if (margins.isNull() && other && other->isVisible())
            margins = frameOf(other);
    FramePlacement p;
    p.kind = centred ? FramePlacement::Centred
             : caller == g_menuWindow ? FramePlacement::BesideMenu
                                      : FramePlacement::OffsetFromCaller;
    p.callerFrame = caller ? caller->frameGeometry() : QRect();
    p.margins = margins;
    p.size = w->size();
    p.area = screen->availableGeometry();
    p.step = w->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    moveClientTo(w, clientAt(placedFrame(p), margins));
}

// Qt's own dialogs (message boxes, file dialogs...) keep Qt's placement,
// centred over the window they belong to.
bool isQtDialog(const QWidget* w)
{
    static const char* const kinds[] = {"QMessageBox",   "QFileDialog", "QInputDialog",
                                        "QProgressDialog", "QColorDialog", "QFontDialog",
                                        "QErrorMessage", "QAbstractPrintDialog", "QPageSetupDialog",
                                        "QPrintPreviewDialog", "QWizard"};
    for (const char* k : kinds)
        if (w->inherits(k))
            return true;
    return false;
}

// Places each of the console's own windows as it is first opened.
class Placement : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && !event->spontaneous()) {
            auto* w = static_cast<QWidget*>(watched);
            const Qt::WindowType type = w->windowType();
            if (w->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen
                && !w->property(kPlaced).toBool() && !isQtDialog(w)) {
                w->setProperty(kPlaced, true);
                placeOnFirstShow(w);
            }
        }
        return false;
    }
};

}  // namespace

QPoint placedFrame(const FramePlacement& p)
{
    const QSize size = p.size.grownBy(p.margins);
    const int step = std::max(p.margins.top(), p.step);
    QPoint at;
    switch (p.kind) {
    case FramePlacement::Centred:
        at = p.area.center() - QPoint(size.width() / 2, size.height() / 2);
        break;
    case FramePlacement::BesideMenu:
        at = p.callerFrame.topRight() + QPoint(1, 0);
        break;
    case FramePlacement::OffsetFromCaller:
        at = p.callerFrame.topLeft() + QPoint(step, step);
        break;
    }
    // the title bar first: a window too tall for the area keeps it in sight
    at.setX(std::max(p.area.left(), std::min(at.x(), p.area.right() + 1 - size.width())));
    at.setY(std::max(p.area.top(), std::min(at.y(), p.area.bottom() + 1 - size.height())));
    return at;
}

void moveClientTo(QWidget* w, const QPoint& client)
{
    const QMargins frame = frameOf(w);
    w->move(client - QPoint(frame.left(), frame.top()));
}

void setMenuWindow(QWidget* menu)
{
    g_menuWindow = menu;
    static Placement* placement = nullptr;
    if (!placement && qApp) {
        placement = new Placement(qApp);
        qApp->installEventFilter(placement);
    }
}

QWidget* menuWindow()
{
    return g_menuWindow;
}

void setCentredOnScreen(QWidget* window)
{
    window->setProperty(kCentred, true);
}

}  // namespace kwr
