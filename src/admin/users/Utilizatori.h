#pragma once

#include "masterdata/MasterDefinition.h"
#include "masterdata/ShownMasterRow.h"
#include "data/Dataset.h"

#include <QObject>
#include <QSqlRecord>
#include <memory>

namespace kwr::admin {

// The users and, for the user selected, the applications, forbidden bank
// accounts, password history and failed log-ins. Every change of a user is
// written to the administrative log in the same transaction as the change.
class Utilizatori : public QObject {
    Q_OBJECT
public:
    explicit Utilizatori(QObject* parent = nullptr);
    ~Utilizatori() override;

    Dataset* dsemitent;
    Dataset* dsDrept_Op;
    Dataset* dsemitent_eu_banca_interzis;
    Dataset* dsVantorSchimbareParola;
    Dataset* dsVantorEsuat;
    Dataset* dsMagazie;
    Dataset* dsFunctie;
    Dataset* dsAplicatie;
    std::unique_ptr<Connection> pgConSpecial;
    // The user the details belong to: the selected one while the users grid
    // (set by the window) shows it.
    masterdata::ShownMasterRow* shownUser;

    // The old values kept for the audit rows.
    QString vEmitentOld;
    QVariant vPasswordOld;
    bool vDiscontinuedOld = false;

    // Reads the users and the lists their editors pick from, and the details.
    void open();
    void close();
    // The details follow the user selected and shown; none shown, none read.
    void openDetails();
    // The security switch of the configuration ("Vantor Gate").
    bool vantorOn();
    // With the switch on, opens the password history and failed log-ins;
    // says whether it is on.
    bool openSecurity();
    // A row of the users or of their details is being edited or added.
    bool hasPendingEdits() const;

    // The cells whose button picks a row in another window (by its registry
    // key) and copies fields of it into the user row or the forbidden-account
    // row; none for other columns.
    const masterdata::Lookup* pickerFor(const Dataset* target, const QString& column) const;
    // Before a picker opens: the row it will fill can take a pick (a
    // forbidden account needs a stored user). Throws Error otherwise.
    void checkPickTarget(const Dataset* target);
    // Copies the chosen row's fields into the target's current row (a new
    // row when it has none) and leaves it in edit for the user to save.
    void applyPick(Dataset* target, const masterdata::Lookup& cell, const QSqlRecord& chosen);

    // Grants every application not granted yet to the user selected.
    void grantAllApplications();
    // The stored code of the user the rights are copied onto; throws Error
    // while there is none (no user shown, a new one, its code being changed).
    QString copyTarget() const;
    // Copies the rights of `source` onto the user selected, with write access.
    void copyRightsFrom(const QString& source);

    // A column's caption in the users grid.
    static QString caption(const QString& field);

    void dsemitentNewRecord(Dataset& ds);
    void dsemitentBeforeEdit(Dataset& ds);
    void dsemitentBeforeDelete(Dataset& ds);
    void dsemitentAfterPost(Dataset& ds);
    void dsemitentAfterDelete(Dataset& ds);

private:
    // The user row is in edit with another code typed than the stored one.
    bool codeChanging() const;
    // The stored code of the user shown, the one rows are written for;
    // throws noUser while none is shown, and `refused` prefixed with what
    // to save first while the user is new or its code is being changed.
    QString storedUser(const QString& noUser, const QString& refused) const;
};

}  // namespace kwr::admin
