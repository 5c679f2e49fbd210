#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "core/menu/WindowRegistry.h"
#include "core/report/GridReport.h"
#include "masterdata/MasterDataWindows.h"
#include "masterdata/MasterWindow.h"
#include "masterdata/partner/TfrmPartener.h"
#include "masterdata/partner/details/PartnerDetails.h"
#include "masterdata/partner/details/PartnerFlagTools.h"
#include "masterdata/partner/details/PartnerPanels.h"
#include "masterdata/partner/details/PartnerStatements.h"
#include "data/Settings.h"
#include "platform/grid/ClientGridModel.h"
#include "platform/grid/KwrGrid.h"
#include "support/ConsoleSuite.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QSqlField>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kwr;
using namespace kwr::masterdata;

namespace {

const QString kAlfa = QStringLiteral("Alfa Distribuție SRL");
const QString kBeta = QStringLiteral("Beta Construct SA");

class PartnerDetailTest : public test::ConsoleSuite<PartnerDetailTest> {
public:
    static constexpr const char* kTag = "pdetail";

protected:
    static void SetUpTestSuite()
    {
        ConsoleSuite::SetUpTestSuite();
        registerWindows();
    }
    static void TearDownTestSuite()
    {
        WindowRegistry::instance().clearInstances();
        ConsoleSuite::TearDownTestSuite();
    }

    // A detail window opened modeless on a partner's rows (as the card's
    // modeless buttons do), for the test to drive.
    static MasterWindow* openFor(const QString& className, const QVariant& partener)
    {
        const Definition* d = definition(className);
        EXPECT_NE(d, nullptr);
        const QString param = className == "TfrmPartener_Banca" ? "pPartener" : "partener";
        return qobject_cast<MasterWindow*>(
            WindowRegistry::instance().show(className, PickRequest{.params = {{param, partener}}}));
    }

    int count(const QString& sql, const QVariantMap& params = {}) const
    {
        return check->scalar(sql, params).toInt();
    }
};

const QStringList kDetailWindows{"TfrmPartener_Punct_Lucru_Partener", "TfrmPartener_Banca", "TfrmPartenerContact",
                                 "TfrmPartener_delegat_Partener",     "TfrmPartenerConta",  "TfrmClienti_Nesolvabili",
                                 "TfrmPartener_Eu_Banca",             "TfrmPartenerFtpUser", "TfrmPartenerCifraAfaceri"};

}  // namespace

// Each window shows the partner's rows only and gives a new row that
// partner; with no partner a new row is refused with a message and nothing
// reaches the database.
TEST_F(PartnerDetailTest, NewRowsBelongToThePartnerShownAndNeedOne)
{
    for (const QString& name : kDetailWindows) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(isPartnerDetail(name));
        MasterWindow* w = openFor(name, kAlfa);
        ASSERT_NE(w, nullptr);
        Dataset* ds = w->dataset();
        for (int r = 0; r < ds->recordCount(); ++r)
            EXPECT_EQ(ds->value(r, ds->fieldIndex("partener")).toString(), kAlfa);
        ds->append();
        EXPECT_EQ(ds->text("partener"), kAlfa);
        ds->cancel();
        w->close();

        const QString table = w->definition().table;
        const int before = count("select count(*) from " + table);
        w = openFor(name, QVariant());
        EXPECT_TRUE(w->dataset()->isEmpty());
        try {
            w->dataset()->append();
            ADD_FAILURE() << "a row without a partner was started";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), kNoPartnerChosen);
        }
        EXPECT_FALSE(w->dataset()->isEditing());
        // the navigator's insert says so too
        sink.texts.clear();
        w->cxGrid1->navigate(KwrGrid::NavButton::Insert);
        EXPECT_EQ(sink.texts, QStringList{kNoPartnerChosen});
        EXPECT_FALSE(w->dataset()->isEditing());
        EXPECT_TRUE(w->close());
        EXPECT_EQ(count("select count(*) from " + table), before);
    }
}

