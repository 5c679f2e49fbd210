#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace kwr {

// Where the console's windows open, the first time each is shown (a later
// showing keeps its place): where its own code moved it; centred on the
// screen when it asks for that; else beside what opened it (its parent, else
// the active window) so that stays in sight: right of the menu window, or a
// title bar's height down and right of another window; always with its
// frame, title bar included, inside the screen's available area. Window
// systems that place windows themselves (Wayland) ignore the position; the
// transient parent still holds there.

// The menu window, to whose right the windows it opens go; from then on the
// console's windows are placed as above.
void setMenuWindow(QWidget* menu);
QWidget* menuWindow();
// A window that opens centred on the screen.
void setCentredOnScreen(QWidget* window);

// Where a window's frame goes.
struct FramePlacement {
    enum Kind { BesideMenu, OffsetFromCaller, Centred };
    Kind kind = OffsetFromCaller;
    QRect callerFrame;  // the caller's frame (unused when centred)
    QMargins margins;   // the frame a window manager puts round a window
    QSize size;         // the window's client area
    QRect area;         // the screen's available area
    int step = 0;       // least offset from a caller
};
// The top-left corner of the window's frame.
QPoint placedFrame(const FramePlacement& p);
// Where the client area goes for its frame to land at `frame`: before it
// is mapped, a window's position is its client area's (static gravity on
// X11), its frame still unknown.
inline QPoint clientAt(const QPoint& frame, const QMargins& margins)
{
    return frame + QPoint(margins.left(), margins.top());
}
// Puts the window's client area at `client`, its size kept (move() takes a
// frame's position, which before mapping Qt takes for the client's).
void moveClientTo(QWidget* w, const QPoint& client);

}  // namespace kwr
