#pragma once

#include "data/Dataset.h"

#include <QObject>
#include <QSqlRecord>
#include <QStringList>
#include <optional>

namespace kwr::masterdata {

// The partner list's data, without the window: the server search, the
// in-place edits written by the partner's name, the row a pick returns and
// the fiscal-code checks the card runs.
class PartnerList : public QObject {
    Q_OBJECT
public:
    explicit PartnerList(Connection* connection, QObject* parent = nullptr);

    Dataset* dsPartener;
    Dataset* dsIs_valid_cui;
    Dataset* dsIs_valid_cnp;

    // The columns a search may run on.
    static const QStringList& searchFields();
    // The search pattern of a position: 0 starts with, 1 contains, 2 ends
    // with the text; any other position gives the empty pattern. The text's
    // own "%" and "_" stay wildcards.
    static QString pattern(int position, const QString& text);

    // Reads the partners whose field matches the position's pattern, active
    // ones or discontinued ones. The search stays the list's statement, so
    // query() repeats it. A field not in searchFields() is refused.
    void search(const QString& field, int position, bool discontinued, const QString& text);
    // Reads the list again: the last search, or every partner before any.
    void query();

    // Posts the row being edited in the list; a refusal throws.
    void postPending();
    // The current partner's whole stored row, read again by its name;
    // nothing without a current row.
    std::optional<QSqlRecord> chosen();
    // A partner's whole stored row; nothing when there is none by that name.
    std::optional<QSqlRecord> partnerRecord(const QString& partener);

    // Whether a text is a valid company fiscal code ("RO" prefix allowed),
    // or a valid personal numeric code.
    bool isValidCui(const QString& code);
    bool isValidCnp(const QString& code);

private:
    Connection* conn_;
};

}  // namespace kwr::masterdata