// The defaults of a new row: a contact numbered after the rows loaded (even
// where that number is taken) and dated today; a bank account neither
// default nor inactive; an insolvency note stamped with its author.
TEST_F(PartnerDetailTest, NewRowDefaults)
{
    check->exec("insert into partener_contact (partener, persoana_contact, scv) values (:p, 'Ion Trei', 4)",
                {{"p", kAlfa}});
    MasterWindow* contacts = openFor("TfrmPartenerContact", kAlfa);
    Dataset* ds = contacts->dataset();
    ASSERT_EQ(ds->recordCount(), 3);
    ds->append();
    EXPECT_EQ(ds->value("scv").toInt(), 4);
    EXPECT_EQ(ds->value("data_ins").toDate(), QDate::currentDate());
    ds->setValue("persoana_contact", "Maria Patru");
    ds->post();
    EXPECT_EQ(count("select count(*) from partener_contact where partener = :p and scv = 4", {{"p", kAlfa}}), 2);
    contacts->close();

    MasterWindow* banks = openFor("TfrmPartener_Banca", kBeta);
    banks->dataset()->append();
    EXPECT_EQ(banks->dataset()->value("discontinued"), QVariant(false));
    EXPECT_EQ(banks->dataset()->value("da_nu_implicit"), QVariant(false));
    banks->dataset()->cancel();
    banks->close();

    MasterWindow* notes = openFor("TfrmClienti_Nesolvabili", kBeta);
    notes->dataset()->append();
    notes->dataset()->setValue("obs", "Plati intarziate");
    notes->dataset()->post();
    EXPECT_EQ(notes->dataset()->text("emitent"), vEmitent);
    EXPECT_EQ(notes->dataset()->value("data_ins").toDate(), QDate::currentDate());
    notes->close();
}

// A wrong IBAN is a warning shown once; the text stays and the row is saved.
TEST_F(PartnerDetailTest, AWrongIbanWarnsOnceAndIsKept)
{
    MasterWindow* w = openFor("TfrmPartener_Banca", kBeta);
    Dataset* ds = w->dataset();
    ds->append();
    ds->setValue("banca", "BRD Ploiești");
    sink.texts.clear();
    ds->setValue("cont_banca", "RO00GRESIT0000");
    EXPECT_EQ(sink.texts, QStringList{"IBAN-ul introdus este incorect!"});
    EXPECT_EQ(ds->text("cont_banca"), "RO00GRESIT0000");
    ds->post();
    EXPECT_EQ(count("select count(*) from partener_banca where cont_banca = 'RO00GRESIT0000'"), 1);
    sink.texts.clear();
    ds->edit();
    ds->setValue("cont_banca", "RO49AAAA1B31007593840000");
    EXPECT_TRUE(sink.texts.isEmpty());
    ds->cancel();
    w->close();
}

// Turnover rows: a save and a delete each write one action-log row in the
// change's own transaction (the note's date dd.MM.yyyy); when the log row
// cannot be written the change does not happen either.
TEST_F(PartnerDetailTest, TurnoverChangesAndTheirLogRowsGoTogether)
{
    auto logRows = [this] {
        return count("select count(*) from actiuni_baza_date where actiune like '%partener_cifra_afaceri'");
    };
    const int start = logRows();
    MasterWindow* w = openFor("TfrmPartenerCifraAfaceri", kBeta);
    Dataset* ds = w->dataset();
    ds->append();
    ds->setValue("data_schimbare_plafon", QDate(2025, 3, 7));
    ds->setValue("da_nu_tva_la_incasare", true);
    ds->setValue("cifra_afaceri", qlonglong(4500000));
    ds->post();
    EXPECT_EQ(logRows(), start + 1);
    EXPECT_EQ(check->scalar("select obs from actiuni_baza_date where actiune = "
                            "'adaugare/modificare in partener_cifra_afaceri' order by data_actiune desc limit 1")
                  .toString(),
              "Beta Construct SA 07.03.2025 True 4500000");
    ds->remove();
    EXPECT_EQ(logRows(), start + 2);
    EXPECT_EQ(count("select count(*) from partener_cifra_afaceri where partener = :p", {{"p", kBeta}}), 0);

    // the log refuses: neither the new row nor a delete happens
    check->exec("alter table actiuni_baza_date add constraint no_turnover_log "
                "check (actiune not like '%partener_cifra_afaceri') not valid");
    ds->append();
    ds->setValue("data_schimbare_plafon", QDate(2025, 4, 1));
    EXPECT_THROW(ds->post(), Error);
    EXPECT_EQ(count("select count(*) from partener_cifra_afaceri where partener = :p", {{"p", kBeta}}), 0);
    ds->cancel();
    check->exec("alter table actiuni_baza_date drop constraint no_turnover_log");
    w->close();
}

