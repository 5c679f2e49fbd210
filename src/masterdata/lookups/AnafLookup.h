#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

namespace kwr::masterdata {

// Asks the tax authority's VAT-payer service (anaf/vat_url) about one fiscal
// code at today's date. Both outputs are emptied first. A code with more than
// ten or fewer than two digits, or only zeros, sets errMsg and sends nothing;
// otherwise raspuns holds the service's JSON. A reply that is not JSON or
// has an error status raises ERemotableException "EROARE - Raspuns ANAF = ...";
// transport failures raise HttpError.
void proc_VerifANAF(QString& errMsg, QString& raspuns, const QString& cui);

// The request body for the digits of one code (leading zeros dropped).
QByteArray anafRequestBody(const QString& digits, const QDate& day);

// A typed code as it is sent: its digits, leading zeros dropped.
QString anafCode(const QString& cui);

// Refuses an answer that is not of the service's shape (an object whose
// "found" lists companies, each with its groups as objects of plain values,
// its "date_generale" with a code and a name) or that speaks of another
// code than `cui`'s.
void checkAnafReply(const QString& answer, const QString& cui);

// What the database made of an answer: the rows of temp_anaf_cui, and of
// the only row its partner and whether it was inserted.
struct AnafHandOver {
    int rows = 0;
    int nrIns = 0;
    int nrUpd = 0;
    QString denumireFaraDiacritice;
};

// Checks the answer about `cui` (checkAnafReply), hands it to
// o_anaf_json_orm (partners inserted or updated) and reads temp_anaf_cui,
// in one transaction of pgConn under an advisory lock named after the
// table; another console's hand-over is waited for at most
// lookups/lock_wait_s, then the table is reported in use.
AnafHandOver handOverAnafReply(const QString& answer, const QString& cui);

}  // namespace kwr::masterdata
