#include "core/menu/WindowRegistry.h"
#include "masterdata/MasterDataWindows.h"
#include "masterdata/partner/TfrmPartener.h"
#include "masterdata/partner/TfrmPartenerExportDate.h"
#include "platform/Seams.h"
#include "data/workbook/Workbook.h"
#include "platform/grid/KwrGrid.h"
#include "support/ConsoleSuite.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace kwr;
using namespace kwr::masterdata;

namespace {

class PartnerTest : public test::ConsoleSuite<PartnerTest> {
public:
    static constexpr const char* kTag = "partner";

protected:
    static void SetUpTestSuite()
    {
        ConsoleSuite::SetUpTestSuite();
        registerWindows();
        // names with the characters a search must take as text
        auto c = test::connect(db_->name());
        c->exec(R"(insert into partener (partener, cod_cci, tara, da_nu_persoana_juridica, discontinued) values
                   ('Back\Slash SRL', 'ro6859662', 'RO', true, false),
                   ('Punct;Virgula SRL', NULL, 'RO', true, false),
                   ('Fara Nume', '', 'RO', true, false))");
    }
    static void TearDownTestSuite()
    {
        WindowRegistry::instance().clearInstances();
        ConsoleSuite::TearDownTestSuite();
    }

    static TfrmPartener* window()
    {
        return qobject_cast<TfrmPartener*>(WindowRegistry::instance().show(QStringLiteral("TfrmPartener")));
    }

    static QStringList names(Dataset* ds)
    {
        QStringList out;
        for (int r = 0; r < ds->recordCount(); ++r)
            out << ds->value(r, ds->fieldIndex(QStringLiteral("partener"))).toString();
        return out;
    }

    // Types a search into the window and runs it as Enter does.
    static void typeSearch(TfrmPartener* w, const QString& field, const QString& position, const QString& text)
    {
        w->cxComboBox_Partener->setEditText(field);
        w->cxComboBox_Cauta->setEditText(position);
        w->rbActiv->setChecked(true);
        w->cxTextEdit_CautaPartener->setText(text);
        QTest::keyClick(w->cxTextEdit_CautaPartener, Qt::Key_Return);
    }

    // Picks a partner: `inside` runs once the modal list is up and ends the
    // showing; a list still open after it is cancelled.
    static std::optional<QSqlRecord> pickWith(const std::function<void(TfrmPartener&)>& inside)
    {
        QTimer::singleShot(0, qApp, [inside] {
            auto* w = qobject_cast<TfrmPartener*>(QApplication::activeModalWidget());
            if (!w) {
                ADD_FAILURE() << "no modal partner list";
                return;
            }
            inside(*w);
            if (w->isVisible()) {
                w->dsPartener()->cancel();
                w->reject();
            }
        });
        return WindowRegistry::instance().pick(QStringLiteral("TfrmPartener"));
    }
};

}  // namespace

// The search runs the typed text as a pattern on either column, both sides
// lower-cased: quotes, backslashes and semicolons are text, % and _ are
// wildcards, a capital Ș finds ș, an unknown position finds only empty values.
TEST_F(PartnerTest, SearchFindsWhatTheTextSays)
{
    struct Case {
        QString field;
        int position;
        bool discontinued;
        QString text;
        QStringList found;
    };
    const QList<Case> cases{
        {"partener", 0, false, "o'brien", {"O'Brien Trading Ltd"}},
        {"partener", 1, false, "'", {"O'Brien Trading Ltd"}},
        {"partener", 1, false, "50%", {"Delta 50% Discount SRL"}},
        {"partener", 0, false, "delta_", {"Delta 50% Discount SRL", "Delta_Prim SRL"}},
        {"partener", 1, false, "\\", {"Back\\Slash SRL"}},
        {"partener", 1, false, "';drop table partener;--", {}},
        {"partener", 1, false, ";", {"Punct;Virgula SRL"}},
        {"partener", 0, false, "ȘERBAN", {"Șerban Impex SRL"}},
        {"partener", 0, false, "șerban", {"Șerban Impex SRL"}},
        {"partener", 2, false, "comerț srl", {}},
        {"partener", 2, true, "COMERȚ SRL", {"Vechi Comerț SRL"}},
        {"partener", 1, true, "", {"Vechi Comerț SRL"}},
        {"cod_cci", 0, false, "RO",
         {"Alfa Distribuție SRL", "Back\\Slash SRL", "Delta 50% Discount SRL", "Demo Client SRL",
          "Gamma Servicii SRL", "Șerban Impex SRL"}},
        {"cod_cci", 2, false, "9840", {"Alfa Distribuție SRL"}},
        {"partener", -1, false, "Alfa", {}},
        {"cod_cci", -1, false, "Alfa", {"Fara Nume"}},
    };
    PartnerList list(dmKWR->pgConn);
    for (const Case& c : cases) {
        list.search(c.field, c.position, c.discontinued, c.text);
        EXPECT_EQ(names(list.dsPartener), c.found) << c.field.toStdString() << " " << c.position << " "
                                                    << c.text.toStdString();
    }
    EXPECT_EQ(check->scalar("select count(*) from partener where partener = 'Punct;Virgula SRL'").toInt(), 1);

    // "Query" repeats the last search, reading what is stored now
    list.search("partener", 0, false, "Beta");
    check->exec("update partener set telefon = '0799' where partener = 'Beta Construct SA'");
    list.query();
    EXPECT_EQ(list.dsPartener->value("telefon").toString(), "0799");
}

