#pragma once

#include "core/translation/TTraducere.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QWidget>
#include <functional>
#include <type_traits>

namespace kwr {

// The wait (or another) cursor while a slow step runs; nests.
class WaitCursor {
public:
    explicit WaitCursor(Qt::CursorShape shape = Qt::WaitCursor) { QApplication::setOverrideCursor(shape); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Runs a handler of a window; an error it raises is shown to the user
// through the message sink and goes no further. False when it failed.
bool guarded(const std::function<void()>& handler);
// The same for work of `source` (MessagesFrom): what it shows, its error
// included, belongs to the window of `source` while that is open.
bool guarded(QObject* source, const std::function<void()>& handler);

// Return in a dialog presses only the button made its default: every other
// push button of `dialog` stops being one the toolkit makes the default
// (the first in the tab order when none is, or the one holding the focus).
void keepDefaultButtonOnly(QWidget* dialog);

// Return or Enter on a push or tool button of `window` that holds the
// keyboard focus presses that button, as on any desktop; true when it did.
bool pressFocusedButton(QWidget* window, QKeyEvent* event);

// Commits what sits in the open cell editors of the window's grids into
// their rows, so that a guard or a post sees it. False when a value was
// refused (said already): its editor stays open.
bool commitOpenCellEditors(QWidget* window);

// Marks, while it lives, a window shown again because it moved under
// another owner (Qt hides a window it re-parents): that is no opening.
class MovingToOwner {
public:
    explicit MovingToOwner(QWidget* w);
    ~MovingToOwner();
    MovingToOwner(const MovingToOwner&) = delete;
    MovingToOwner& operator=(const MovingToOwner&) = delete;
    static bool active(const QWidget* w);

private:
    QWidget* w_;
};

// What every window of the console shares (Base: QWidget or QDialog):
//  - FormShow runs when the window is opened (shown while hidden: from the
//    menu, or exec() of a dialog), not when it comes back from minimised or
//    moves under another owner, and not while keepsShownState() says the
//    shown state must stay;
//  - a close takes what sits in an open cell editor into its row (a value
//    refused keeps the window open), asks FormCloseQuery (false keeps the
//    window open), then runs FormClose, their boxes belonging to it;
//  - Return on a focused button presses it; elsewhere, in a dialog, it
//    presses only the button made its default;
//  - with setTranslatedOnActivation(true) the captions are translated each
//    time the window becomes active;
//  - an error from any of these is shown, never thrown into Qt.
// A window overrides only the hooks it has rules for.
template <class Base>
class KwrWindow : public Base {
public:
    using Base::Base;

    virtual void FormShow() {}
    virtual void FormClose() {}

protected:
    // Unsaved work, or already showing what an opening would read: the
    // show logic does not run over it.
    virtual bool keepsShownState() const { return false; }
    virtual bool FormCloseQuery() { return true; }

    void setTranslatedOnActivation(bool on) { translated_ = on; }

    void showEvent(QShowEvent* e) override
    {
        // before the dialog's showing picks a default button of its own
        if constexpr (std::is_base_of_v<QDialog, Base>)
            keepDefaultButtonOnly(this);
        Base::showEvent(e);
        if (!e->spontaneous() && !MovingToOwner::active(this) && !keepsShownState())
            guarded([this] { FormShow(); });
    }

    void closeEvent(QCloseEvent* e) override
    {
        // a value refused in an open cell keeps the window, once said
        if (!commitOpenCellEditors(this)) {
            e->ignore();
            return;
        }
        // its questions belong to it, also when another window closes it
        bool may = true;
        guarded(this, [&] { may = FormCloseQuery(); });
        if (!may) {
            e->ignore();
            return;
        }
        guarded(this, [this] { FormClose(); });
        Base::closeEvent(e);
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        // what the focused widget left unused: a button's Return is its own
        if (!pressFocusedButton(this, e))
            Base::keyPressEvent(e);
    }

    bool event(QEvent* e) override
    {
        if (translated_ && e->type() == QEvent::WindowActivate)
            guarded([this] { translateWindow(this); });
        return Base::event(e);
    }

private:
    bool translated_ = false;
};

}  // namespace kwr
