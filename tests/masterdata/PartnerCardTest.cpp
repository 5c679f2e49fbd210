// The partner card: its fiscal-code check, the steps after a save, the close
// guard, the card opened for reading only, and its pickers.

#include "core/RunTime.h"
#include "core/menu/WindowRegistry.h"
#include "core/window/RowBinder.h"
#include "masterdata/MasterDataWindows.h"
#include "masterdata/LinkLabel.h"
#include "masterdata/MasterWindow.h"
#include "masterdata/partner/TfrmPartener.h"
#include "masterdata/partner/TfrmPartenerForma.h"
#include "platform/grid/KwrGrid.h"
#include "support/ConsoleSuite.h"
#include "support/FakeLookups.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

using namespace kwr;
using namespace kwr::masterdata;

namespace {

class PartnerCardTest : public test::ConsoleSuite<PartnerCardTest> {
public:
    static constexpr const char* kTag = "card";

protected:
    static void SetUpTestSuite()
    {
        ConsoleSuite::SetUpTestSuite();
        registerWindows();
        // the server's answer to a supplier's code, recorded; one code it refuses
        auto c = test::connect(db_->name());
        c->exec("create table card_tva_calls (cod_cci text)");
        c->exec(R"(create or replace function o_partener_aplic_tva_la_incas_mf_kwr(pcodcci text)
                   returns void language plpgsql as $$
                   begin
                       if pcodcci = 'RO16054368' then
                           raise exception 'Serviciul Ministerului de Finante nu raspunde';
                       end if;
                       insert into card_tva_calls values (pcodcci);
                   end $$)");
    }
    static void TearDownTestSuite()
    {
        WindowRegistry::instance().clearInstances();
        ConsoleSuite::TearDownTestSuite();
    }
    void SetUp() override
    {
        ConsoleSuite::SetUp();
        setClock(&clock);
        vCanEditPartener = true;
    }
    void TearDown() override
    {
        TfrmPartenerForma* w = card();
        w->dsPartener->cancel();
        w->close();
        vCanEditPartener = false;
        setClock(nullptr);
        ConsoleSuite::TearDown();
    }

    static TfrmPartenerForma* card()
    {
        return qobject_cast<TfrmPartenerForma*>(WindowRegistry::instance().window("TfrmPartenerForma"));
    }

    // The card on a partner (none: empty), editable as vCanEditPartener says.
    static TfrmPartenerForma* openCard(const QVariant& partener)
    {
        TfrmPartenerForma* w = card();
        w->data()->open(partener, vCanEditPartener);
        return w;
    }

    static bool red(TfrmPartenerForma* w)
    {
        return w->cxDBTextEditCui->palette().color(QPalette::Text) == QColor(Qt::red);
    }

    QStringList calls() const
    {
        QStringList out;
        QSqlQuery q = check->exec("select coalesce(cod_cci, '<null>') from card_tva_calls order by 1");
        while (q.next())
            out << q.value(0).toString();
        check->exec("delete from card_tva_calls");
        return out;
    }

    // Runs inside the next modal window, which `inside` ends.
    static void whenModal(const std::function<void(QWidget*)>& inside)
    {
        QTimer::singleShot(0, qApp, [inside] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) {
                ADD_FAILURE() << "no modal window";
                return;
            }
            inside(w);
        });
    }

    FixedClock clock{QDateTime(QDate(2025, 3, 14), QTime(10, 0))};
};

}  // namespace