// Closing a window whose row is still being typed stores it; a row the
// server refuses keeps the window open.
TEST_F(PartnerDetailTest, ClosingStoresThePendingRowOrStaysOpen)
{
    MasterWindow* w = openFor("TfrmPartenerFtpUser", kBeta);
    w->dataset()->append();
    w->dataset()->setValue("user_name", "beta_edi");
    w->dataset()->setValue("user_pass", "s3cret");
    EXPECT_TRUE(w->close());
    EXPECT_EQ(count("select count(*) from partener_ftp_user where partener = :p", {{"p", kBeta}}), 1);

    w = openFor("TfrmPartenerFtpUser", kBeta);
    w->dataset()->append();
    w->dataset()->setValue("user_name", "beta_edi");  // taken
    sink.texts.clear();
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(sink.texts.size(), 1);
    w->dataset()->cancel();
    EXPECT_TRUE(w->close());
}

// Passwords are masked in the grids and left out of their exports.
TEST_F(PartnerDetailTest, PasswordsAreMaskedAndNotExported)
{
    for (const auto& [name, field] : {std::pair{"TfrmPartener_delegat_Partener", "parola"},
                                      std::pair{"TfrmPartenerFtpUser", "user_pass"}}) {
        MasterWindow* w = openFor(name, kAlfa);
        EXPECT_TRUE(w->cxGrid1->column(field).isMasked()) << name;
        QStringList exported;
        for (const ExportColumn& c : w->cxGrid1->exportColumns())
            exported << c.name;
        EXPECT_FALSE(exported.contains(field)) << name;
        w->close();
    }
}

// The account pickers ask for the row's currency under the pair's prefix
// and fill both accounts of the pair from one choice; the work point's
// agent picker lists commission agents for that pick only.
TEST_F(PartnerDetailTest, PickersTakeTheRowsValuesForOnePick)
{
    MasterWindow* w = openFor("TfrmPartenerConta", kAlfa);
    Dataset* ds = w->dataset();
    ASSERT_TRUE(ds->locate("moneda", "Lei"));
    for (const auto& [column, prefix] : {std::pair{"conta_client", "411%"}, std::pair{"conts_furn", "40%"},
                                         std::pair{"conta_avzf", "40%"}}) {
        const Lookup* l = w->data()->lookupFor(column);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->picker, "TfrmConta_part");
        const PickRequest r = w->data()->requestFor(*l);
        EXPECT_EQ(r.params.value("conts").toString(), prefix);
        EXPECT_EQ(r.params.value("moneda").toString(), "Lei");
    }
    QSqlRecord chosen;
    chosen.append(QSqlField("conts", QMetaType(QMetaType::QString)));
    chosen.append(QSqlField("conta", QMetaType(QMetaType::QString)));
    chosen.setValue("conts", "4111");
    chosen.setValue("conta", "4111.99");
    w->data()->applyPick(*w->data()->lookupFor("conta_client"), chosen);
    EXPECT_EQ(ds->text("conts_client"), "4111");
    EXPECT_EQ(ds->text("conta_client"), "4111.99");
    ds->cancel();
    w->close();

    w = openFor("TfrmPartener_Punct_Lucru_Partener", kAlfa);
    const Lookup* agent = w->data()->lookupFor("comisionar");
    ASSERT_NE(agent, nullptr);
    const PickRequest r = w->data()->requestFor(*agent);
    ASSERT_EQ(r.restrictions.size(), 1);
    EXPECT_EQ(r.restrictions[0].field, "este_comisionar");
    EXPECT_EQ(r.restrictions[0].value, QVariant(true));
    EXPECT_TRUE(w->data()->requestFor(*w->data()->lookupFor("magazie_pl")).restrictions.isEmpty());
    w->close();
}

