#pragma once

#include "data/Dataset.h"

#include <QObject>

namespace kwr {

// The second procedure library: back-office, report and vendor-report
// operations and a few general routines; created on demand, never shown.
class TfrmProcedures : public QObject {
    Q_OBJECT
public:
    explicit TfrmProcedures(QObject* parent = nullptr);

    // For a close handler: false (after telling the user to save or cancel)
    // while dsD holds an unsaved edit or new row; the window then stays open.
    bool VerificareDs(Dataset* dsD);

    static QString fncGetTempDirectory();

    // Loads the lines of a text file after its header, one row each (the
    // whole line, tabs included), into the table pNumeTabelaTmp (rand text),
    // which is created anew on pgConn and kept. With pDaNuDialog the user
    // picks the file first (cancel: false). False with a message when the
    // file holds no line after the header.
    bool fncPreluareFisierTabDelimited(QString pNumeFisier, bool pDaNuDialog, const QString& pNumeTabelaTmp);

    // The same on a given connection.
    static bool preluareFisierTabDelimited(Connection& connection, const QString& fileName,
                                           const QString& tableName);

    // The quoted name of a work table to (re)create: the name folded as the
    // server folds a bare name, refused when it is empty, names a system
    // schema or names something that is not an ordinary table.
    static QString checkedWorkTableName(Connection& connection, const QString& name);
};

TfrmProcedures* frmProcedures();

}  // namespace kwr
