#pragma once

#include <QString>

namespace kwr {

class Connection;

// Saves the result of a statement as a rowset XML file.
class TSql2Xml {
public:
    kwr::Connection* connection() const { return FConnection; }
    void setConnection(kwr::Connection* c) { FConnection = c; }
    QString sSql() const { return FSql; }
    void setSSql(const QString& sql) { FSql = sql; }
    // The target is the existing file N + ".xml"; raises when it is missing.
    void setSFile(const QString& n);

    // Runs sSql on Connection and writes its rows over the target file. The
    // file is replaced as a whole (nothing of an older, longer content is
    // left behind) and is closed when the method returns.
    void ExportSql2Xml();

private:
    kwr::Connection* FConnection = nullptr;
    QString FSql;
    QString FFileSave;
};

// The shared instance.
TSql2Xml& sql2Xml();

}  // namespace kwr
