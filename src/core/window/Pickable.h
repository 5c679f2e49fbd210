#pragma once

#include "data/grid/GridTypes.h"

#include <QList>
#include <QSqlRecord>
#include <QVariantMap>
#include <optional>

namespace kwr {

// What a caller hands a picker for one showing: values of the picker's
// statement parameters and conditions that restrict its list. Both last for
// that showing only; the next caller starts from the picker's own.
struct PickRequest {
    QVariantMap params;
    QList<FilterCondition> restrictions;
};

// A window that other windows open by key: modally to choose a row, or
// modeless with per-showing values.
class Pickable {
public:
    virtual ~Pickable() = default;
    // Shows the window modally; the chosen row on Ok, nothing otherwise.
    virtual std::optional<QSqlRecord> pick(const PickRequest& request) = 0;
    // Shows the window modeless with these values; an open window reads its
    // list again with them.
    virtual void showWith(const PickRequest& request) = 0;
};

}  // namespace kwr
