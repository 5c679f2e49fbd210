#pragma once

class QWidget;

namespace kwr {

// A window that is the child window of another is owned by it. Once this is
// called, owned windows stay above their owners: raised again as the owner
// is activated or clicked, and, under X11, whenever the window manager's
// stacking puts one below its owner (a window manager may restack a modal
// owner's whole chain, modal windows first, on a click on any of it). An
// owned window that closes while active gives its owner the activation back,
// and with it the keyboard where it was.
void watchOwnedWindows();

// A window of the program's own that another window owns (not a popup, a
// tool tip or a splash screen).
bool isOwnedWindow(const QWidget* w);

}  // namespace kwr
