// kwr-settings: reads and writes the console's settings file from the shell.
//
//   kwr-settings                  every known setting: key, value in effect, where it comes from
//   kwr-settings KEY              the value in effect
//   kwr-settings KEY=VALUE ...    writes the values into the settings file
#include "admin/AdminWindows.h"
#include "masterdata/MasterDataWindows.h"
#include "core/CoreSettings.h"
#include "integrations/IntegrationSettings.h"
#include "data/Settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

#include <cstdio>

namespace {

const kwr::SettingInfo* known(const QString& key)
{
    for (const auto& s : kwr::Settings::known())
        if (s.key == key)
            return &s;
    return nullptr;
}

QString fileValue(const QString& path, const QString& key)
{
    if (!QFileInfo::exists(path))
        return {};
    return QSettings(path, QSettings::IniFormat).value(key).toString();
}

void out(FILE* f, const QString& line)
{
    std::fprintf(f, "%s\n", line.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    kwr::declareCoreSettings();
    kwr::admin::declareSettings();
    kwr::masterdata::declareSettings();
    kwr::integrations::declareSettings();
    kwr::Settings& settings = kwr::Settings::instance();
    const QString file = settings.filePath();
    const QStringList args = app.arguments().mid(1);

    if (args.isEmpty()) {
        out(stdout, "# " + file);
        for (const auto& s : kwr::Settings::known()) {
            const QString env = kwr::Settings::envName(s.key);
            QString from = "default";
            if (qEnvironmentVariableIsSet(env.toLatin1().constData()))
                from = env;
            else if (QFileInfo::exists(file) && QSettings(file, QSettings::IniFormat).contains(s.key))
                from = "file";
            // a password is named, never shown
            const bool secret = s.key.endsWith("password");
            out(stdout, s.key + "=" + (secret && !settings.value(s.key).isEmpty() ? "***" : settings.value(s.key))
                            + "  (" + from + ")");
        }
        return 0;
    }

    for (const QString& a : args) {
        const QString key = a.section('=', 0, 0);
        if (!known(key)) {
            out(stderr, "kwr-settings: unknown setting: " + key);
            return 2;
        }
    }
    if (args.size() == 1 && !args[0].contains('=')) {
        out(stdout, settings.value(args[0]));
        return 0;
    }
    for (const QString& a : args) {
        if (!a.contains('=')) {
            out(stderr, "kwr-settings: KEY=VALUE expected: " + a);
            return 2;
        }
    }
    for (const QString& a : args) {
        const QString key = a.section('=', 0, 0);
        const QString value = a.section('=', 1);
        const QString before = fileValue(file, key);
        if (before == value && QFileInfo::exists(file) && QSettings(file, QSettings::IniFormat).contains(key))
            continue;
        settings.setValue(key, value);
        if (fileValue(file, key) != value) {
            out(stderr, "kwr-settings: could not write " + key + " into " + file);
            return 1;
        }
        const bool secret = key.endsWith("password");
        out(stderr, file + ": " + key + " = " + (secret ? QStringLiteral("***") : value)
                        + (before.isEmpty() || secret ? QString() : " (was " + before + ")"));
    }
    return 0;
}