// Which code the card checks, and how the CUI edit shows it: "RO" and digits
// is a company code whatever the country and kind; a foreign country's code
// is not checked (an empty country counts as foreign); otherwise the
// legal-person flag chooses the company or the personal check. Real codes,
// valid and not.
TEST_F(PartnerCardTest, TheFiscalCodeCheckChoosesItsRuleAndColour)
{
    using Rule = PartnerCard::FiscalRule;
    struct Case {
        QVariant code;
        QVariant tara;
        bool legal;
        Rule rule;
        bool invalid;
    };
    const QVariant null(QMetaType::fromType<QString>());
    const QList<Case> cases{
        {"RO14399840", "DE", false, Rule::Company, false},
        {"RO14399841", null, false, Rule::Company, true},
        {"RO1590082", "RO", false, Rule::Company, false},
        {"18547290", "RO", true, Rule::Company, false},
        {"18547291", null, true, Rule::Company, true},
        {"1800101221144", null, false, Rule::Person, false},
        {"1800101221145", "RO", false, Rule::Person, true},
        {"1800101221145", "", false, Rule::None, false},
        {"GB123456789", "GB", true, Rule::None, false},
        {"ro14399840", "RO", false, Rule::Person, true},
        {"ro14399840", "RO", true, Rule::Company, false},
        {null, "RO", true, Rule::Company, true},
        {null, "DE", true, Rule::None, false},
    };
    check->exec("insert into partener (partener) values ('Cod Test SRL')");
    TfrmPartenerForma* w = openCard("Cod Test SRL");
    Dataset* ds = w->dsPartener;
    for (const Case& c : cases) {
        const std::string label = c.code.toString().toStdString() + " " + c.tara.toString().toStdString() +
                                  (c.tara.isNull() ? "(null)" : "") + (c.legal ? " PJ" : " PF");
        EXPECT_EQ(PartnerCard::fiscalRule(c.code.toString(), c.tara, c.legal), c.rule) << label;
        ds->edit();
        ds->setValue("cod_cci", c.code);
        ds->setValue("tara", c.tara);
        ds->setValue("da_nu_persoana_juridica", c.legal);
        w->data()->checkFiscalCode();
        EXPECT_EQ(red(w), c.invalid) << label;
        EXPECT_EQ(w->data()->cuiInvalid(), c.invalid) << label;
        ds->cancel();
    }

    // the check runs as a partner is opened, and when the CUI edit is left
    openCard("Gamma Servicii SRL");  // RO14399841
    EXPECT_TRUE(red(w));
    openCard("Alfa Distribuție SRL");
    EXPECT_FALSE(red(w));
    w->cxDBTextEditCui->setFocus();
    w->cxDBTextEditCui->selectAll();
    QTest::keyClicks(w->cxDBTextEditCui, "RO14399841");
    EXPECT_EQ(ds->state(), Dataset::State::Edit);
    EXPECT_EQ(ds->text("cod_cci"), "RO14399841");
    EXPECT_FALSE(red(w));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(w->cxDBTextEditCui, &out);
    EXPECT_TRUE(red(w));
    ds->cancel();
}

// After a save: a blank code is stored NULL and nothing follows; a supplier
// with a valid code has the server record its VAT on collection unless the
// own company applies it; an empty own turnover history is said; the
// server's refusal is shown and the row stays saved.
TEST_F(PartnerCardTest, TheStepsAfterASave)
{
    struct Case {
        QString name;
        QVariant code;
        bool supplier;
        QString turnover;  // "empty", "vat" (latest row applies it), "" as stored
        QStringList calls;
        QStringList messages;
    };
    const QList<Case> cases{
        {"Blank SRL", "   ", true, "", {}, {}},
        {"Furnizor Valid SRL", "RO14399840", true, "", {"RO14399840"}, {}},
        {"Client Valid SRL", "RO14399840", false, "", {}, {}},
        {"Furnizor Invalid SRL", "RO14399841", true, "", {}, {}},
        {"Furnizor Fara Cifra SRL", "18547290", true, "empty", {}, {PartnerCard::kNoTurnoverText}},
        {"Furnizor TVA Incasare SRL", "18547290", true, "vat", {}, {}},
        {"Furnizor Refuzat SRL", "RO16054368", true, "", {}, {"Serviciul Ministerului de Finante nu raspunde"}},
    };
    TfrmPartenerForma* w = openCard(QVariant());
    Dataset* ds = w->dsPartener;
    for (const Case& c : cases) {
        check->exec("begin");
        if (c.turnover == "empty")
            check->exec("delete from eu_cifra_afaceri");
        if (c.turnover == "vat")
            check->exec("insert into eu_cifra_afaceri values ('2025-01-01', true, 100)");
        check->exec("commit");
        sink.texts.clear();

        w->binder->insert();
        EXPECT_EQ(ds->value("discontinued"), QVariant(false)) << c.name.toStdString();
        EXPECT_EQ(ds->value("data_ins").toDate(), QDate(2025, 3, 14)) << c.name.toStdString();
        ds->setValue("partener", c.name);
        ds->setValue("cod_cci", c.code);
        ds->setValue("tara", "RO");
        ds->setValue("da_nu_persoana_juridica", true);
        ds->setValue("da_nu_furnizor", c.supplier);
        w->binder->post();

        EXPECT_EQ(ds->state(), Dataset::State::Browse) << c.name.toStdString();
        EXPECT_EQ(calls(), c.calls) << c.name.toStdString();
        QStringList shown;
        for (const QString& t : std::as_const(sink.texts))
            shown << t;
        EXPECT_EQ(shown.size(), c.messages.size()) << c.name.toStdString() << shown.join("|").toStdString();
        for (int i = 0; i < qMin(shown.size(), c.messages.size()); ++i)
            EXPECT_TRUE(shown[i].contains(c.messages[i])) << shown[i].toStdString();
        EXPECT_EQ(check->scalar("select coalesce(cod_cci, '<null>') from partener where partener = :p",
                                {{"p", c.name}}).toString(),
                  c.code.toString().trimmed().isEmpty() ? "<null>" : c.code.toString())
            << c.name.toStdString();

        check->exec("begin");
        check->exec("delete from eu_cifra_afaceri where data_schimbare_plafon = '2025-01-01'");
        if (c.turnover == "empty")
            check->exec("insert into eu_cifra_afaceri values ('2023-01-01', true, 2100000), "
                        "('2024-01-01', false, 5200000)");
        check->exec("commit");
    }

    // a renamed partner is still the card's row when it is read again
    ds->edit();
    ds->setValue("partener", "Furnizor Redenumit SRL");
    ds->post();
    w->btnQuery->click();
    EXPECT_EQ(ds->recordCount(), 1);
    EXPECT_EQ(ds->text("partener"), "Furnizor Redenumit SRL");
}

