#pragma once

#include "core/window/Pickable.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace kwr {

// The windows the menu opens, by menu code, and the windows other windows
// open, by class name: created on first use, kept for the whole run and
// shown again on the next call. A window reaches another one only through
// here, never by including it.
class WindowRegistry {
public:
    using Factory = std::function<QWidget*()>;

    static WindowRegistry& instance();

    void add(const QString& code, Factory factory);
    bool has(const QString& code) const { return factories_.contains(code); }
    // Creates the window on first use, shows it (restored when minimised) and
    // brings it to the front. nullptr when the code has no window.
    QWidget* show(const QString& code);
    QWidget* existing(const QString& code) const;
    // The window, created on first use but not shown; nullptr when the code
    // has no window.
    QWidget* window(const QString& code) { return make(code); }
    // Shows a pickable window modally; the chosen row on Ok, nothing on
    // Cancel. Throws Error for a key without a pickable window.
    std::optional<QSqlRecord> pick(const QString& code, const PickRequest& request = {});
    // Shows a pickable window modeless with these per-showing values (an
    // open one reads its list again). Throws Error like pick().
    QWidget* show(const QString& code, const PickRequest& request);
    // Forgets the windows made so far (tests).
    void clearInstances();

private:
    QWidget* make(const QString& code);
    // A window made here: it lives for the whole run.
    bool keeps(const QWidget* w) const;
    Pickable* pickable(const QString& code);

    QHash<QString, Factory> factories_;
    QHash<QString, QPointer<QWidget>> instances_;
};

}  // namespace kwr
