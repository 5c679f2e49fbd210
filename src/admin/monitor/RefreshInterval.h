#pragma once

#include <QString>
#include <optional>

namespace kwr::admin {

// The longest refresh interval the seconds box accepts (one hour).
constexpr int kMaxRefreshSeconds = 3600;

struct RefreshInterval {
    int seconds;       // the timer's new interval in seconds
    QString boxText;   // what the seconds box shows afterwards
};

// The live-connections refresh rule: at most 3 gives 3 (and the box shows
// "3"), above the limit the limit; a text that is not a whole number gives
// nothing (the interval stays as it was).
std::optional<RefreshInterval> refreshInterval(const QString& text);

}  // namespace kwr::admin