// A row being added keeps the card open (the reporting panel closes all the
// same); a partner cannot be switched under it either.
TEST_F(PartnerCardTest, TheCloseGuardKeepsANewRow)
{
    TfrmPartenerForma* w = openCard("Alfa Distribuție SRL");
    QWidget panel;
    w->addCompanion(&panel);
    vShowCreditLimit = true;  // the credit buttons show with the flag only
    w->show();
    vShowCreditLimit = false;
    EXPECT_TRUE(w->btnLimitaDeCreditare->isVisible() && w->btnDelegati->isVisible());
    panel.show();
    w->binder->insert();
    w->dsPartener->setValue("partener", "Nou SRL");

    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(sink.texts, QStringList{"Apasati Commit sau RollBack.."});
    w->reject();  // Esc
    EXPECT_TRUE(w->isVisible());
    EXPECT_THROW(w->openPartner("Beta Construct SA"), Error);
    w->btnQuery->click();
    EXPECT_EQ(w->dsPartener->state(), Dataset::State::Insert);
    EXPECT_EQ(w->dsPartener->text("partener"), "Nou SRL");

    w->binder->cancel();
    EXPECT_TRUE(w->close());
    EXPECT_EQ(check->scalar("select count(*) from partener where partener = 'Nou SRL'").toInt(), 0);
}

// "Detaliu/Adaugare" opens the card on the list's partner, for reading only
// unless partners may be edited: every way of changing it then says so and
// leaves the row as it was; the list cannot open it a second time meanwhile.
TEST_F(PartnerCardTest, TheListOpensTheCardForReading)
{
    vCanEditPartener = false;
    auto* list = qobject_cast<TfrmPartener*>(WindowRegistry::instance().show("TfrmPartener"));
    ASSERT_NE(list, nullptr);
    list->cxComboBox_Partener->setEditText("partener");
    list->cxComboBox_Cauta->setEditText("Inceput");
    list->cxTextEdit_CautaPartener->setText("Beta");
    QTest::keyClick(list->cxTextEdit_CautaPartener, Qt::Key_Return);
    ASSERT_EQ(list->dsPartener()->recordCount(), 1);
    EXPECT_TRUE(list->cxButton3->isEnabled());

    bool ran = false;
    whenModal([&](QWidget* modal) {
        auto* w = qobject_cast<TfrmPartenerForma*>(modal);
        ASSERT_NE(w, nullptr);
        ran = true;
        Dataset* ds = w->dsPartener;
        EXPECT_EQ(ds->text("partener"), "Beta Construct SA");
        EXPECT_FALSE(list->cxButton3->isEnabled());
        EXPECT_FALSE(w->btnLimitaDeCreditare->isVisible());

        sink.texts.clear();
        auto* phone = qobject_cast<QLineEdit*>(w->editor("telefon"));
        QTest::keyClicks(phone, "9");
        EXPECT_EQ(phone->text(), "0244123456");
        auto* client = qobject_cast<QCheckBox*>(w->editor("da_nu_client"));
        client->click();
        EXPECT_FALSE(client->isChecked());
        w->binder->btnInsert->click();
        w->pickerButtons.value("MonedaDefault")->click();  // refused before any list is shown
        EXPECT_THROW(ds->edit(), Error);
        EXPECT_EQ(sink.texts.size(), 4);
        for (const QString& t : std::as_const(sink.texts))
            EXPECT_EQ(t, PartnerCard::kReadOnlyText);
        EXPECT_EQ(ds->state(), Dataset::State::Browse);
        w->accept();
    });
    list->cxButton3->click();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(list->cxButton3->isEnabled());
    EXPECT_EQ(check->scalar("select telefon || '|' || da_nu_client::text from partener "
                            "where partener = 'Beta Construct SA'").toString(),
              "0244123456|false");
    list->close();
}

