#include "PickerSuite.h"

#include "admin/users/UserMembers.h"
#include "core/menu/WindowRegistry.h"
#include "masterdata/MasterData.h"
#include "masterdata/MasterWindow.h"
#include "platform/grid/KwrGrid.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace kwr;
using namespace kwr::admin;
using masterdata::MasterWindow;
using test::cancelPick;
using test::pickRow;

namespace {

const QString kAlfa = QString::fromUtf8("Alfa Distribuție SRL");
const QString kBeta = QStringLiteral("Beta Construct SA");

class B2bUsersTest : public test::PickerSuite<B2bUsersTest> {
public:
    static constexpr const char* kTag = "b2b";

protected:

    static MasterWindow* b2b()
    {
        return qobject_cast<MasterWindow*>(WindowRegistry::instance().show("Utilizatori B2B"));
    }
    QString account(const QString& user)
    {
        return check->scalar("select coalesce(partener, '?') || '/' || coalesce(partener_punct_lucru, 'NULL') "
                             "from user_ext where user_ext = :u",
                             {{"u", user}})
            .toString();
    }
};

}  // namespace

// The four windows of the pattern that the administration adds: each
// statement runs, every column and copied field is a field of it, and
// each picker its lookups name is registered.
TEST_F(B2bUsersTest, TheAddedDefinitionsResolveAgainstTheDatabase)
{
    for (const masterdata::Definition& def :
         {rolWinDefinition(), partenerSiPlDefinition(), utilizatoriB2BDefinition(), personalizareDefinition()}) {
        SCOPED_TRACE(def.className.toStdString());
        masterdata::MasterData data(def, dmKWR->pgConn);
        data.read();
        for (const ColumnSpec& c : def.columns)
            EXPECT_TRUE(data.dataset()->hasField(c.field)) << c.field.toStdString();
        for (const masterdata::Lookup& l : def.lookups) {
            EXPECT_TRUE(WindowRegistry::instance().has(l.picker)) << l.picker.toStdString();
            for (const auto& [ours, theirs] : l.copy)
                EXPECT_TRUE(data.dataset()->hasField(ours)) << ours.toStdString();
        }
    }
}

// The window as the menu opens it: modeless, no "Ok", no inactive filter,
// the password shown as dots and never exported.
TEST_F(B2bUsersTest, TheWindowMasksPasswordsAndLeavesThemOutOfExports)
{
    MasterWindow* w = b2b();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), "TfrmUtilizatoriB2B");
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->okButton, nullptr);
    EXPECT_TRUE(w->cxGrid1->conditions().isEmpty());
    EXPECT_EQ(w->cxGrid1->styleSheetName(), "GalbenFiltru");
    EXPECT_EQ(w->dataset()->objectName(), "dsUserExt");
    EXPECT_EQ(w->dataset()->recordCount(), check->scalar("select count(*) from user_ext").toInt());
    EXPECT_TRUE(w->cxGrid1->column("p").isMasked());
    QStringList exported;
    for (const ExportColumn& c : w->cxGrid1->exportColumns())
        exported << c.caption;
    EXPECT_EQ(exported, QStringList({"Partener", "User", "PartenerPunctLucru"}));
    QStringList passwords;
    QSqlQuery q = check->exec("select p from user_ext");
    while (q.next())
        passwords << q.value(0).toString();
    ClientGridModel* m = w->cxGrid1->clientModel();
    ASSERT_EQ(m->rowCount(), passwords.size());
    for (int r = 0; r < m->rowCount(); ++r) {
        const QString shown = m->data(m->index(r, m->fieldIndex("p")), Qt::DisplayRole).toString();
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_FALSE(passwords.contains(shown)) << qPrintable(shown);
    }
    w->close();
}