// The three panels edit the card's row: a change puts it into edit, and
// closing a panel neither posts nor cancels it. A read-only card refuses.
TEST_F(PartnerDetailTest, PanelsEditTheCardsRowWithoutSavingIt)
{
    Dataset card(dmKWR->pgConn, "select * from partener where partener = :p");
    card.setUpdateTable("partener");
    card.setParam("p", kBeta);
    card.open();
    TfrmPartener_LimitaCreditare limits(card);
    Tfrmpartener_AlteInformatii other(card);
    TfrmPartenerRaportare reporting(card);
    limits.show();
    other.show();
    reporting.show();
    limits.store("limita_creditare_la_client", "1500");
    limits.store("nr_zile_intirz_admise", "20");
    other.store("data_nastere_autor", "05.06.1970");
    reporting.store("partener_corect", kAlfa);
    EXPECT_EQ(card.state(), Dataset::State::Edit);
    EXPECT_EQ(card.value("limita_creditare_la_client").toDouble(), 1500.0);
    EXPECT_EQ(card.value("data_nastere_autor").toDate(), QDate(1970, 6, 5));
    // the other panel over the same field shows the change
    EXPECT_EQ(other.edit("partener_corect")->text(), kAlfa);
    EXPECT_THROW(other.store("data_moarte_autor", "31.02.2020"), Error);
    limits.close();
    other.close();
    reporting.close();
    EXPECT_EQ(card.state(), Dataset::State::Edit);
    EXPECT_TRUE(check->scalar("select limita_creditare_la_client from partener where partener = :p", {{"p", kBeta}})
                    .isNull());
    card.post();
    EXPECT_EQ(check->scalar("select partener_corect from partener where partener = :p", {{"p", kBeta}}).toString(),
              kAlfa);

    card.setReadOnly(true);
    EXPECT_THROW(limits.store("val_asig_neplata", "10"), Error);
}

