#include "Odbc.h"

#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>

#include <unistd.h>

namespace kwr {

QString odbcDriverPath()
{
    QString p = Settings::instance().value("odbc/driver");
    if (!p.isEmpty())
        return p;
    for (const char* c : {"/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so",
                          "/usr/lib/aarch64-linux-gnu/odbc/psqlodbcw.so",
                          "/usr/lib/odbc/psqlodbcw.so", "/usr/lib64/psqlodbcw.so",
                          "/usr/local/lib/psqlodbcw.so"})
        if (QFileInfo::exists(QString::fromLatin1(c)))
            return QString::fromLatin1(c);
    return QStringLiteral("psqlodbcw.so");
}

void ensureOdbcConfig()
{
    static QMutex mutex;
    static bool done = false;
    QMutexLocker lock(&mutex);
    if (done)
        return;
    const QString dir = QDir::tempPath() + "/kwr-odbc-" + QString::number(getuid());
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray ini = "[PostgreSQL Unicode]\n"
                           "Description=PostgreSQL ODBC driver (Unicode version)\n"
                           "Driver=" + QFile::encodeName(odbcDriverPath()) + "\n"
                           "Debug=0\n"
                           "CommLog=0\n";
    QFile current(dir + "/odbcinst.ini");
    if (!current.open(QIODevice::ReadOnly) || current.readAll() != ini) {
        current.close();
        QSaveFile f(dir + "/odbcinst.ini");
        if (f.open(QIODevice::WriteOnly)) {
            f.write(ini);
            f.commit();
        }
    }
    QFile odbcIni(dir + "/odbc.ini");
    if (!odbcIni.exists() && odbcIni.open(QIODevice::WriteOnly))
        odbcIni.close();
    qputenv("ODBCSYSINI", QFile::encodeName(dir));
    qputenv("ODBCINI", QFile::encodeName(dir + "/odbc.ini"));
    done = true;
}

QString odbcValue(const QString& value)
{
    if (!value.contains(';') && !value.contains('{') && !value.contains('}')
        && value.trimmed() == value)
        return value;
    QString v = value;
    v.replace('}', "}}");
    return '{' + v + '}';
}

}  // namespace kwr
