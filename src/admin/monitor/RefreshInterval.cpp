#include "RefreshInterval.h"

namespace kwr::admin {

std::optional<RefreshInterval> refreshInterval(const QString& text)
{
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    if (n <= 3)
        return RefreshInterval{3, QStringLiteral("3")};
    if (n > kMaxRefreshSeconds)
        return RefreshInterval{kMaxRefreshSeconds, QString::number(kMaxRefreshSeconds)};
    return RefreshInterval{int(n), text};
}

}  // namespace kwr::admin
