#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>

struct xcb_connection_t;

namespace kwr::test {

// What the window manager of an X display says about its windows, read on a
// connection of our own (never through Qt), and clicks made through the X
// server as a user's would be, so the window manager sees them.
class XDesktop {
public:
    using Window = std::uint32_t;

    // Connects to the display; error() says why when it did not.
    explicit XDesktop(const QByteArray& display);
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    const QString& error() const { return error_; }
    // The window manager's check window is set on the root window.
    bool managed();

    // The managed windows, bottom to top (_NET_CLIENT_LIST_STACKING).
    QList<Window> stacking();
    Window active();
    Window transientFor(Window w);
    bool modal(Window w);
    bool viewable(Window w);
    QString title(Window w);
    // The client area in screen coordinates, and the frame round it
    // (_NET_FRAME_EXTENTS).
    QRect client(Window w);
    QMargins frameExtents(Window w);
    QRect frame(Window w) { return client(w).marginsAdded(frameExtents(w)); }
    QRect screen();

    // A left click on a point of the window's title bar that no window above
    // it covers; false (with why) when none shows.
    bool clickTitleBar(Window w, QString* why);
    void click(const QPoint& at);
    // Asks the window manager to close the window, as its title bar's close
    // button does (_NET_CLOSE_WINDOW: it sends WM_DELETE_WINDOW).
    void closeWindow(Window w);
    // Sets or clears "always on top" (_NET_WM_STATE_ABOVE), as the window
    // manager's window menu does.
    void keepAbove(Window w, bool on);
    bool keptAbove(Window w);
    // Minimises the window as the window manager's button does
    // (WM_CHANGE_STATE to iconic), and brings it back, raised and active, as
    // a pager does (_NET_ACTIVE_WINDOW).
    void minimise(Window w);
    void restore(Window w);
    // Minimised: its WM_STATE is iconic.
    bool iconic(Window w);
    // The names of the window's _NET_WM_WINDOW_TYPE atoms, most wanted first.
    QStringList windowTypes(Window w);
    // The managed windows transient for a window that is not managed (gone,
    // or hidden), each as "0x.. for 0x..".
    QStringList orphans();
    // A press and release of the key that types `keysym` (0xff0d: Return),
    // to the window that has the keyboard.
    void key(std::uint32_t keysym);
    // How many times the window manager has written its stacking list since
    // the connection opened (it does at every raise and restack).
    int stackingWrites();

    // Every managed window, bottom to top: id, frame, owner, modal state and
    // title, the active one marked '*', for a failing check.
    QString describe();

private:
    std::uint32_t atom(const char* name);
    QList<std::uint32_t> cardinals(Window w, std::uint32_t property, std::uint32_t type);
    void drainEvents();
    void clientMessage(Window w, const char* type, const QList<std::uint32_t>& data);

    xcb_connection_t* c_ = nullptr;
    Window root_ = 0;
    QString error_;
    QHash<QByteArray, std::uint32_t> atoms_;
    int stackingWrites_ = 0;
};

}  // namespace kwr::test