// Only the two columns can be searched: any other text in the field box is
// refused and the list stays as it was.
TEST_F(PartnerTest, TheWindowSearchesOnlyItsTwoColumns)
{
    TfrmPartener* w = window();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->dsPartener()->isOpen());  // empty until a search
    EXPECT_FALSE(w->cxButton1->isEnabled());

    typeSearch(w, "partener", "Mijloc", "Brien");
    EXPECT_EQ(names(w->dsPartener()), QStringList{"O'Brien Trading Ltd"});
    EXPECT_TRUE(w->cxButton1->isEnabled());
    // the magnifier is an image of the style, never a glyph the font may lack
    auto* magnifier = w->findChild<QPushButton*>("cxImageCauta");
    ASSERT_TRUE(magnifier);
    EXPECT_FALSE(magnifier->icon().isNull());
    EXPECT_TRUE(magnifier->text().isEmpty());

    for (const QString& field : QStringList{"telefon", "partener) like '%' or (true", "Partener"}) {
        sink.texts.clear();
        typeSearch(w, field, "Inceput", "");
        ASSERT_EQ(sink.texts.size(), 1) << field.toStdString() << sink.texts.join("|").toStdString();
        EXPECT_TRUE(sink.texts.first().contains("partener sau cod_cci")) << sink.texts.first().toStdString();
        EXPECT_EQ(names(w->dsPartener()), QStringList{"O'Brien Trading Ltd"}) << field.toStdString();
    }
    // a position typed that is none of the three searches the empty text
    typeSearch(w, "partener", "Oriunde", "O'Brien");
    EXPECT_TRUE(w->dsPartener()->isEmpty());
    EXPECT_FALSE(w->cxButton1->isEnabled());
    w->close();
}