// The typed dates of "Alte Informatii" take one- or two-digit days and
// months; an impossible date is refused and the field shows the row's date.
TEST_F(PartnerDetailTest, TheTypedDatesOfAlteInformatii)
{
    Dataset card(dmKWR->pgConn, "select * from partener where partener = :p");
    card.setUpdateTable("partener");
    card.setParam("p", kBeta);
    card.open();
    Tfrmpartener_AlteInformatii other(card);
    other.show();
    QLineEdit* born = other.edit("data_nastere_autor");
    ASSERT_NE(born, nullptr);
    const struct {
        const char* typed;
        QDate kept;
        bool refused;
    } cases[] = {
        {"05.01.1970", {1970, 1, 5}, false},
        {"6.2.1970", {1970, 2, 6}, false},
        {"31.02.1970", {1970, 2, 6}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        sink.texts.clear();
        born->selectAll();
        QTest::keyClicks(born, QString::fromLatin1(c.typed));
        emit born->editingFinished();
        EXPECT_EQ(card.value("data_nastere_autor").toDate(), c.kept);
        EXPECT_EQ(born->text(), c.kept.toString("dd.MM.yyyy"));
        EXPECT_EQ(sink.texts.size(), c.refused ? 1 : 0);
    }
    card.cancel();
}

// Revaluation: the reference currency and rate are parameters of this
// reading (the shared settings row is neither read nor written), and the
// rate is checked before anything is read.
TEST_F(PartnerDetailTest, TheOpenBalancesAreRevaluedAtTheRateTyped)
{
    check->exec("insert into curs (data_curs, moneda, curs_bnr) values ('2030-01-01', 'EUR', 4.97)");
    check->exec("delete from data_list");
    auto* w = dynamic_cast<TfrmRestIncPlCrt*>(WindowRegistry::instance().window("TfrmRestIncPlCrt"));
    ASSERT_NE(w, nullptr);
    w->prepare(kAlfa);
    Dataset* ds = w->dsView_doc_com_rest_curent;
    ASSERT_EQ(ds->recordCount(), 2);
    ASSERT_TRUE(ds->locate("nr_doc", "6002"));
    EXPECT_EQ(ds->text("moneda_raportare"), "Lei");
    w->FormShow();
    EXPECT_EQ(w->edtMonedaReferinta->text(), "Lei");
    EXPECT_EQ(w->edtCursReferinta->text(), "1");

    w->edtMonedaReferinta->setText("EUR");
    for (const char* bad : {"0", "-1", ""}) {
        sink.texts.clear();
        w->edtCursReferinta->setText(bad);
        w->btnCautaClick();
        EXPECT_EQ(sink.texts, QStringList{"Completati cursul de referinta pozitiv !"}) << bad;
    }
    w->edtCursReferinta->setText("abc");
    EXPECT_THROW(w->btnCautaClick(), Error);
    w->edtMonedaReferinta->clear();
    sink.texts.clear();
    w->btnCautaClick();
    EXPECT_EQ(sink.texts, QStringList{"Completati moneda de referinta !"});

    w->edtMonedaReferinta->setText("EUR");
    w->edtCursReferinta->setText("5");
    w->btnCautaClick();
    ASSERT_TRUE(ds->locate("nr_doc", "6002"));
    EXPECT_EQ(ds->value("rest_mon_com_reev_lei").toString(), "497.00");
    EXPECT_EQ(ds->value("rest_mon_com_mon_raportare").toString(), "99.40");
    EXPECT_EQ(ds->text("moneda_raportare"), "EUR");
    EXPECT_EQ(w->cxGrid1->footerText("rest_mon_com_reev_lei").isEmpty(), false);
    w->edtCursReferinta->setText("0.5");
    w->btnCautaClick();
    ASSERT_TRUE(ds->locate("nr_doc", "6002"));
    EXPECT_EQ(ds->value("rest_mon_com_mon_raportare").toString(), "994.00");
    EXPECT_EQ(count("select count(*) from data_list"), 0);
}

// The account statement is filled and read under the table's lock: a
// console that holds it makes the other wait and then say the table is in
// use; each reading shows its own partner's rows only.
TEST_F(PartnerDetailTest, TwoConsolesStatementsDoNotMix)
{
    auto* w = dynamic_cast<TfrmFisaClientS*>(WindowRegistry::instance().window("TfrmFisaClientS"));
    ASSERT_NE(w, nullptr);
    w->prepare(kAlfa);
    ASSERT_EQ(w->dsFisaClient->recordCount(), 3);
    EXPECT_EQ(w->dsFisaClient->value(2, w->dsFisaClient->fieldIndex("sold")).toDouble(), 790.0);

    // another console in the middle of its own statement
    check->begin();
    check->exec("select pg_advisory_xact_lock(hashtext('fisa_client'))");
    check->exec("select o_fisa_client(:p)", {{"p", "Client SRL"}});
    Connection& c = *w->dsFisaClient->connection();
    try {
        fillAndRead(
            c, "fisa_client", [&] { c.exec("select o_fisa_client(:p)", {{"p", kAlfa}}); }, *w->dsFisaClient, 300);
        ADD_FAILURE() << "read while another console held the table";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("folosita acum de alt utilizator")) << e.message().toStdString();
    }
    EXPECT_FALSE(c.inTransaction());
    check->commit();
    w->prepare(kAlfa);
    ASSERT_EQ(w->dsFisaClient->recordCount(), 3);
    EXPECT_EQ(w->dsFisaClient->value(0, w->dsFisaClient->fieldIndex("nr_doc")).toString(), "6001");
    EXPECT_EQ(w->cxGrid1->footerText("val_mon"), "1,290.00");
}

