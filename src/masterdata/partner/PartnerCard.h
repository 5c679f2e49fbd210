#pragma once

#include "PartnerList.h"
#include "core/window/Pickable.h"
#include "data/Dataset.h"

#include <QObject>
#include <QSqlRecord>
#include <memory>

namespace kwr::masterdata {

// The partner card's data, without the window: one row of partener, its
// new-row values, the fiscal-code check, the steps after a save and the
// values the card's pickers copy.
class PartnerCard : public QObject {
    Q_OBJECT
public:
    explicit PartnerCard(Connection* connection, QObject* parent = nullptr);
    ~PartnerCard() override;

    // "select * from partener where partener= :ppartener"
    Dataset* dsPartener;
    // "SELECT * FROM o_partener_aplic_tva_la_incas_mf_kwr(:pcodcci)"
    SqlCommand PgStoredProcPartenerAplicTvaLaIncasMfKwr;

    static const QString kGuardText;     // "Apasati Commit sau RollBack.."
    static const QString kReadOnlyText;  // the refusal of an edit on a card opened for reading
    static const QString kNoTurnoverText;  // "Atentie, eu_cifra_afaceri necompletata!"

    // Opens the card's row of a partner (none: an empty card), editable or
    // for reading only. A row still being edited or added is never dropped:
    // it is refused with the guard text.
    void open(const QVariant& partener, bool editable);
    // Throws kReadOnlyText (or that no partner is open) unless the row may change.
    void ensureEditable() const;

    // Which check a fiscal code gets: a code starting with "RO" is a company
    // code; a foreign country's code is not checked; otherwise the
    // legal-person flag chooses the company or the personal code.
    enum class FiscalRule { Company, Person, None };
    static FiscalRule fiscalRule(const QString& code, const QVariant& tara, bool legalPerson);
    // Runs the check on the current row (an empty text for a NULL code) and
    // tells fiscalCodeChecked; a card without a row is not checked.
    enum class FiscalCheck { NotChecked, Valid, Invalid };
    FiscalCheck checkFiscalCode();
    // The last check's answer: the CUI edit shows red.
    bool cuiInvalid() const { return last_ == FiscalCheck::Invalid; }

    // The steps after a save: a supplier with a valid code has the server
    // record whether it applies VAT on collection, unless the own company
    // does; an empty own turnover history is reported instead. The
    // procedure's error is shown; the saved row stays.
    void afterSave();

    // A "..." button: the window it shows, the card's fields it fills from
    // the chosen row's fields, and whether the list is restricted to
    // commission agents for that pick.
    struct Picker {
        QString caption;  // the caption it sits next to
        QString window;
        QList<std::pair<QString, QString>> copy;
        bool agentsOnly = false;
    };
    static const QList<Picker>& pickers();
    static const Picker* picker(const QString& caption);
    static PickRequest requestFor(const Picker& picker);
    // Copies a pick into the row: the row goes into edit (a new row stays new).
    void applyPick(const Picker& picker, const QSqlRecord& chosen);

signals:
    void fiscalCodeChecked(bool invalid);

private:
    Connection* conn_;
    std::unique_ptr<PartnerList> checks_;  // the list's validity queries
    FiscalCheck last_ = FiscalCheck::NotChecked;
    bool saved_ = false;
};

}  // namespace kwr::masterdata
