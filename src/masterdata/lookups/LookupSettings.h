#pragma once

#include <QString>
#include <QUrl>

namespace kwr::masterdata {

// Declares the addresses and limits of the company lookups and the partner
// card's web links (with their defaults).
void declareLookupSettings();

// The time-out of each lookup call (lookups/timeout_s), in milliseconds.
int lookupTimeoutMs();

// A setting's address, refused with a message naming the setting when it is
// empty or not an http(s) address.
QUrl lookupBase(const QString& key, const QString& what);

}  // namespace kwr::masterdata