// The products statement lists stock-kept articles only and prints its rows.
TEST_F(PartnerDetailTest, TheProductsStatementPrintsItsRows)
{
    auto* w = dynamic_cast<TfrmProduseVandute*>(WindowRegistry::instance().window("TfrmProduseVandute"));
    ASSERT_NE(w, nullptr);
    w->prepare(kAlfa);
    QStringList articles;
    for (int r = 0; r < w->dsview_uj_fisamag->recordCount(); ++r)
        articles << w->dsview_uj_fisamag->value(r, w->dsview_uj_fisamag->fieldIndex("articol")).toString();
    EXPECT_EQ(articles, QStringList({"Surub M6", "Vopsea alba 5L"}));
    EXPECT_FALSE(w->buttons->btnPrint->isHidden());

    QTemporaryDir dir;
    const QString path = dir.filePath("produse.pdf");
    report::printGridToPdf(*w->cxGrid1, "frmProduseVandute", path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(5), "%PDF-");
    const QString text = test::pdfText(path);
    ASSERT_FALSE(text.isEmpty()) << "pdftotext gave nothing";
    EXPECT_TRUE(text.contains("Vopsea alba")) << text.toStdString();
    EXPECT_TRUE(text.contains("VA5"));
    EXPECT_TRUE(text.contains("Surub M6"));
    EXPECT_TRUE(text.contains("frmProduseVandute"));
}

