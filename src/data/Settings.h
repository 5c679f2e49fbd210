#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace kwr {

// One known setting: the INI key, its built-in default and a line for the README.
struct SettingInfo {
    QString key;
    QString defaultValue;
    QString help;
};

// Settings come from, in this order: the environment (KWR_ + key in upper case,
// '/' as '_'), the INI file, the built-in default. The INI file is
// $KWR_SETTINGS when set, else kwr-system.ini in the user's config folder.
class Settings {
public:
    static Settings& instance();

    QString value(const QString& key) const;
    bool flag(const QString& key) const;
    int number(const QString& key) const;

    // Writes a value into the INI file (configuration windows, tests).
    void setValue(const QString& key, const QString& value);

    QString filePath() const;
    static QString envName(const QString& key);

    // Libraries declare their settings once; the README lists them.
    static void declare(const SettingInfo& info);
    static const std::vector<SettingInfo>& known();

private:
    Settings() = default;
};

}  // namespace kwr