// "AgentVanzari" lists commission agents only, for that pick alone; a plain
// picker copies its value; a cancelled pick leaves the row as it was.
TEST_F(PartnerCardTest, ThePickerButtonsCopyTheChoice)
{
    check->exec("insert into emitent (emitent, este_comisionar, proc_comisionar, discontinued, "
                "da_nu_modif_data_livrare, da_nu_stoc_scad_anul) values ('AAA', false, 0, false, false, false), "
                "('AGENT', true, 3, false, false, false), ('ZAGENT', true, 2, false, false, false)");
    TfrmPartenerForma* w = openCard("Beta Construct SA");
    Dataset* ds = w->dsPartener;

    auto shownRows = [](MasterWindow& m, const QString& field) {
        QStringList out;
        ClientGridModel* model = m.cxGrid1->clientModel();
        for (const QModelIndex& i : model->dataRowsInViewOrder())
            out << model->rowValues(i).value(model->fieldIndex(field)).toString();
        return out;
    };
    // Ok at once takes the first agent shown, never a user the list hides
    QStringList agents;
    whenModal([&](QWidget* modal) {
        auto* m = qobject_cast<MasterWindow*>(modal);
        ASSERT_NE(m, nullptr);
        agents = shownRows(*m, "emitent");
        m->accept();
    });
    w->pickerButtons.value("AgentVanzari")->click();
    EXPECT_EQ(agents, (QStringList{"AGENT", "ZAGENT"}));
    EXPECT_EQ(ds->text("comisionar_default"), "AGENT");
    bool refused = false;
    whenModal([&](QWidget* modal) {
        auto* m = qobject_cast<MasterWindow*>(modal);
        ASSERT_TRUE(m->dataset()->locate("emitent", "AAA"));
        sink.texts.clear();
        m->accept();
        refused = m->isVisible() && sink.texts == QStringList{"Alegeti un rand din lista."};
        ASSERT_TRUE(m->dataset()->locate("emitent", "ZAGENT"));
        m->accept();
    });
    w->pickerButtons.value("AgentVanzari")->click();
    EXPECT_TRUE(refused);
    EXPECT_EQ(ds->state(), Dataset::State::Edit);
    EXPECT_EQ(ds->text("comisionar_default"), "ZAGENT");
    EXPECT_EQ(qobject_cast<QLineEdit*>(w->editor("comisionar_default"))->text(), "ZAGENT");

    // the next caller of the users list sees every user
    QStringList everyone;
    whenModal([&](QWidget* modal) {
        everyone = shownRows(*qobject_cast<MasterWindow*>(modal), "emitent");
        qobject_cast<QDialog*>(modal)->reject();
    });
    WindowRegistry::instance().pick("TfrmEmitenti");
    EXPECT_TRUE(everyone.contains("KWR") && everyone.contains("AGENT")) << everyone.join(",").toStdString();

    whenModal([&](QWidget* modal) {
        auto* m = qobject_cast<MasterWindow*>(modal);
        ASSERT_TRUE(m->dataset()->locate("moneda", "EUR"));
        m->accept();
    });
    w->pickerButtons.value("MonedaDefault")->click();
    whenModal([&](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    w->pickerButtons.value("TipDealer")->click();
    w->binder->post();
    EXPECT_EQ(check->scalar("select comisionar_default || '|' || moneda_default || '|' || "
                            "coalesce(tip_dealer, '<null>') from partener where partener = 'Beta Construct SA'")
                  .toString(),
              "ZAGENT|EUR|<null>");
    check->exec("update partener set comisionar_default = null where comisionar_default = 'ZAGENT'");
    check->exec("delete from emitent where emitent in ('AAA', 'AGENT', 'ZAGENT')");
}

// The e-mail image hands "Mailto:" and the address to the desktop; a failure
// to open it is said.
TEST_F(PartnerCardTest, MailtoGoesThroughTheOpener)
{
    RecordingOpener opener;
    setOpener(&opener);
    TfrmPartenerForma* w = openCard("Alfa Distribuție SRL");
    w->btnMail->click();
    EXPECT_EQ(opener.opened, QStringList{"Mailto:office@alfa.example"});
    EXPECT_TRUE(sink.texts.isEmpty());
    opener.result = 31;
    w->btnMail->click();
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_TRUE(sink.texts.first().contains("Mailto:office@alfa.example"));
}


// The card's buttons reach their windows and lookups: a detail window on the
// card's partner, a panel that closes with the card, "ANAF" refusing a code
// another partner has before it asks anyone, and a web page through the opener.
TEST_F(PartnerCardTest, TheButtonsOpenTheirWindowsForTheCardsPartner)
{
    TfrmPartenerForma* w = openCard("Alfa Distribuție SRL");
    QStringList shownAccounts;
    QString shownWindow;
    whenModal([&](QWidget* modal) {
        shownWindow = modal->objectName();
        if (auto* m = qobject_cast<MasterWindow*>(modal)) {
            Dataset* ds = m->dataset();
            for (ds->first(); !ds->eof(); ds->next())
                shownAccounts << ds->text("partener") + "|" + ds->text("cont_banca");
        }
        modal->close();
    });
    w->btnConturiBancare->click();
    EXPECT_EQ(shownWindow, "TfrmPartener_Banca");
    shownAccounts.sort();
    const QStringList alfaAccounts = test::firstColumn(
        *check, "select partener || '|' || cont_banca from partener_banca where partener = 'Alfa Distribuție SRL' order by 1");
    ASSERT_FALSE(alfaAccounts.isEmpty());
    EXPECT_EQ(shownAccounts, alfaAccounts);
    EXPECT_LT(alfaAccounts.size(), test::firstColumn(*check, "select cont_banca from partener_banca").size())
        << "another partner's accounts are left out";

    w->btnPartenerRaportare->click();
    ASSERT_TRUE(w->frmPartenerRaportare);
    EXPECT_TRUE(w->frmPartenerRaportare->isVisible());
    w->close();
    EXPECT_FALSE(w->frmPartenerRaportare && w->frmPartenerRaportare->isVisible());

    // never a real address, should the duplicate check be skipped
    test::ScopedEnv nowhere("KWR_ANAF_VAT_URL", "https://127.0.0.1:1/tva");
    w = openCard(QVariant());
    w->dsPartener->append();
    w->dsPartener->setValue("partener", "Alfa din nou");
    const QStringList codes = test::firstColumn(*check, "select cod_cci from partener where partener = 'Alfa Distribuție SRL'");
    ASSERT_EQ(codes.size(), 1);
    const QString alfaCode = codes.first();
    ASSERT_FALSE(alfaCode.isEmpty());
    w->dsPartener->setValue("cod_cci", alfaCode);
    sink.texts.clear();
    w->btnAnaf->click();
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_TRUE(sink.texts.first().startsWith("Exista deja un partener/parteneri cu acest CUI = ")) << sink.texts.first().toStdString();
    w->dsPartener->cancel();

    RecordingOpener opener;
    setOpener(&opener);
    w->lblOnrc->clicked();
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_TRUE(opener.opened.first().startsWith("https://")) << opener.opened.first().toStdString();
    EXPECT_TRUE(opener.opened.first().endsWith("/ONRCPortalWeb/ONRCPortal.portal"));
}

// The card's links (ministry, trade registry, tax authority, KWR) look like
// links: the link colour, underlined, a pointing hand over them.
TEST_F(PartnerCardTest, TheLinksLookLikeLinks)
{
    TfrmPartenerForma* w = card();
    for (LinkLabel* l : {w->lblMFinante, w->lblOnrc, w->lblAnafTvaIncasare, w->lblKwr, w->lblAnafInactivi}) {
        SCOPED_TRACE(l->objectName().toStdString());
        EXPECT_TRUE(l->font().underline());
        EXPECT_EQ(l->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(l->palette().color(l->foregroundRole()), l->palette().color(QPalette::Link));
        EXPECT_NE(l->palette().color(l->foregroundRole()), w->palette().color(QPalette::WindowText));
    }
}