// Public entities through dblink to the general database: only exact
// codes match (a code with "RO" does not), a rerun changes nothing, the
// list is read again even when it was closed, and no message carries the
// password.
TEST_F(PartnerDetailTest, PublicEntitiesMarkExactCodesOnly)
{
    check->exec("update partener set da_nu_bugetar = false");
    auto* w = qobject_cast<TfrmEntitatiPublice*>(WindowRegistry::instance().show("TfrmEntitatiPublice"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(QRegularExpression(R"(^Entitati publice la data \d\d\.\d\d\.\d{4}$)").match(w->lblData->text()).hasMatch())
        << w->lblData->text().toStdString();
    ASSERT_TRUE(w->dsAnafEntitatiPublice->locate("cif", "18547290"));
    EXPECT_EQ(w->dsAnafEntitatiPublice->text("partener"), kBeta);

    sink.texts.clear();
    w->dsAnafEntitatiPublice->close();
    EXPECT_EQ(w->btnActualizareClick(), 1);
    EXPECT_TRUE(w->dsAnafEntitatiPublice->isOpen());
    EXPECT_EQ(sink.texts, QStringList{"Partenerii au fost actualizati."});
    EXPECT_TRUE(check->scalar("select da_nu_bugetar from partener where partener = :p", {{"p", kBeta}}).toBool());
    EXPECT_FALSE(check->scalar("select da_nu_bugetar from partener where partener = :p", {{"p", kAlfa}}).toBool());
    EXPECT_EQ(w->btnActualizareClick(), 0);
    EXPECT_EQ(count("select count(*) from partener where da_nu_bugetar"), 1);
    w->close();

    // the copy unreachable: the error says so without the password
    const QByteArray port = qgetenv("KWR_CONNECTIONS_GEN_COPY_PORT");
    qputenv("KWR_CONNECTIONS_GEN_COPY_PORT", "1");
    Settings::instance().setValue("entitati_publice/connect_timeout", "2");
    sink.texts.clear();
    WindowRegistry::instance().show("TfrmEntitatiPublice");
    ASSERT_FALSE(sink.texts.isEmpty());
    EXPECT_FALSE(generalCopyDblink().isEmpty());
    for (const QString& t : sink.texts)
        EXPECT_FALSE(t.contains(test::password())) << t.toStdString();
    qputenv("KWR_CONNECTIONS_GEN_COPY_PORT", port);
    Settings::instance().setValue("entitati_publice/connect_timeout", "");
    w->close();
}

// The legal-person correction: the period's partners are listed; clearing
// the flag stops at a failing row, naming it and how many were changed,
// with the rows before it changed and those after it untouched.
TEST_F(PartnerDetailTest, CorrectionStopsAtTheFailingRowAndSaysHowFarItGot)
{
    const QStringList names{"PJ Unu", "PJ Doi", "PJ Trei", "PJ Patru", "PJ Cinci"};
    for (const QString& n : names)
        check->exec("insert into partener (partener, cod_cci, da_nu_persoana_juridica, data_ins) "
                    "values (:p, '1800101221144', true, '2025-05-05')",
                    {{"p", n}});
    check->exec(R"(create function refuz_pj() returns trigger language plpgsql as $$
        begin if new.partener = 'PJ Trei' then raise exception 'partener blocat'; end if; return new; end $$)");
    check->exec("create trigger refuz_pj before update on partener for each row execute function refuz_pj()");

    auto* w = qobject_cast<TfrmCorectareDaNuPersoanaJuridica*>(
        WindowRegistry::instance().show("TfrmCorectareDaNuPersoanaJuridica"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->DataInceput->date(), QDate(1899, 12, 30));
    w->DataInceput->setDate(QDate(2025, 5, 1));
    w->DataSfarsit->setDate(QDate(2025, 5, 31));
    w->btnCautaClick();
    Dataset* ds = w->dsCorectiePJ;
    QList<int> rows;
    for (const QString& n : names) {
        ASSERT_TRUE(ds->locate("partener", n)) << n.toStdString();
        rows << ds->recNo();
    }
    EXPECT_EQ(ds->recordCount(), 5);

    sink.texts.clear();
    w->clearFlags({});
    EXPECT_EQ(sink.texts, QStringList{"S-a updatat da_nu_persoana_juridica pentru partenerii selectati!"});

    sink.texts.clear();
    try {
        w->clearFlags(rows);
        ADD_FAILURE() << "a failed row was reported as success";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith("Eroare:  PJ Trei")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("partener blocat"));
        EXPECT_TRUE(e.message().contains("2 din 5"));
    }
    EXPECT_TRUE(sink.texts.isEmpty());
    QStringList flags;
    for (const QString& n : names)
        flags << check->scalar("select da_nu_persoana_juridica from partener where partener = :p", {{"p", n}})
                     .toString();
    EXPECT_EQ(flags, QStringList({"false", "false", "true", "true", "true"}));
    check->exec("drop trigger refuz_pj on partener");
    w->close();
}

// The partner list's menu opens each statement for the current partner,
// modally; the correction tool opens modeless.
TEST_F(PartnerDetailTest, TheListsMenuOpensTheStatementsOfItsPartner)
{
    auto* list = qobject_cast<TfrmPartener*>(WindowRegistry::instance().show("TfrmPartener"));
    ASSERT_NE(list, nullptr);
    list->data()->query();
    ASSERT_TRUE(list->dsPartener()->locate("partener", kAlfa));
    auto action = [list](const QString& caption) {
        for (QAction* a : list->PopupMenu1->actions())
            if (a->text() == caption)
                return a;
        return static_cast<QAction*>(nullptr);
    };
    for (const auto& [caption, window] : {std::pair{"RestDeIncasatCurent", "TfrmRestIncPlCrt"},
                                          std::pair{"FisaClient", "TfrmFisaClientS"},
                                          std::pair{"ProduseVandute", "TfrmProduseVandute"}}) {
        QAction* a = action(caption);
        ASSERT_NE(a, nullptr) << caption;
        EXPECT_TRUE(a->isEnabled());
        int rows = -1;
        QString shown;
        QTimer::singleShot(0, qApp, [&rows, &shown] {
            auto* w = dynamic_cast<StatementWindow*>(QApplication::activeModalWidget());
            if (!w)
                return;
            shown = w->objectName();
            rows = w->cxGrid1->dataset()->recordCount();
            w->reject();
        });
        a->trigger();
        EXPECT_EQ(shown, window);
        EXPECT_GT(rows, 0) << caption;
    }
    QAction* correction = action("Corectare da_nu_persoana_juridica");
    ASSERT_NE(correction, nullptr);
    correction->trigger();
    QWidget* tool = WindowRegistry::instance().existing("TfrmCorectareDaNuPersoanaJuridica");
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->isVisible());
    tool->close();
    list->close();
}

// The public entities' heading writes its date dd.MM.yyyy whatever the
// machine's locale.
TEST_F(PartnerDetailTest, ThePublicEntitiesHeadingDateIsDayMonthYear)
{
    const QLocale before;
    for (const QLocale& l : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Romanian, QLocale::Romania)}) {
        SCOPED_TRACE(l.name().toStdString());
        QLocale::setDefault(l);
        auto* w = qobject_cast<TfrmEntitatiPublice*>(WindowRegistry::instance().show("TfrmEntitatiPublice"));
        ASSERT_NE(w, nullptr);
        Dataset* ds = w->dsAnafEntitatiPublice;
        ASSERT_FALSE(ds->isEmpty());
        const QDate published = ds->value(0, ds->fieldIndex("data_publicare")).toDate();
        EXPECT_EQ(w->lblData->text(), "Entitati publice la data " + published.toString("dd.MM.yyyy"));
        w->close();
    }
    QLocale::setDefault(before);
}

