#pragma once

#include "MultiSelect.h"

#include <QDate>
#include <QVariantMap>
#include <array>
#include <memory>

namespace kwr::masterdata {

// What a report hands every filter builder: its statement in three parts,
// its dataset (on conKWR), its periods and its report code.
struct ReportArgs {
    QString vview;   // alias or name of the report's source; "" for bare column names
    QString vsql;    // the statement up to its WHERE clause
    QString vwhere;  // the report's own WHERE clause, or ""
    QString vorder;  // the rest (ordering)
    Dataset* vds = nullptr;
    QDate vdata_incep, vdata_sf, vdata_incep_f, vdata_sf_f, vdata_incep_bal, vdata_sf_bal;
    QString reportCode;  // the report chosen in the suite's report window
};

// The report-filter builders: show the multi-select lists the report asks
// for, turn the ticks into a condition of its statement, write the report
// periods and open its dataset. Each returns true when the dataset was
// opened, false when a list was cancelled (the dataset stays closed).
//
// The chosen keys reach the statement as bound parameters, an empty choice
// matches nothing, and every scratch table a builder made is dropped before
// it returns. The periods are written and the dataset opened in one
// transaction, so two consoles' periods never mix.
class ReportFilters {
public:
    // pg: the lists of partners and groups (plain tables the report reads);
    // odbc: the report's connection, which holds the other lists.
    ReportFilters(Connection* pg, Connection* odbc);
    ~ReportFilters();

    MultiSelectList& picker(PickerKind kind);

    bool CreateSql(const QString& partenerfiltru, bool chp, bool chgrp, ReportArgs& a);
    bool CreateSql1(const QString& partenerfiltru, bool chp, bool chgrp, bool chloc, ReportArgs& a);
    bool CreateSqlArticol(const QString& articolfiltru, bool cha, bool chgra, ReportArgs& a);
    bool CreateSqlPartenerArticol(const QString& articolfiltru, bool cha, bool chp, ReportArgs& a);
    bool CreateSqlComisionar(const QString& comisionarfiltru, bool chc, ReportArgs& a);

    // Writes the six periods into the one row of data_list on c. Throws
    // when the table has no row.
    static void scrie_data_list(Connection& c, const QDate& vdata_incep, const QDate& vdata_sf,
                                const QDate& vdata_incep_f, const QDate& vdata_sf_f, const QDate& vdata_incep_bal,
                                const QDate& vdata_sf_bal);

    // The report codes whose partner groups are the new partners of the
    // partner conversion table.
    static bool convertsPartners(const QString& reportCode);

private:
    class Scope;
    // Writes the periods and opens the dataset with this WHERE clause.
    void open(ReportArgs& a, const QString& where, const QVariantMap& params);
    // The report's WHERE clause with the condition added.
    static QString addCondition(const ReportArgs& a, const QString& condition);
    static QString prefix(const ReportArgs& a);

    Connection* pg_;
    Connection* odbc_;
    std::array<std::unique_ptr<MultiSelectList>, 6> pickers_;
};

// The data module's builders (on its pgConn and conKWR).
ReportFilters& reportFilters();

}  // namespace kwr::masterdata
