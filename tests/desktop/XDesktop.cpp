#include "XDesktop.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace kwr::test {

namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> owned(T* reply)
{
    return Reply<T>(reply, &std::free);
}

}  // namespace

XDesktop::XDesktop(const QByteArray& display)
{
    int screenNumber = 0;
    c_ = xcb_connect(display.constData(), &screenNumber);
    if (xcb_connection_has_error(c_)) {
        error_ = QStringLiteral("cannot connect to the X display %1").arg(QString::fromLocal8Bit(display));
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    root_ = it.data->root;
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c_, &xcb_test_id);
    if (!xtest || !xtest->present) {
        error_ = QStringLiteral("the X server has no XTEST extension");
        return;
    }
    // the window manager's writes of its lists, counted as they come
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c_);
}

XDesktop::~XDesktop()
{
    if (c_)
        xcb_disconnect(c_);
}

std::uint32_t XDesktop::atom(const char* name)
{
    auto found = atoms_.constFind(name);
    if (found != atoms_.constEnd())
        return *found;
    auto r = owned(xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::strlen(name), name), nullptr));
    const std::uint32_t a = r ? r->atom : std::uint32_t(XCB_ATOM_NONE);
    atoms_.insert(name, a);
    return a;
}

QList<std::uint32_t> XDesktop::cardinals(Window w, std::uint32_t property, std::uint32_t type)
{
    QList<std::uint32_t> out;
    auto r = owned(xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, property, type, 0, 4096), nullptr));
    if (!r || r->format != 32)
        return out;
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    const int n = xcb_get_property_value_length(r.get()) / 4;
    for (int i = 0; i < n; ++i)
        out << v[i];
    return out;
}

bool XDesktop::managed()
{
    return !cardinals(root_, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).isEmpty();
}

QList<XDesktop::Window> XDesktop::stacking()
{
    return cardinals(root_, atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
}

XDesktop::Window XDesktop::active()
{
    return cardinals(root_, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW).value(0);
}

XDesktop::Window XDesktop::transientFor(Window w)
{
    return cardinals(w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW).value(0);
}

bool XDesktop::modal(Window w)
{
    return cardinals(w, atom("_NET_WM_STATE"), XCB_ATOM_ATOM).contains(atom("_NET_WM_STATE_MODAL"));
}

QString XDesktop::title(Window w)
{
    for (const auto& [property, type] : {std::pair{atom("_NET_WM_NAME"), atom("UTF8_STRING")},
                                         std::pair{std::uint32_t(XCB_ATOM_WM_NAME), std::uint32_t(XCB_ATOM_STRING)}}) {
        auto r = owned(xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, property, type, 0, 1024), nullptr));
        if (r && r->format == 8 && xcb_get_property_value_length(r.get()) > 0)
            return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(r.get())),
                                     xcb_get_property_value_length(r.get()));
    }
    return {};
}

QRect XDesktop::client(Window w)
{
    auto g = owned(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr));
    auto t = owned(xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root_, 0, 0), nullptr));
    if (!g || !t)
        return {};
    return QRect(t->dst_x, t->dst_y, g->width, g->height);
}

QMargins XDesktop::frameExtents(Window w)
{
    const QList<std::uint32_t> e = cardinals(w, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    if (e.size() != 4)
        return {};
    return QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3]));  // left, top, right, bottom
}

bool XDesktop::viewable(Window w)
{
    auto a = owned(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr));
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

QRect XDesktop::screen()
{
    auto g = owned(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, root_), nullptr));
    return g ? QRect(0, 0, g->width, g->height) : QRect();
}

bool XDesktop::clickTitleBar(Window w, QString* why)
{
    const QList<Window> stack = stacking();
    const int at = stack.indexOf(w);
    if (at < 0) {
        *why = QStringLiteral("0x%1 is not a managed window").arg(w, 0, 16);
        return false;
    }
    const QMargins ext = frameExtents(w);
    const QRect f = frame(w);
    if (ext.top() <= 2) {
        *why = QStringLiteral("0x%1 has no title bar").arg(w, 0, 16);
        return false;
    }
    QList<QRect> above;
    for (int i = at + 1; i < stack.size(); ++i)
        if (viewable(stack[i]))  // one going away may be listed still
            above << frame(stack[i]);
    const QRect shown = screen();
    const int y = f.top() + ext.top() / 2;
    for (int x = f.left() + ext.left() + 4; x < f.right() - ext.right() - 4; x += 6) {
        const QPoint p(x, y);
        if (!shown.contains(p))
            continue;
        bool covered = false;
        for (const QRect& r : above)
            covered = covered || r.contains(p);
        if (!covered) {
            click(p);
            return true;
        }
    }
    *why = QStringLiteral("the title bar of 0x%1 is covered").arg(w, 0, 16);
    return false;
}

