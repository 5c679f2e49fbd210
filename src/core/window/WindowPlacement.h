#pragma once

class QWidget;

namespace kwr {

// Where the console's windows open, the first time each is shown (a later
// showing keeps its place): where its own code moved it; centred on the
// screen when it asks for that; else beside what opened it (its parent, else
// the active window) so that stays in sight: right of the menu window, or a
// title bar's height down and right of another window; always inside the
// screen's available area. Window systems that place windows themselves
// (Wayland) ignore the position; the transient parent still holds there.

// The menu window, to whose right the windows it opens go; from then on the
// console's windows are placed as above.
void setMenuWindow(QWidget* menu);
// A window that opens centred on the screen.
void setCentredOnScreen(QWidget* window);

}  // namespace kwr