// The two buttons copy one column each; a work point limits the account
// only to a work point of its own partner (none is the whole partner).
TEST_F(B2bUsersTest, AnAccountIsLimitedOnlyToItsOwnPartnersWorkPoint)
{
    MasterWindow* w = b2b();
    Dataset& d = *w->dataset();
    d.append();
    d.setValue("user_ext", "nou.b2b");
    d.setValue("p", "Secret-1");

    cancelPick();
    w->lookupButtonClick("partener");
    EXPECT_TRUE(d.isNull("partener"));

    // "Partener" copies only the partner, from a work point's row too
    pickRow("dsPartener", "partener_punct_lucru", QString::fromUtf8("Magazin Centru"));
    w->lookupButtonClick("partener");
    EXPECT_EQ(d.text("partener"), kAlfa);
    EXPECT_TRUE(d.isNull("partener_punct_lucru"));
    // "PartenerPunctLucru" copies only the work point: here another partner's
    pickRow("dsPartener", "partener_punct_lucru", QString::fromUtf8("Șantier Nord"));
    w->lookupButtonClick("partener_punct_lucru");
    EXPECT_EQ(d.text("partener"), kAlfa);
    EXPECT_EQ(d.text("partener_punct_lucru"), QString::fromUtf8("Șantier Nord"));

    const struct {
        const char* what;
        QVariant workPoint;
        QString stored;  // empty: refused
    } cases[] = {
        {"another partner's work point", QString::fromUtf8("Șantier Nord"), {}},
        {"a work point no partner has", "Nicaieri", {}},
        {"its own partner's work point", QString::fromUtf8("Depozit Militari"),
         kAlfa + QString::fromUtf8("/Depozit Militari")},
        {"none, from a partner's own row", QVariant(QMetaType(QMetaType::QString)), kAlfa + "/NULL"},
        {"none, typed as an empty cell", "", kAlfa + "/NULL"},
    };
    for (const auto& c : cases) {
        if (!d.isEditing())
            d.edit();
        d.setValue("partener_punct_lucru", c.workPoint);
        if (c.stored.isEmpty()) {
            try {
                d.post();
                ADD_FAILURE() << c.what << ": saved";
            } catch (const Error& e) {
                EXPECT_TRUE(e.message().contains("nu este al partenerului")) << c.what << ": " << qPrintable(e.message());
                EXPECT_TRUE(e.message().contains(kAlfa)) << c.what << ": " << qPrintable(e.message());
                EXPECT_TRUE(e.message().contains(c.workPoint.toString())) << c.what;
            }
            EXPECT_TRUE(d.isEditing()) << c.what;
        } else {
            d.post();
            EXPECT_EQ(account("nou.b2b"), c.stored) << c.what;
        }
    }
    // the picker's partner row copies a NULL work point
    d.edit();
    pickRow("dsPartener", "partener", kBeta);
    w->lookupButtonClick("partener_punct_lucru");
    EXPECT_TRUE(d.isNull("partener_punct_lucru"));
    d.setValue("partener", kBeta);
    d.post();
    EXPECT_EQ(account("nou.b2b"), kBeta + "/NULL");

    // the server keeps the rule for whatever writes the table
    EXPECT_THROW(check->exec("update user_ext set partener_punct_lucru = 'Depozit Militari' where user_ext = 'nou.b2b'"),
                 DbError);
    w->close();
}

// Required values, one account per log-in name and the column widths are
// the server's to refuse: its text, the row kept in edit, nothing written.
// The window does not close over that row; once it closes, its list is
// closed too.
TEST_F(B2bUsersTest, RefusedAccountsStayInEditWithTheServersText)
{
    MasterWindow* w = b2b();
    Dataset& d = *w->dataset();
    const int before = check->scalar("select count(*) from user_ext").toInt();
    const struct {
        const char* what;
        QVariantMap values;
        const char* says;
    } cases[] = {
        {"no password", {{"partener", kAlfa}, {"user_ext", "fara.parola"}}, "\"p\""},
        {"no partner", {{"user_ext", "fara.partener"}, {"p", "x"}}, "\"partener\""},
        {"a log-in name in use", {{"partener", kBeta}, {"user_ext", "alfa.b2b"}, {"p", "x"}}, "alfa.b2b"},
        {"a password too long", {{"partener", kAlfa}, {"user_ext", "lunga"}, {"p", QString(31, 'p')}},
         "character varying(30)"},
    };
    for (const auto& c : cases) {
        d.append();
        for (auto it = c.values.cbegin(); it != c.values.cend(); ++it)
            d.setValue(it.key(), it.value());
        try {
            d.post();
            ADD_FAILURE() << c.what << ": saved";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.says))) << c.what << ": " << qPrintable(e.message());
            EXPECT_FALSE(e.message().contains(QString(31, 'p'))) << c.what << ": the password is not shown";
        }
        EXPECT_EQ(d.state(), Dataset::State::Insert) << c.what;
        // and the window does not close over it
        sink.texts.clear();
        EXPECT_FALSE(w->close()) << c.what;
        EXPECT_EQ(sink.texts, QStringList({"Apasati Commit sau RollBack.."})) << c.what;
        EXPECT_TRUE(d.isOpen() && d.state() == Dataset::State::Insert) << c.what;
        d.cancel();
    }
    EXPECT_EQ(check->scalar("select count(*) from user_ext").toInt(), before);
    // once it may close, its list is closed with it and read again at the next showing
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(d.isOpen());
    ASSERT_EQ(b2b(), w);
    EXPECT_TRUE(d.isOpen());
    EXPECT_EQ(d.recordCount(), before);
    w->close();
}

// The partner picker reads its list at each showing: a partner and a work
// point added after its first showing can be picked.
TEST_F(B2bUsersTest, ThePartnerPickerSeesRowsAddedSinceItsLastShowing)
{
    cancelPick();
    EXPECT_FALSE(WindowRegistry::instance().pick("TfrmPartener_si_PL"));
    check->exec("insert into partener (partener) values ('Nou Venit SRL');"
                "insert into partener_punct_lucru (partener, partener_punct_lucru) values ('Nou Venit SRL', 'Hala 2')");
    QStringList rows;
    test::whenPickerShows("dsPartener", [&](QDialog& p, Dataset& list) {
        for (list.first(); !list.eof(); list.next())
            if (list.text("partener") == "Nou Venit SRL")
                rows << (list.isNull("partener_punct_lucru") ? "NULL" : list.text("partener_punct_lucru"));
        ASSERT_TRUE(list.locate("partener_punct_lucru", "Hala 2"));
        p.accept();
    });
    const std::optional<QSqlRecord> got = WindowRegistry::instance().pick("TfrmPartener_si_PL");
    // the partner's own row first, then its work points
    EXPECT_EQ(rows, QStringList({"NULL", "Hala 2"}));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->value("partener").toString(), "Nou Venit SRL");
    EXPECT_EQ(got->value("partener_punct_lucru").toString(), "Hala 2");
}