// The contacts hide their inactive rows at every showing, after the list
// is read: a condition the user removed comes back, and is never there twice.
TEST_F(PartnerDetailTest, ContactsHideInactiveRowsAtEveryShowing)
{
    const QString inactive = "Inactiv Vechi";
    check->exec("insert into partener_contact (partener, persoana_contact, scv, discontinued) values (:p, :n, 9, true)",
                {{"p", kAlfa}, {"n", inactive}});
    auto names = [](MasterWindow* w) {
        ClientGridModel* m = w->cxGrid1->clientModel();
        QStringList out;
        for (const QModelIndex& i : m->dataRowsInViewOrder())
            out << m->rowValues(i).value(m->fieldIndex("persoana_contact")).toString();
        return out;
    };
    auto inactiveConditions = [](MasterWindow* w) {
        return w->cxGrid1->filterBarTexts().filter("= False", Qt::CaseInsensitive).size();
    };
    MasterWindow* w = openFor("TfrmPartenerContact", kAlfa);
    EXPECT_EQ(inactiveConditions(w), 1);
    EXPECT_FALSE(names(w).contains(inactive));
    w->cxGrid1->clearConditions();
    EXPECT_TRUE(names(w).contains(inactive));
    w->close();
    for (int showing = 0; showing < 2; ++showing) {
        w = openFor("TfrmPartenerContact", kAlfa);
        EXPECT_EQ(inactiveConditions(w), 1);
        EXPECT_FALSE(names(w).contains(inactive));
        w->close();
    }
    check->exec("delete from partener_contact where persoana_contact = :n", {{"n", inactive}});
}

// A new turnover row's VAT-on-collection box starts empty and, left so, is
// stored empty; the action-log notes of its insert and delete read the
// stored row, an empty box as an empty word.
TEST_F(PartnerDetailTest, TurnoverNotesReadTheStoredBox)
{
    MasterWindow* w = openFor("TfrmPartenerCifraAfaceri", kBeta);
    Dataset* ds = w->dataset();
    const struct {
        QVariant vat;
        int day;
        const char* stored;
        const char* note;
    } cases[] = {
        {{}, 2, "-", "Beta Construct SA 02.05.2025  100"},
        {true, 3, "true", "Beta Construct SA 03.05.2025 True 100"},
        {false, 4, "false", "Beta Construct SA 04.05.2025 False 100"},
    };
    auto notes = [this](const char* action, const char* note) {
        return check->scalar("select count(*) from actiuni_baza_date where actiune = :a and obs = :o",
                             {{"a", QString::fromLatin1(action) + " in partener_cifra_afaceri"}, {"o", note}})
            .toInt();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        ds->append();
        EXPECT_TRUE(ds->isNull("da_nu_tva_la_incasare"));
        if (!c.vat.isNull())
            ds->setValue("da_nu_tva_la_incasare", c.vat);
        ds->setValue("data_schimbare_plafon", QDate(2025, 5, c.day));
        ds->setValue("cifra_afaceri", qlonglong(100));
        ds->post();
        EXPECT_EQ(check->scalar("select coalesce(da_nu_tva_la_incasare::text, '-') from partener_cifra_afaceri "
                                "where partener = :p and data_schimbare_plafon = :d",
                                {{"p", kBeta}, {"d", QDate(2025, 5, c.day)}}).toString(),
                  c.stored);
        EXPECT_EQ(notes("adaugare/modificare", c.note), 1);
        ds->remove();
        EXPECT_EQ(notes("stergere", c.note), 1);
    }
    w->close();
}
