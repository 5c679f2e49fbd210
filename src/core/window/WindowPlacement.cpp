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
    const QRect area = screen->availableGeometry();
    // the frame around the client area, as the caller has it (a window
    // manager's title bar may be taller than the style's)
    QMargins frame;
    if (caller) {
        const QRect inner = caller->geometry(), outer = caller->frameGeometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    }
    const int titleBar = std::max(frame.top(), w->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const QSize size = w->size().grownBy(frame);
    QPoint at;
    if (centred)
        at = area.center() - QPoint(size.width() / 2, size.height() / 2);
    else if (caller == g_menuWindow)
        at = caller->frameGeometry().topRight() + QPoint(1, 0);
    else
        at = caller->frameGeometry().topLeft() + QPoint(titleBar, titleBar);
    at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - size.width())));
    at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - size.height())));
    w->move(at);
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

void setMenuWindow(QWidget* menu)
{
    g_menuWindow = menu;
    static Placement* placement = nullptr;
    if (!placement && qApp) {
        placement = new Placement(qApp);
        qApp->installEventFilter(placement);
    }
}

void setCentredOnScreen(QWidget* window)
{
    window->setProperty(kCentred, true);
}

}  // namespace kwr
