#include "TSql2Xml.h"

#include "data/Connection.h"
#include "data/Error.h"
#include "data/xml/RowsetWriter.h"

#include <QFileInfo>
#include <QSaveFile>

namespace kwr {

void TSql2Xml::setSFile(const QString& n)
{
    const QString path = n + ".xml";
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        throw Error(QStringLiteral("Fisierul %1 nu exista.").arg(path));
    if (!fi.isWritable())
        throw Error(QStringLiteral("Fisierul %1 nu poate fi scris.").arg(path));
    FFileSave = path;
}

void TSql2Xml::ExportSql2Xml()
{
    if (!FConnection)
        throw Error(QStringLiteral("TSql2Xml nu are conexiune."));
    if (FFileSave.isEmpty())
        throw Error(QStringLiteral("TSql2Xml nu are fisier tinta."));
    // written beside the target and put in its place at the end: a failing
    // statement leaves the old file as it was
    QSaveFile out(FFileSave);
    if (!out.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(FFileSave, out.errorString()));
    writeQueryAsRowset(*FConnection, FSql, &out);
    if (!out.commit())
        throw Error(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(FFileSave, out.errorString()));
}

TSql2Xml& sql2Xml()
{
    static TSql2Xml instance;
    return instance;
}

}  // namespace kwr