void XDesktop::click(const QPoint& at)
{
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, at.x(), at.y(), 0);
    xcb_test_fake_input(c_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
    xcb_flush(c_);
}

void XDesktop::clientMessage(Window w, const char* type, const QList<std::uint32_t>& data)
{
    xcb_client_message_event_t e;
    std::memset(&e, 0, sizeof e);
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = atom(type);
    for (int i = 0; i < data.size() && i < 5; ++i)
        e.data.data32[i] = data[i];
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(c_);
}

void XDesktop::closeWindow(Window w)
{
    clientMessage(w, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, 2});  // 2: from a user's tool
}

void XDesktop::keepAbove(Window w, bool on)
{
    clientMessage(w, "_NET_WM_STATE", {on ? 1u : 0u, atom("_NET_WM_STATE_ABOVE"), 0, 2});
}

bool XDesktop::keptAbove(Window w)
{
    return cardinals(w, atom("_NET_WM_STATE"), XCB_ATOM_ATOM).contains(atom("_NET_WM_STATE_ABOVE"));
}

void XDesktop::minimise(Window w)
{
    clientMessage(w, "WM_CHANGE_STATE", {3});  // IconicState
}

void XDesktop::restore(Window w)
{
    clientMessage(w, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0});  // 2: from a user's tool
}

bool XDesktop::iconic(Window w)
{
    return cardinals(w, atom("WM_STATE"), atom("WM_STATE")).value(0) == 3;
}

QStringList XDesktop::windowTypes(Window w)
{
    QStringList out;
    for (std::uint32_t a : cardinals(w, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM)) {
        auto r = owned(xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, a), nullptr));
        if (r)
            out << QString::fromLatin1(xcb_get_atom_name_name(r.get()), xcb_get_atom_name_name_length(r.get()));
    }
    return out;
}

QStringList XDesktop::orphans()
{
    QStringList out;
    const QList<Window> managed = stacking();
    for (Window w : managed) {
        const Window owner = transientFor(w);
        // transient for the program's group leader (never mapped): for all of it
        const Window leader = cardinals(w, atom("WM_CLIENT_LEADER"), XCB_ATOM_WINDOW).value(0);
        if (owner && owner != leader && (!managed.contains(owner) || !viewable(owner)))
            out << QStringLiteral("0x%1 for 0x%2").arg(w, 0, 16).arg(owner, 0, 16);
    }
    return out;
}

void XDesktop::key(std::uint32_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(c_);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - first + 1;
    auto map = owned(xcb_get_keyboard_mapping_reply(c_, xcb_get_keyboard_mapping(c_, first, count), nullptr));
    if (!map)
        return;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    const int perKey = map->keysyms_per_keycode;
    for (int k = 0; k < count; ++k)
        for (int j = 0; j < perKey; ++j)
            if (syms[k * perKey + j] == keysym) {
                const auto code = std::uint8_t(first + k);
                xcb_test_fake_input(c_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, root_, 0, 0, 0);
                xcb_test_fake_input(c_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, root_, 0, 0, 0);
                xcb_flush(c_);
                return;
            }
}

void XDesktop::drainEvents()
{
    const std::uint32_t stackingAtom = atom("_NET_CLIENT_LIST_STACKING");
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
            && reinterpret_cast<xcb_property_notify_event_t*>(e)->atom == stackingAtom)
            ++stackingWrites_;
        std::free(e);
    }
}

int XDesktop::stackingWrites()
{
    // a round trip first: every event sent before it is in
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    drainEvents();
    return stackingWrites_;
}

QString XDesktop::describe()
{
    QString out = QStringLiteral("bottom to top (* active):\n");
    const Window act = active();
    for (Window w : stacking()) {
        const QRect f = frame(w);
        const Window owner = transientFor(w);
        out += QStringLiteral("%1 0x%2 frame %3,%4 %5x%6 for %7 %8 \"%9\"\n")
                   .arg(w == act ? QStringLiteral("*") : QStringLiteral(" "))
                   .arg(w, 0, 16)
                   .arg(f.x())
                   .arg(f.y())
                   .arg(f.width())
                   .arg(f.height())
                   .arg(owner ? QStringLiteral("0x%1").arg(owner, 0, 16) : QStringLiteral("-"))
                   .arg(modal(w) ? QStringLiteral("modal") : QStringLiteral("-"))
                   .arg(title(w));
    }
    return out;
}

}  // namespace kwr::test
