#include "Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <mutex>

namespace kwr {

namespace {

std::vector<SettingInfo>& registry()
{
    static std::vector<SettingInfo> r;
    return r;
}

std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}

const SettingInfo* find(const QString& key)
{
    for (const auto& s : registry())
        if (s.key == key)
            return &s;
    return nullptr;
}

}  // namespace

Settings& Settings::instance()
{
    static Settings s;
    return s;
}

QString Settings::envName(const QString& key)
{
    QString n = key.toUpper();
    n.replace('/', '_').replace('.', '_').replace('-', '_');
    return QStringLiteral("KWR_") + n;
}

QString Settings::filePath() const
{
    const QString env = qEnvironmentVariable("KWR_SETTINGS");
    if (!env.isEmpty())
        return env;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + "/.config";
    return dir + "/kwr-system/kwr-system.ini";
}

QString Settings::value(const QString& key) const
{
    const QByteArray env = envName(key).toLatin1();
    if (qEnvironmentVariableIsSet(env.constData()))
        return qEnvironmentVariable(env.constData());
    const QString path = filePath();
    if (QFileInfo::exists(path)) {
        QSettings ini(path, QSettings::IniFormat);
        if (ini.contains(key))
            return ini.value(key).toString();
    }
    std::lock_guard<std::mutex> g(registryMutex());
    if (const SettingInfo* s = find(key))
        return s->defaultValue;
    return {};
}

bool Settings::flag(const QString& key) const
{
    const QString v = value(key).trimmed().toLower();
    return v == "1" || v == "true" || v == "yes" || v == "on" || v == "da";
}

int Settings::number(const QString& key) const
{
    return value(key).trimmed().toInt();
}

void Settings::setValue(const QString& key, const QString& value)
{
    const QString path = filePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(key, value);
    ini.sync();
}

void Settings::declare(const SettingInfo& info)
{
    std::lock_guard<std::mutex> g(registryMutex());
    for (auto& s : registry())
        if (s.key == info.key) {
            s = info;
            return;
        }
    registry().push_back(info);
}

const std::vector<SettingInfo>& Settings::known()
{
    return registry();
}

}  // namespace kwr
