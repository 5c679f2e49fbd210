#pragma once

#include "support/ConsoleSuite.h"

#include "integrations/TfrmProcedures.h"

#include <QTemporaryDir>

namespace kwr::test {

// A courier suite: a private temporary folder for the files, the procedure
// library on the suite's console, and helpers for account rows and for the
// waybill rows a test reads back.
template <class Suite>
class CourierSuite : public ConsoleSuite<Suite> {
protected:
    using ConsoleSuite<Suite>::check;

    void SetUp() override
    {
        ConsoleSuite<Suite>::SetUp();
        ASSERT_TRUE(tmp.isValid());
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        check->exec("delete from doc_poz where awb is not null");
        check->exec("delete from awb");
        proc = std::make_unique<integrations::TfrmProc>();
    }
    void TearDown() override
    {
        qunsetenv("TMPDIR");
        qunsetenv("KWR_COURIERS_TIMEOUT_MS");
        ConsoleSuite<Suite>::TearDown();
    }

    // where the courier files go: the user's private folder in the temporary one
    QString privateFile(const QString& name) const
    {
        return integrations::TfrmProcedures::reportFolder() + QLatin1Char('/') + name;
    }

    void account(const QString& firma, const QString& clientDen, const QString& clientId, const QString& user,
                 const QString& pass, const QString& host, const QString& scheme = QStringLiteral("https"))
    {
        check->exec("delete from firma_servicii_web where firma = :f and client_den = :c",
                    {{"f", firma}, {"c", clientDen}});
        check->exec("insert into firma_servicii_web(firma, client_den, client_id, user_name, user_pass, adresa_ip, "
                    "protocol_transmisie) values(:f, :c, :id, :u, :p, :h, :s)",
                    {{"f", firma}, {"c", clientDen}, {"id", clientId}, {"u", user}, {"p", pass}, {"h", host},
                     {"s", scheme}});
    }

    // A document line carrying a waybill.
    void docLine(const QString& nrDoc, int scv, const QString& firma, const QString& awb)
    {
        check->exec("insert into doc_poz(data_doc, tip_doc, nr_doc, scv, awb, firma_curier) "
                    "values(date '2026-03-02', 'AVZ', :nr, :scv, :awb, :f)",
                    {{"nr", nrDoc}, {"scv", scv}, {"awb", awb}, {"f", firma}});
    }

    // "awb|firma|tip_flux|tip_awb" of every awb row, "awb|nr_colet" of every
    // parcel, "nr_doc/scv|firma|awb" of every line carrying a waybill.
    QStringList awbRows()
    {
        return column("select awb || '|' || firma_curier || '|' || coalesce(tip_flux_awb, '') || '|' || "
                      "coalesce(tip_awb, '<null>') from awb order by 1");
    }
    QStringList parcelRows() { return column("select awb || '|' || nr_colet from awb_colete order by 1"); }
    QStringList linesWithAwb()
    {
        return column("select nr_doc || '/' || scv || '|' || firma_curier || '|' || awb from doc_poz "
                      "where awb is not null order by 1");
    }
    QStringList column(const char* sql)
    {
        QStringList out;
        auto q = check->exec(QString::fromLatin1(sql));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    QTemporaryDir tmp;
    std::unique_ptr<integrations::TfrmProc> proc;
};

}  // namespace kwr::test
