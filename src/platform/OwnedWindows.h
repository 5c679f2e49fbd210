#pragma once

class QPoint;
class QWidget;

namespace kwr {

// A window that is the child window of another is owned by it. Once this is
// called, owned windows stay above their owners. Under X11 the window
// manager keeps them there itself (each is transient for its owner); where
// its own rules bury one under a window of its chain (openbox puts every
// modal window of a tree above the modeless ones on a click), the window is
// put back just above its owner, under a modal window that waits over the
// owner, a bounded number of times for one stacking. Elsewhere they
// are raised again as the owner is activated or clicked. An owned window
// that closes while active gives its owner the activation back, and with it
// the keyboard where it was.
void watchOwnedWindows();

// A window of the program's own that another window owns (not a popup, a
// tool tip or a splash screen).
bool isOwnedWindow(const QWidget* w);

// Tells the window system, now, which window `w` is transient for: its
// owner's (none for a window of its own). Qt writes it only as a window is
// mapped; a shown window whose owner changes or whose owner's native window
// was made anew needs it written again.
void tellOwner(QWidget* w);

// A window shown again keeps its client area at `at` once the window manager
// manages it again (one may hand back a window it let go where its frame
// was, a title bar higher).
void keepClientAt(QWidget* w, const QPoint& at);

// Where the client area of window `w` is, as last asked or told: a place
// still to keep comes first, then its native window's. The widget's own
// geometry can lag: a move asked of a window where the window manager
// already has it may never be answered.
QPoint clientPlace(const QWidget* w);

}  // namespace kwr
