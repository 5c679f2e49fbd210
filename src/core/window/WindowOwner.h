#pragma once

class QWidget;

namespace kwr {

// A window belongs to the window that asked for it: the one whose button,
// cell, menu entry or shortcut opened it. It is that window's child and
// transient for it in the window system, so it takes input while a modal
// owner waits and the window manager keeps it above the owner; it is raised
// again above its owner whenever the owner is activated or clicked (a window
// manager may restack a modal owner's whole chain on a click); when it
// closes while active, its owner is active again, the keyboard where it was.

// The window asking now for `w`: the dialogOwner(). nullptr for the menu
// window (the windows it opens are windows of their own), when none is
// shown, and when the asker is `w` or a window `w` owns.
QWidget* askingWindow(const QWidget* w);

// Makes `owner` the window's owner (nullptr: a window of its own). An owner
// that may not outlive the window (ownerKept false: a dialog of a caller's
// own, or any window for a window kept for the whole run) gives the window
// back to itself as it closes (not as it is minimised: what it owns goes
// and comes back with it), so the window is never deleted with it. A window
// left so without an owner is an ordinary window. Moving an open window is
// no opening, and leaves it where it is on the screen.
void setOwner(QWidget* w, QWidget* owner, bool ownerKept = true);

}  // namespace kwr
