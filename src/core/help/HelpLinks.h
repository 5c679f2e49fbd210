#pragma once

#include <QString>

namespace kwr {

// A web address on a site named by a setting: "https://" goes before a host
// given without a scheme; empty when the host is empty.
QString siteUrl(const QString& host, const QString& path);

// The address of a file in the maker's help folder "help_kwr" on the site of
// the setting help/host; empty when the setting is empty.
QString helpUrl(const QString& file);

// Opens a web address with the desktop's handler; a failure to open it is
// reported to the user. False when it did not open.
bool openLink(const QString& url);

// Opens a help address (or says that the help site is not set).
void openHelp(const QString& file);

}  // namespace kwr
