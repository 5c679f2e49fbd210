#pragma once

#include "data/Dataset.h"

#include <QDate>
#include <QDateTime>
#include <QObject>

namespace kwr {

// One row of the database-action log.
struct ActiuneBD {
    QString actiune;
    QString emitent;
    QString euPunctLucru;
    QString obs;
    QDate dataDoc;          // invalid or the zero date: not set
    QString tipDoc;
    QString nrDoc;
    QDateTime dataActiune;  // invalid: the server's default
};

// The procedure library: general routines and the operations of the
// integrations, created on demand through frmProc() and never shown.
class TfrmProc : public QObject {
    Q_OBJECT
public:
    explicit TfrmProc(QObject* parent = nullptr);

    // Appends one row to actiuni_baza_date on pgConn. Empty obs, tip_doc and
    // nr_doc and the zero date are left NULL; actiune, emitent and
    // eu_punct_lucru are always set.
    void InsertActiuneBD(const QString& actiune, const QString& emitent, const QString& eu_punct_lucru,
                         const QString& obs, const QDate& data_doc, const QString& tip_doc,
                         const QString& nr_doc);

    // The same on a given connection (inside the caller's transaction), with
    // an optional explicit time.
    static void insertActiuneBD(Connection& connection, const ActiuneBD& row);

    // Writes every field and row of the dataset to an xlsx workbook (typed
    // cells); the name takes the extension "xlsx". Returns the name written.
    QString dsouToExcel(Dataset* dsou, const QString& fileName);

    static bool isZeroDate(const QDate& d);

    // pSir as one CSV field: enclosed in double quotes, inner quotes doubled.
    static QString fncKWRsirCSV(const QString& pSir);
    // The ASCII digits of unSir, in order.
    static QString ExtrageNumarDinSir(const QString& unSir);
    // The user's temporary folder, ending with a separator.
    static QString fncGetTempDirectory();

    Dataset* dsActiuniBazaDate;
};

// The shared instance, created on first use.
TfrmProc* frmProc();

// A new record in the dataset with the current record's values (fields in
// readOnlyFields are left as the new-record handler set them) and "scv" set
// to the record count plus one when the dataset has such a field. The new
// record stays in insert state for the caller to post.
void DuplicateCurrentRecord(Dataset* q, const QStringList& readOnlyFields = {});

// The temporary folder as both procedure forms give it.
QString tempDirectoryWithSeparator();

}  // namespace kwr