// The pick returns exactly the chosen partner's stored row; a pending edit
// is stored first, and a refused one keeps the list open with the reason.
TEST_F(PartnerTest, APickReturnsTheChosenPartnersStoredRow)
{
    auto chosen = pickWith([](TfrmPartener& w) {
        typeSearch(&w, "partener", "Inceput", "delta");
        ASSERT_EQ(names(w.dsPartener()), (QStringList{"Delta 50% Discount SRL", "Delta_Prim SRL"}));
        w.dsPartener()->setRecNo(1);
        w.cxButton1->click();
    });
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->value("partener").toString(), "Delta_Prim SRL");
    EXPECT_EQ(chosen->value("cod_cci").toString(), "6859662");
    EXPECT_TRUE(chosen->contains("reg_comert_nr"));  // the whole row, not the list's fields

    // an edit in the list is stored before the pick returns it
    chosen = pickWith([](TfrmPartener& w) {
        typeSearch(&w, "cod_cci", "Sfarsit", "9840");
        w.dsPartener()->edit();
        w.dsPartener()->setValue("telefon", "0700111222");
        w.cxButton1->click();
    });
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->value("telefon").toString(), "0700111222");
    EXPECT_EQ(check->scalar("select telefon from partener where partener = 'Alfa Distribuție SRL'").toString(),
              "0700111222");

    // a refused edit: the server's message, the list still open, nothing picked
    bool stillOpen = false;
    chosen = pickWith([&](TfrmPartener& w) {
        typeSearch(&w, "partener", "Inceput", "Beta");
        w.dsPartener()->edit();
        w.dsPartener()->setValue("partener", "Alfa Distribuție SRL");
        sink.texts.clear();
        w.cxButton1->click();
        stillOpen = w.isVisible();
        EXPECT_EQ(sink.texts.size(), 1);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(chosen);
    EXPECT_EQ(check->scalar("select count(*) from partener where partener = 'Beta Construct SA'").toInt(), 1);

    // a partner deleted meanwhile is not returned
    chosen = pickWith([&](TfrmPartener& w) {
        typeSearch(&w, "partener", "Inceput", "Punct");
        check->exec("delete from partener where partener = 'Punct;Virgula SRL'");
        sink.texts.clear();
        w.cxButton1->click();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(sink.texts.size(), 1);
    });
    EXPECT_FALSE(chosen);
}

// The fiscal-code checks of the card on real codes.
TEST_F(PartnerTest, FiscalCodeChecks)
{
    PartnerList list(dmKWR->pgConn);
    const QList<std::pair<QString, bool>> cui{
        {"RO14399840", true}, {"14399840", true},  {"ro 14399840", true}, {"RO14399841", false},
        {"18547290", true},   {"1590082", true},   {"", false},           {"RO", false},
        {"12345678901", false}, {"1439984A", false},
    };
    for (const auto& [code, valid] : cui)
        EXPECT_EQ(list.isValidCui(code), valid) << code.toStdString();
    const QList<std::pair<QString, bool>> cnp{
        {"1800101221144", true}, {"1800101221145", false}, {"2901010400129", true},
        {"180010122114", false}, {"", false},
    };
    for (const auto& [code, valid] : cnp)
        EXPECT_EQ(list.isValidCnp(code), valid) << code.toStdString();
}

// The export writes one row per active partner and bank account to the file
// chosen (offered in the temporary folder), names the file it wrote, and a
// cancelled dialog writes nothing.
TEST_F(PartnerTest, TheBankExportIsReadBack)
{
    QTemporaryDir dir;
    RecordingFileDialogs files;
    setFileDialogs(&files);
    auto* w = qobject_cast<TfrmPartenerExportDate*>(
        WindowRegistry::instance().show(QStringLiteral("TfrmPartenerExportDate")));
    ASSERT_TRUE(w);

    const QString path = dir.filePath("parteneri.xlsx");
    files.answers = {path, QString()};
    sink.texts.clear();
    EXPECT_EQ(w->cxButton1Click(), path);
    EXPECT_TRUE(files.asked.value(0).endsWith(QDir::tempPath() + "/ExportClientiBanca"))
        << files.asked.value(0).toStdString();
    EXPECT_EQ(sink.texts, QStringList{" Export reusit in " + path});

    auto book = Workbook::open(path);
    SheetTable table(book->sheet(0));
    const int name = table.columnIndex("partener"), account = table.columnIndex("cont_banca");
    ASSERT_GE(name, 0);
    ASSERT_GE(account, 0);
    QStringList rows;
    SheetRow row;
    while (table.next(row))
        if (row.value(name).toString().startsWith("Alfa") || row.value(name).toString().startsWith("Vechi") ||
            row.value(name).toString().startsWith("Fără"))
            rows << row.value(name).toString() + "|" + row.value(account).toString();
    EXPECT_EQ(rows, (QStringList{"Alfa Distribuție SRL|RO66BACX0000001234567890",  // EUR before RON
                                 "Alfa Distribuție SRL|RO49AAAA1B31007593840000", "Fără Cod SRL|"}));

    sink.texts.clear();
    EXPECT_EQ(w->cxButton1Click(), QString());
    EXPECT_TRUE(sink.texts.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"parteneri.xlsx"});
    w->close();
    setFileDialogs(nullptr);
}

// The "Partener" filter is the grid's one condition: whatever the filter
// row held goes, its cells emptied; it matches anywhere in the name, on the
// rows loaded.
TEST_F(PartnerTest, ThePartnerFilterIsTheGridsOneCondition)
{
    TfrmPartener* w = window();
    typeSearch(w, "partener", "Inceput", "");
    const QStringList loaded = names(w->dsPartener());
    ASSERT_FALSE(loaded.isEmpty());
    auto shownNames = [w] {
        ClientGridModel* m = w->cxGrid1->clientModel();
        QStringList out;
        for (const QModelIndex& i : m->dataRowsInViewOrder())
            out << m->rowValues(i).value(m->fieldIndex("partener")).toString();
        return out;
    };
    w->cxGrid1->setFilterRowText("cod_cci", "zzz");
    EXPECT_TRUE(shownNames().isEmpty());

    w->cxTextEdit_FiltruPartener->setText(" srl ");
    EXPECT_EQ(w->cxGrid1->filterRowText("cod_cci"), "");
    ASSERT_EQ(w->cxGrid1->conditions().size(), 1);
    EXPECT_EQ(w->cxGrid1->conditions().first().value.toString(), "%srl%");
    QStringList expected;
    for (const QString& n : loaded)
        if (n.contains("srl", Qt::CaseInsensitive))
            expected << n;
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(shownNames(), expected);

    // no partner shown: no statement is opened for a hidden one
    w->cxTextEdit_FiltruPartener->setText("zzzz");
    EXPECT_TRUE(shownNames().isEmpty());
    ASSERT_GE(w->dsPartener()->recNo(), 0);
    try {
        w->openStatement("TfrmFisaClientS");
        ADD_FAILURE() << "a statement opened for a partner the list does not show";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Alegeti intai un partener din lista.");
    }

    w->cxTextEdit_FiltruPartener->clear();
    ASSERT_EQ(w->cxGrid1->conditions().size(), 1);
    EXPECT_EQ(w->cxGrid1->conditions().first().value.toString(), "%");
    EXPECT_EQ(shownNames(), loaded);
    w->close();
}
