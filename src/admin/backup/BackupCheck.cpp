#include "BackupCheck.h"

#include "BackupRestore.h"
#include "data/Settings.h"

#include <QDir>
#include <QLocale>

namespace kwr::admin {

QString BackupCheck::folder()
{
    const QString set = Settings::instance().value("backup/check_folder").trimmed();
    return set.isEmpty() ? BackupRestore::backupFolder() : set;
}

QString BackupCheck::dayPattern(const QDate& day)
{
    return "*" + day.toString("yyyyMMdd") + "*.backup";
}

bool BackupCheck::matchesDay(const QString& fileName, const QDate& day)
{
    static const QString ext = QStringLiteral(".backup");
    if (!day.isValid() || !fileName.endsWith(ext, Qt::CaseInsensitive))
        return false;
    return fileName.left(fileName.size() - ext.size()).contains(day.toString("yyyyMMdd"));
}

QStringList BackupCheck::filesOfDay(const QString& folder, const QDate& day)
{
    QStringList names;
    const QDir dir(folder);
    for (const QString& n : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (matchesDay(n, day))
            names << n;
    return names;
}

QString BackupCheck::resultText(bool found, const QDate& day)
{
    const QString d = QLocale::system().toString(day, "dd MMMM yyyy");
    return found ? "Fisierele de Backup facute in data de " + d
                 : "Nu exista fisiere de Backup facute in data de " + d;
}

}  // namespace kwr::admin
