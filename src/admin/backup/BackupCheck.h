#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace kwr::admin {

// What the backup check lists: the backup folder (a setting, by default the
// console's own backup folder) and its files of one day.
class BackupCheck {
public:
    // backup/check_folder, else the folder "backup" under the data folder.
    static QString folder();

    // The day pattern "*yyyyMMdd*.backup": the day's digits anywhere before
    // the extension, which is compared without regard to case.
    static QString dayPattern(const QDate& day);
    static bool matchesDay(const QString& fileName, const QDate& day);

    // Names of the files of that day in the folder, sorted.
    static QStringList filesOfDay(const QString& folder, const QDate& day);

    // "Fisierele de Backup facute in data de ..." or "Nu exista ...".
    static QString resultText(bool found, const QDate& day);
};

}  // namespace kwr::admin
