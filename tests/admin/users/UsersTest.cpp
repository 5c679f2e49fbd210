#include "admin/rights/AccessRights.h"
#include "admin/rights/MenuRights.h"
#include "admin/rights/TfrmDrepturiDetaliate_nou.h"
#include "admin/users/TfrmAlegEmitent.h"
#include "admin/users/TfrmUtilizatori.h"
#include "admin/users/Utilizatori.h"
#include "core/RunTime.h"
#include "core/Startup.h"
#include "core/TdmKWR.h"
#include "data/Messages.h"
#include "platform/Application.h"
#include "platform/grid/ClientGridModel.h"
#include "platform/grid/KwrGrid.h"
#include "support/ConsoleSuite.h"
#include "support/BoxAnswerer.h"
#include "support/TestDb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSqlField>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace kwr;
using namespace kwr::admin;

namespace {

class UsersTest : public test::ConsoleSuite<UsersTest> {
public:
    static constexpr const char* kTag = "users";

protected:
    void SetUp() override
    {
        ConsoleSuite::SetUp();
        check->exec("delete from vantor_log_apl where actiune <> 'in'");
    }

    // "action:edited user" of the audit rows after the log-in rows
    QStringList audit()
    {
        QStringList out;
        QSqlQuery q = check->exec("select actiune, utiliz_editat, utiliz from vantor_log_apl "
                                  "where actiune <> 'in' order by cand");
        while (q.next()) {
            EXPECT_EQ(q.value(2).toString(), "KWR");
            out << q.value(0).toString() + ":" + q.value(1).toString();
        }
        check->exec("delete from vantor_log_apl where actiune <> 'in'");
        return out;
    }
    static void fillRequired(Dataset& d, const QString& code)
    {
        d.setValue("emitent", code);
        d.setValue("da_nu_modif_data_livrare", false);
        d.setValue("da_nu_stoc_scad_anul", false);
    }
    QStringList rights(const QString& user)
    {
        QStringList out;
        QSqlQuery q = check->exec("select aplicatie || '=' || da_nu_scriere::text from drept_op where operator = :u "
                                  "union all select 'menu:' || aplicatie || '/' || menukwr from emitent_menukwr "
                                  "where emitent = :u order by 1",
                                  {{"u", user}});
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // The user's own rights in all three tables, sorted.
    QStringList owned(const QString& user)
    {
        QStringList out = rights(user);
        QSqlQuery q = check->exec("select 'cont:' || banca || '/' || cont_banca from emitent_eu_banca_interzis "
                                  "where emitent = :u",
                                  {{"u", user}});
        while (q.next())
            out << q.value(0).toString();
        out.sort();
        return out;
    }
    static QStringList sorted(QStringList l)
    {
        l.sort();
        return l;
    }
    // The user's rows that are not rights: password history, failed
    // log-ins, log rows it wrote.
    QString kept(const QString& user)
    {
        return check->scalar("select format('%s/%s/%s', (select count(*) from vantor_schimbare_parola where emitent = :u), "
                             "(select count(*) from vantor_esuat where emitent = :u), "
                             "(select count(*) from vantor_log_apl where utiliz = :u))",
                             {{"u", user}}).toString();
    }
    // "user/key..." of the rows a detail lists.
    static QStringList listed(Dataset& d, const QStringList& fields)
    {
        QStringList out;
        for (int r = 0; r < d.recordCount(); ++r) {
            QStringList parts;
            for (const QString& f : fields)
                parts << d.value(r, d.fieldIndex(f)).toString();
            out << parts.join('/');
        }
        return out;
    }

};

}  // namespace

TEST_F(UsersTest, EveryChangeOfAUserIsAuditedInOrder)
{
    Utilizatori users;
    users.open();
    Dataset& d = *users.dsemitent;

    d.append();
    EXPECT_TRUE(d.value("da_nu_adaugare_partener").toBool());
    EXPECT_EQ(d.value("nr_zile_prezentare_doc").toInt(), 1);
    EXPECT_EQ(d.value("data_ins").toDate(), QDate::currentDate());
    fillRequired(d, QString::fromUtf8("Ștefan O'Brien"));
    d.setValue("operator_parola", "x1");
    d.post();
    EXPECT_EQ(audit(), QStringList({QString::fromUtf8("adaugare utilizator:Ștefan O'Brien")}));

    // rename and new password in one edit: two rows, old code then new code
    ASSERT_TRUE(d.locate("emitent", QString::fromUtf8("Ștefan O'Brien")));
    d.edit();
    d.setValue("emitent", "STEFAN");
    d.setValue("operator_parola", "x2");
    d.post();
    EXPECT_EQ(audit(), QStringList({QString::fromUtf8("schimbare nume utilizator:Ștefan O'Brien"),
                                    "schimbare parola utilizator:STEFAN"}));

    // ticking and unticking, or saving nothing new: no row
    d.edit();
    d.setValue("discontinued", true);
    d.setValue("discontinued", false);
    d.post();
    d.edit();
    d.post();
    EXPECT_EQ(audit(), QStringList());

    // empty and null passwords are the same password
    d.edit();
    d.setValue("operator_parola", QVariant());
    d.post();
    d.edit();
    d.setValue("operator_parola", "");
    d.post();
    EXPECT_EQ(audit(), QStringList({"schimbare parola utilizator:STEFAN"}));

    d.edit();
    d.setValue("discontinued", true);
    d.post();
    EXPECT_EQ(audit(), QStringList({"schimbare stare utilizator:STEFAN"}));

    // a new user after an edit: only the insertion
    d.append();
    fillRequired(d, "NOU2");
    d.post();
    EXPECT_EQ(audit(), QStringList({"adaugare utilizator:NOU2"}));

    ASSERT_TRUE(d.locate("emitent", "STEFAN"));
    d.remove();
    EXPECT_EQ(audit(), QStringList({"stergere utilizator:STEFAN"}));
    EXPECT_EQ(check->scalar("select count(*) from emitent where emitent = 'STEFAN'").toInt(), 0);
}

// A new user whose boxes were left as they show is saved (the flags take
// their defaults); a refusal reads as the server's message with the column
// named, never a dump of the row.
TEST_F(UsersTest, ANewUserSavesAndRefusalsReadAsMessages)
{
    Utilizatori users;
    users.open();
    Dataset& d = *users.dsemitent;
    // a new right's write access starts empty and is chosen before the right is stored
    Dataset& right = *users.dsDrept_Op;
    const QString holder = d.text("emitent");
    const QString application = check->scalar("select min(aplicatie) from aplicatie where aplicatie not in "
                                              "(select aplicatie from drept_op where operator = :u)",
                                              {{"u", holder}}).toString();
    ASSERT_FALSE(application.isEmpty());
    auto writes = [&] {
        return check->scalar("select da_nu_scriere::text from drept_op where operator = :u and aplicatie = :a",
                             {{"u", holder}, {"a", application}});
    };
    right.append();
    EXPECT_TRUE(right.isNull("da_nu_scriere"));
    right.setValue("aplicatie", application);
    try {
        right.post();
        ADD_FAILURE() << "a right saved without its write access";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Coloana \"da_nu_scriere\" trebuie completata.");
    }
    EXPECT_EQ(right.state(), Dataset::State::Insert);
    EXPECT_FALSE(writes().isValid());
    right.setValue("da_nu_scriere", false);
    right.post();
    EXPECT_EQ(writes().toString(), "false");
    right.remove();

    // a new user takes its defaults and no others: every other column starts empty
    const QVariantMap defaults{
        {"este_emitent", false}, {"este_operator", false}, {"este_comisionar", false}, {"este_sofer", false},
        {"da_nu_schimbare_pl", false}, {"da_nu_adaugare_partener", true}, {"da_nu_adaugare_articol", true},
        {"da_nu_acces_la_politica_pret", true}, {"da_nu_modif_data_listare", false},
        {"da_nu_acces_limita_creditare", true}, {"prez_of_stoc_fact_cl", false}, {"prez_of_stoc_av_exp", false},
        {"prez_of_stoc_bte", false}, {"prez_of_stoc_bc", false}, {"pret_fact_cl_cu_tva", false},
        {"da_nu_fact_pe_calc", false}, {"da_nu_modif_nr_fact_pe_calc", true}, {"da_nu_fact_autocopy", false},
        {"da_nu_aviz_autocopy", false}, {"nr_zile_prezentare_doc", 1}, {"data_ins", QDate::currentDate()},
        {"da_nu_fact_ci_rosu", false}, {"discontinued", false}};
    d.append();
    for (const QString& f : d.fieldNames()) {
        if (defaults.contains(f))
            EXPECT_EQ(d.value(f).toString(), defaults[f].toString()) << qPrintable(f);
        else
            EXPECT_TRUE(d.isNull(f)) << qPrintable(f);
    }

    // the two required tick boxes are chosen before the row is stored: until
    // then it stays new and unsaved, and the message names the column
    d.setValue("emitent", "NOU3");
    const struct {
        QVariant livrare, anul;
        const char* says;
    } missing[] = {
        {{}, {}, "Coloana \"ModifDataLivrare\" trebuie completata."},
        {true, {}, "Coloana \"da_nu_stoc_scad_anul\" trebuie completata."},
        {{}, false, "Coloana \"ModifDataLivrare\" trebuie completata."},
    };
    for (const auto& m : missing) {
        d.setValue("da_nu_modif_data_livrare", m.livrare);
        d.setValue("da_nu_stoc_scad_anul", m.anul);
        try {
            d.post();
            ADD_FAILURE() << "saved";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), m.says);
        }
        EXPECT_EQ(d.state(), Dataset::State::Insert);
    }
    EXPECT_EQ(check->scalar("select count(*) from emitent where emitent = 'NOU3'").toInt(), 0);
    d.setValue("da_nu_modif_data_livrare", true);
    d.setValue("da_nu_stoc_scad_anul", false);
    d.post();
    EXPECT_EQ(check->scalar("select format('%s %s %s %s', da_nu_modif_data_livrare, da_nu_stoc_scad_anul, "
                            "coalesce(vede_pret_stoc::text, '-'), coalesce(em_outlook::text, '-')) from emitent "
                            "where emitent = 'NOU3'").toString(), "t f - -");
    // nor does the table put a value in their place
    EXPECT_THROW(check->exec("insert into emitent (emitent) values ('FARA')"), DbError);

    const struct {
        const char* what;
        QVariantMap values;
        QStringList says;
    } cases[] = {
        {"no code", {}, {"null value in column \"emitent\"", "not-null"}},
        {"a code in use", {{"emitent", "KWR"}}, {"DETAIL: Key (emitent)=(KWR) already exists."}},
        {"a password too long", {{"emitent", "NOU4"}, {"operator_parola", QString(21, 'p')}},
         {"character varying(20)", "(coloana operator_parola)"}},
    };
    for (const auto& c : cases) {
        d.append();
        d.setValue("da_nu_modif_data_livrare", false);
        d.setValue("da_nu_stoc_scad_anul", false);
        for (auto it = c.values.cbegin(); it != c.values.cend(); ++it)
            d.setValue(it.key(), it.value());
        try {
            d.post();
            ADD_FAILURE() << c.what << ": saved";
        } catch (const DbError& e) {
            for (const QString& part : c.says)
                EXPECT_TRUE(e.message().contains(part)) << c.what << ": " << qPrintable(e.message());
            for (const char* noise : {"Failing row", "qpsqlpstmt", "LINE 1", "pppp"})
                EXPECT_FALSE(e.message().contains(QLatin1String(noise))) << c.what << ": " << qPrintable(e.message());
        }
        d.cancel();
    }
    EXPECT_EQ(check->scalar("select count(*) from emitent where emitent = 'NOU4'").toInt(), 0);
    audit();
}

// In the grid a new user's empty tick boxes are neither ticked nor
// unticked; a click ticks one.
TEST_F(UsersTest, EmptyTickBoxesShowNeitherState)
{
    TfrmUtilizatori w;
    w.show();
    w.dsemitent->append();
    ClientGridModel* m = w.cxGrid1->clientModel();
    auto box = [m](const char* field) {
        return m->indexOfSourceRow(ClientGridModel::kInsertRow, m->fieldIndex(field));
    };
    EXPECT_EQ(box("da_nu_modif_data_livrare").data(Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
    EXPECT_EQ(box("vede_pret_stoc").data(Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
    EXPECT_EQ(box("este_emitent").data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(box("da_nu_adaugare_partener").data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    ASSERT_TRUE(m->setData(box("da_nu_stoc_scad_anul"), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(w.dsemitent->value("da_nu_stoc_scad_anul"), QVariant(true));
    w.dsemitent->cancel();
    EXPECT_TRUE(w.close());
}

TEST_F(UsersTest, AChangeWhoseAuditRowFailsIsNotSaved)
{
    check->exec(R"(create function refuse_log() returns trigger language plpgsql as $$
begin
  if new.utiliz_editat = 'REFUZAT' then raise exception 'log refused'; end if;
  return new;
end $$;
create trigger refuse_log before insert on vantor_log_apl for each row execute function refuse_log();)");
    Utilizatori users;
    users.open();
    Dataset& d = *users.dsemitent;
    const int before = d.recordCount();
    d.append();
    fillRequired(d, "REFUZAT");
    EXPECT_THROW(d.post(), DbError);
    EXPECT_EQ(d.state(), Dataset::State::Insert);  // the user can correct and save again
    d.cancel();
    EXPECT_EQ(d.recordCount(), before);
    EXPECT_EQ(check->scalar("select count(*) from emitent where emitent = 'REFUZAT'").toInt(), 0);
    check->exec("drop trigger refuse_log on vantor_log_apl; drop function refuse_log()");
}

TEST_F(UsersTest, RightsCopiesAreWholeOrNothing)
{
    check->exec(R"(insert into emitent (emitent, operator_parola, da_nu_modif_data_livrare, da_nu_stoc_scad_anul)
values ('SURSA', 's', false, false), ('TINTA', 't', false, false);
insert into drept_op values ('SURSA', 'System', false), ('SURSA', 'Vanzari', true), ('TINTA', 'Gestiune', false);
insert into emitent_menukwr values ('SURSA', 'System', 'Backup'), ('TINTA', 'System', 'Vantor');)");

    // the users window's copy grants write access; the copy window keeps the flags
    admin::copyRightsWithWriteAccess(*dmKWR->pgConn, "TINTA", "SURSA");
    EXPECT_EQ(rights("TINTA"), QStringList({"System=true", "Vanzari=true", "menu:System/Backup"}));
    admin::copyAccessRights(*dmKWR->pgConn, "SURSA", "TINTA");
    EXPECT_EQ(rights("TINTA"), QStringList({"System=false", "Vanzari=true", "menu:System/Backup"}));

    // onto itself or without a side: refused, nothing changes
    for (auto [from, to] : {std::pair{"SURSA", "SURSA"}, std::pair{"", "TINTA"}, std::pair{"SURSA", ""}}) {
        EXPECT_THROW(admin::copyAccessRights(*dmKWR->pgConn, from, to), Error);
        EXPECT_THROW(admin::copyRightsWithWriteAccess(*dmKWR->pgConn, to, from), Error);
    }
    EXPECT_EQ(rights("SURSA"), QStringList({"System=false", "Vanzari=true", "menu:System/Backup"}));

    // a statement failing half-way leaves the target as it was
    check->exec(R"(create function refuse_menu() returns trigger language plpgsql as $$
begin raise exception 'menu refused'; end $$;
create trigger refuse_menu before insert on emitent_menukwr for each row execute function refuse_menu();)");
    check->exec("update drept_op set da_nu_scriere = true where operator = 'SURSA'");
    EXPECT_THROW(admin::copyAccessRights(*dmKWR->pgConn, "SURSA", "TINTA"), DbError);
    EXPECT_THROW(admin::copyRightsWithWriteAccess(*dmKWR->pgConn, "TINTA", "SURSA"), DbError);
    EXPECT_EQ(rights("TINTA"), QStringList({"System=false", "Vanzari=true", "menu:System/Backup"}));
    check->exec("drop trigger refuse_menu on emitent_menukwr; drop function refuse_menu()");

    // a source without rights empties the target
    check->exec("insert into emitent (emitent, da_nu_modif_data_livrare, da_nu_stoc_scad_anul) values ('GOL', false, false)");
    admin::copyAccessRights(*dmKWR->pgConn, "GOL", "TINTA");
    EXPECT_EQ(rights("TINTA"), QStringList());
}

TEST_F(UsersTest, TheSecurityColumnsFollowTheConfiguration)
{
    check->exec("update config_kwr set da_nu_vantor = true");
    {
        TfrmUtilizatori w;
        w.show();
        EXPECT_TRUE(w.passwordColumnHidden());
        EXPECT_FALSE(w.cxGrid1->isColumnVisible("operator_parola"));
        EXPECT_TRUE(w.gridParole->isVisibleTo(&w));
        EXPECT_TRUE(w.dsVantorEsuat->isOpen());
        // the password history masks the password, not the date it was set
        check->exec("insert into vantor_schimbare_parola values (:u, '2026-03-29 03:30:00.123456', 'taina')",
                    {{"u", w.dsemitent->text("emitent")}});
        w.dsVantorSchimbareParola->refresh();
        GridModel* m = w.gridParole->model();
        ASSERT_EQ(m->rowCount(), 1);
        QStringList exported;
        for (const ExportColumn& e : w.gridParole->exportColumns())
            exported << e.name;
        for (const auto& [field, shown] : {std::pair<QString, QString>{"data_parola", "29.03.2026 03:30:00"},
                                           {"parola", QString(8, QChar(0x2022))}}) {
            const bool masked = field == "parola";
            EXPECT_EQ(m->index(0, m->fieldIndex(field)).data().toString(), shown) << qPrintable(field);
            EXPECT_EQ(w.gridParole->findChild<QLineEdit*>("filter_" + field) == nullptr, masked) << qPrintable(field);
            EXPECT_EQ(exported.contains(field), !masked) << qPrintable(field);
        }
        check->exec("delete from vantor_schimbare_parola where parola = 'taina'");
        // the failed log-ins come through a session of their own
        EXPECT_NE(w.pgConSpecial->scalar("select pg_backend_pid()").toInt(),
                  dmKWR->pgConn->scalar("select pg_backend_pid()").toInt());
        w.close();
    }
    check->exec("update config_kwr set da_nu_vantor = false");
    TfrmUtilizatori w;
    w.show();
    EXPECT_FALSE(w.passwordColumnHidden());
    EXPECT_TRUE(w.cxGrid1->isColumnVisible("operator_parola"));
    // opened on the active users that have a password; the conditions can be lifted
    EXPECT_EQ(w.cxGrid1->filterBarTexts().size(), 2);
    const int shown = w.cxGrid1->model()->rowCount();
    EXPECT_EQ(shown, check->scalar("select count(*) from emitent where not discontinued and operator_parola is not null").toInt());
    for (const auto& c : w.cxGrid1->conditions())
        w.cxGrid1->removeCondition(c.id);
    EXPECT_EQ(w.cxGrid1->model()->rowCount(), check->scalar("select count(*) from emitent").toInt());
    EXPECT_FALSE(w.gridParole->isVisibleTo(&w));
    EXPECT_FALSE(w.dsVantorSchimbareParola->isOpen());
    w.close();
}

namespace {

QStringList treeLines(QTreeWidget* t)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(t); *it; ++it) {
        QString path = (*it)->text(0);
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            path = p->text(0) + "/" + path;
        out << path;
    }
    return out;
}

QTreeWidgetItem* pick(QTreeWidget* t, const QString& path)
{
    for (QTreeWidgetItemIterator it(t); *it; ++it) {
        QString p = (*it)->text(0);
        for (QTreeWidgetItem* x = (*it)->parent(); x; x = x->parent())
            p = x->text(0) + "/" + p;
        if (p == path) {
            t->setCurrentItem(*it);
            return *it;
        }
    }
    return nullptr;
}

}  // namespace

TEST_F(UsersTest, MenuRightsAreMovedAndSavedAtOnce)
{
    check->exec(R"(insert into emitent (emitent, operator_parola, da_nu_modif_data_livrare, da_nu_stoc_scad_anul)
values ('MENIU', 'm', false, false);
insert into menukwr values ('Test', 'R1', null, null, 1), ('Test', 'R2', null, null, 1),
  ('Test', 'X', 'Test', 'R1', 1), ('Test', 'Y', 'Test', 'R2', 1), ('Test', 'Z', 'Test', 'R1', 2),
  ('Test', 'Adanc', 'Test', 'X', 1);
insert into emitent_menukwr values ('MENIU', 'Test', 'R1'), ('MENIU', 'Test', 'R2'),
  ('MENIU', 'Test', 'X'), ('MENIU', 'Test', 'Y'), ('MENIU', 'Test', 'Z');)");
    TfrmDrepturiDetaliate_nou w;
    w.show();
    w.lcbEmitent->setCurrentText("MENIU");
    // equal positions (scv) in two branches never mix their entries
    EXPECT_EQ(treeLines(w.tvEmitent), QStringList({"Test", "Test/R1", "Test/R1/X", "Test/R1/Z", "Test/R2", "Test/R2/Y"}));

    // a whole application, then a branch of another
    ASSERT_TRUE(treeLines(w.tvMeniu).contains("Gestiune")) << qPrintable(treeLines(w.tvMeniu).join(","));
    pick(w.tvMeniu, "Gestiune");
    w.tvMeniuClick();
    EXPECT_TRUE(w.btnMutaAplicatia->isEnabled());
    w.btnMutaAplicatia->click();
    EXPECT_FALSE(w.btnMutaAplicatia->isEnabled());
    w.btnMutaAplicatia->click();
    EXPECT_EQ(sink.texts.size(), 0) << "a disabled move does nothing";
    pick(w.tvMeniu, "Gestiune");
    w.btnMutaAplicatiaClick();
    EXPECT_EQ(sink.texts.value(0), "Aplicatia a fost selectata.");
    pick(w.tvMeniu, "Vanzari/Rapoarte");
    w.tvMeniuClick();
    EXPECT_TRUE(w.btnMutaRamura->isEnabled());
    w.btnMutaRamuraClick();
    pick(w.tvMeniu, "Vanzari/Rapoarte");
    w.btnMutaRamuraClick();
    EXPECT_EQ(sink.texts.value(1), "Optiunea \"Rapoarte\" exista deja.");
    pick(w.tvMeniu, "Vanzari/Facturi/Facturi client");
    w.btnMutaRamuraClick();
    EXPECT_EQ(sink.texts.value(2), "Acest nod nu se poate selecta.");
    // a branch deleted before saving
    pick(w.tvEmitent, "Test/R2");
    w.btnSterge_maClick();

    w.btnSaveMenuClick();
    QStringList stored;
    QSqlQuery q = check->exec("select aplicatie || '/' || menukwr from emitent_menukwr where emitent = 'MENIU' order by 1");
    while (q.next())
        stored << q.value(0).toString();
    EXPECT_EQ(stored, QStringList({"Gestiune/Bon de transfer", "Gestiune/Documente", "Gestiune/Fisa magazie",
                                   "Gestiune/NIR", "Gestiune/Rapoarte", "Gestiune/Stocuri", "Test/R1", "Test/X",
                                   "Test/Z", "Vanzari/Rapoarte", "Vanzari/Vanzari pe articol",
                                   "Vanzari/Vanzari pe client"}));

    // a save that fails half-way keeps the stored menu
    check->exec(R"(create function refuse_z() returns trigger language plpgsql as $$
begin if new.menukwr = 'Z' then raise exception 'no Z'; end if; return new; end $$;
create trigger refuse_z before insert on emitent_menukwr for each row execute function refuse_z();)");
    pick(w.tvEmitent, "Gestiune");
    w.btnSterge_maClick();
    EXPECT_THROW(w.btnSaveMenuClick(), DbError);
    EXPECT_FALSE(w.lblAsteptati->isVisible());
    EXPECT_EQ(check->scalar("select count(*) from emitent_menukwr where emitent = 'MENIU'").toInt(), stored.size());
    check->exec("drop trigger refuse_z on emitent_menukwr; drop function refuse_z()");
    EXPECT_TRUE(w.hasUnsavedMoves());
    w.lcbEmitentPropertiesChange();  // the user reads the stored menu again
    EXPECT_FALSE(w.hasUnsavedMoves());

    // the user's tree is read again at the next showing
    w.hide();
    check->exec("delete from emitent_menukwr where emitent = 'MENIU'");
    w.show();
    EXPECT_EQ(w.lcbEmitent->currentText(), "MENIU");
    EXPECT_EQ(w.tvEmitent->topLevelItemCount(), 0);
}

namespace {

QStringList nodeLines(const MenuNodes& nodes, const QString& prefix = {})
{
    QStringList out;
    for (const MenuNode& n : nodes) {
        out << prefix + n.text;
        out << nodeLines(n.children, prefix + n.text + "/");
    }
    return out;
}

QList<int> pathTo(const MenuNodes& nodes, const QString& path)
{
    QList<int> out;
    const MenuNodes* level = &nodes;
    for (const QString& part : path.split('/')) {
        int i = 0;
        while (i < level->size() && level->at(i).text != part)
            ++i;
        if (i == level->size())
            return {};
        out << i;
        level = &level->at(i).children;
    }
    return out;
}

}  // namespace

// The user's menu is edited as a tree and saved from it: what is stored
// reads back as the same tree.
TEST_F(UsersTest, MenuRightsAreSavedFromTheirTree)
{
    check->exec(R"(insert into emitent (emitent, operator_parola, da_nu_modif_data_livrare, da_nu_stoc_scad_anul)
values ('ARBORE', 'a', false, false);
insert into emitent_menukwr values ('ARBORE', 'Vanzari', 'Rapoarte'), ('ARBORE', 'Vanzari', 'Vanzari pe client');)");
    MenuRights r;
    r.loadMenu();
    r.loadUser("ARBORE");
    EXPECT_EQ(nodeLines(r.userMenu),
              QStringList({"Vanzari", "Vanzari/Rapoarte", "Vanzari/Rapoarte/Vanzari pe client"}));

    using M = MenuRights::Move;
    const struct {
        const char* what;
        bool wholeApp;
        const char* path;
        M result;
    } moves[] = {
        {"an application", true, "Gestiune", M::Done},
        {"the same application again", true, "Gestiune", M::AppThere},
        {"a branch joins its application", false, "Vanzari/Facturi", M::Done},
        {"a branch already there", false, "Vanzari/Rapoarte", M::BranchThere},
        {"an entry below a branch", false, "Vanzari/Facturi/Facturi client", M::NotABranch},
        {"an application as a branch", false, "Vanzari", M::NotABranch},
    };
    for (const auto& m : moves) {
        const QList<int> p = pathTo(r.menu, m.path);
        ASSERT_FALSE(p.isEmpty()) << m.path;
        EXPECT_EQ(m.wholeApp ? r.moveApplication(p[0]) : r.moveBranch(p), m.result) << m.what;
    }
    r.removeNode(pathTo(r.userMenu, "Gestiune/Rapoarte"));
    QStringList edited = nodeLines(r.userMenu);
    EXPECT_EQ(edited, QStringList({"Vanzari", "Vanzari/Rapoarte", "Vanzari/Rapoarte/Vanzari pe client",
                                   "Vanzari/Facturi", "Vanzari/Facturi/Facturi client",
                                   "Vanzari/Facturi/Facturi proforma", "Gestiune", "Gestiune/Documente",
                                   "Gestiune/Documente/NIR", "Gestiune/Documente/Bon de transfer",
                                   "Gestiune/Stocuri"}));
    EXPECT_TRUE(r.hasUnsavedMoves());

    r.save("ARBORE");
    EXPECT_FALSE(r.hasUnsavedMoves());
    QStringList stored;
    QSqlQuery q = check->exec("select aplicatie || '/' || menukwr from emitent_menukwr where emitent = 'ARBORE' order by 1");
    while (q.next())
        stored << q.value(0).toString();
    EXPECT_EQ(stored, QStringList({"Gestiune/Bon de transfer", "Gestiune/Documente", "Gestiune/NIR",
                                   "Gestiune/Stocuri", "Vanzari/Facturi", "Vanzari/Facturi client",
                                   "Vanzari/Facturi proforma", "Vanzari/Rapoarte", "Vanzari/Vanzari pe client"}));
    r.loadUser("ARBORE");
    QStringList readBack = nodeLines(r.userMenu);
    readBack.sort();
    edited.sort();
    EXPECT_EQ(readBack, edited);
}

TEST_F(UsersTest, ShowingAWindowAgainNeverDropsUnsavedWork)
{
    // restored from minimised, or closed and opened again from the menu
    const struct {
        const char* how;
        std::function<void(QWidget&)> again;
    } ways[] = {
        {"restored", [](QWidget& w) { w.showMinimized(); w.showNormal(); }},
        {"reopened", [](QWidget& w) { w.hide(); w.show(); }},
    };

    TfrmUtilizatori users;
    users.show();
    Dataset& d = *users.dsemitent;
    ASSERT_TRUE(d.locate("emitent", "ANA"));
    d.edit();
    d.setValue("nr_zile_prezentare_doc", 7);
    for (const auto& way : ways) {
        way.again(users);
        EXPECT_EQ(d.state(), Dataset::State::Edit) << way.how;
        EXPECT_EQ(d.text("emitent"), "ANA") << way.how;
        EXPECT_EQ(d.value("nr_zile_prezentare_doc").toInt(), 7) << way.how;
    }
    d.post();
    EXPECT_EQ(check->scalar("select nr_zile_prezentare_doc from emitent where emitent = 'ANA'").toInt(), 7);
    // with nothing pending, opening reads the rows again; a restore does not
    check->exec("update emitent set nr_zile_prezentare_doc = 9 where emitent = 'ANA'");
    ways[0].again(users);
    ASSERT_TRUE(d.locate("emitent", "ANA"));
    EXPECT_EQ(d.value("nr_zile_prezentare_doc").toInt(), 7);
    ways[1].again(users);
    ASSERT_TRUE(d.locate("emitent", "ANA"));
    EXPECT_EQ(d.value("nr_zile_prezentare_doc").toInt(), 9);

    // the rights editor: unsaved moves of the chosen user stay
    TfrmDrepturiDetaliate_nou rights;
    rights.show();
    rights.lcbEmitent->setCurrentText("ANA");
    const QStringList stored = treeLines(rights.tvEmitent);
    pick(rights.tvMeniu, "Gestiune/Stocuri");
    rights.btnMutaRamuraClick();
    const QStringList moved = treeLines(rights.tvEmitent);
    ASSERT_NE(moved, stored);
    for (const auto& way : ways) {
        way.again(rights);
        EXPECT_EQ(rights.lcbEmitent->currentText(), "ANA") << way.how;
        EXPECT_EQ(treeLines(rights.tvEmitent), moved) << way.how;
    }
    // saved, it opens on the list's current user (the one chosen) and reads the tree again
    rights.btnSaveMenuClick();
    check->exec("delete from emitent_menukwr where emitent = 'ANA' and aplicatie = 'Gestiune'");
    ways[1].again(rights);
    EXPECT_EQ(rights.lcbEmitent->currentText(), "ANA");
    EXPECT_EQ(rights.pgEmitent->text("emitent"), "ANA");
    EXPECT_EQ(treeLines(rights.tvEmitent), stored);
}

TEST_F(UsersTest, ThePickerOffersTheActiveUsers)
{
    TfrmAlegEmitent p;
    p.show();
    QStringList users;
    for (int r = 0; r < p.dsemitent->recordCount(); ++r)
        users << p.dsemitent->value(r, p.dsemitent->fieldIndex("emitent")).toString();
    EXPECT_TRUE(users.contains("KWR") && users.contains("ANA"));
    EXPECT_FALSE(users.contains("VECHI"));
    EXPECT_EQ(p.cxGrid1->visibleColumns(), QStringList({"emitent", "functie", "eu_punct_lucru"}));
    ASSERT_TRUE(p.dsemitent->locate("emitent", "ANA"));
    EXPECT_EQ(p.chosen(), "ANA");
    p.close();
}

// "-" on a user is refused, with no question first, while a row typed into
// "Aplicatii" is unsaved; the box belongs to the users window, also when
// the user went to another window (the menu) meanwhile. Nothing is deleted.
TEST_F(UsersTest, TheBoxesOfAUsersDeleteBelongToTheUsersWindow)
{
    MessageBoxSink boxes;
    setMessageSink(&boxes);
    {
        TfrmUtilizatori users;
        users.show();
        QWidget menu;
        menu.setObjectName("menu");
        menu.show();
        ASSERT_TRUE(users.dsemitent->locate("emitent", "ANA"));
        users.dsDrept_Op->append();
        users.dsDrept_Op->setValue("aplicatie", "Gestiune");
        menu.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &menu; }));

        test::BoxAnswerer answer([](QMessageBox* box) {
            box->button(box->button(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok)->click();
        });
        users.cxGrid1->navigatorButton(KwrGrid::NavButton::Delete)->click();
        answer.stop();

        EXPECT_EQ(answer.texts.join('\n').toStdString(),
                  "Salvati sau anulati intai randul inceput in \"Aplicatii\".");
        for (int i = 0; i < answer.owners.size(); ++i)
            EXPECT_EQ(answer.owners[i].data(), &users) << "owned by " << answer.ownerName(i);
        EXPECT_EQ(check->scalar("select count(*) from emitent where emitent = 'ANA'").toInt(), 1);
        EXPECT_EQ(users.dsDrept_Op->state(), Dataset::State::Insert);
        users.dsDrept_Op->cancel();
        users.close();
    }
    setMessageSink(&sink);
}

// The users grid, where Enter and Tab move to the next cell: an empty
// "ci_data_elib" opened with a double-click and left with Enter stays empty
// after Post; Tab in the "..." cell "eu_punct_lucru" keeps the text typed and
// moves on to the next cell, not to the cell's button.
TEST_F(UsersTest, TheUsersGridStoresOnlyWhatIsTypedAtEnterAndTab)
{
    check->exec("update emitent set ci_data_elib = null, eu_punct_lucru = null where emitent = 'ANA'");
    TfrmUtilizatori users;
    users.show();
    users.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&users));
    Dataset& d = *users.dsemitent;
    ASSERT_TRUE(d.locate("emitent", "ANA"));
    KwrGrid* g = users.cxGrid1;
    auto openCell = [&](const char* field) -> QWidget* {
        const QModelIndex i = g->view()->currentIndex().siblingAtColumn(g->clientModel()->fieldIndex(field));
        g->view()->scrollTo(i);
        const QPoint at = g->view()->visualRect(i).center();
        QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(g->view()->viewport(), Qt::LeftButton, {}, at);
        QWidget* editor = g->view()->indexWidget(i);
        return editor && QTest::qWaitFor([&] { return editor->isAncestorOf(QApplication::focusWidget())
                                                      || editor->hasFocus(); }, 10000)
                   ? editor
                   : nullptr;
    };
    const struct {
        const char* field;
        const char* typed;  // nullptr: nothing typed
        const char* key;
        const char* next;
    } cases[] = {
        {"ci_data_elib", nullptr, "Enter", "ci_elib"},
        {"ci_data_elib", "abc", "Enter", "ci_elib"},
        {"ci_data_elib", nullptr, "Tab", "ci_elib"},
        {"eu_punct_lucru", "PL9", "Tab", "com_int"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + (c.typed ? c.typed : "-") + " " + c.key);
        ASSERT_TRUE(d.locate("emitent", "ANA"));
        const QPersistentModelIndex opened = g->view()->currentIndex().siblingAtColumn(g->clientModel()->fieldIndex(c.field));
        ASSERT_NE(openCell(c.field), nullptr);
        if (c.typed) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.typed));
        }
        const bool tab = QString(c.key) == "Tab";
        QTest::keyClick(QApplication::focusWidget(), tab ? Qt::Key_Tab : Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !g->view()->indexWidget(opened); }, 10000))
            << "the cell stayed open (a guard against a hang)";
        EXPECT_EQ(g->view()->currentIndex().column(), g->clientModel()->fieldIndex(c.next));
        EXPECT_EQ(qobject_cast<QAbstractButton*>(QApplication::focusWidget()), nullptr);
        // Enter moves to the next cell, Tab opens it
        EXPECT_EQ(g->view()->isEditing(), tab);
        g->view()->commitOpenEditor(false);
        if (QString(c.field) == "eu_punct_lucru") {
            EXPECT_EQ(d.text(c.field), "PL9");
            g->navigate(KwrGrid::NavButton::Cancel);
        } else {
            g->navigate(KwrGrid::NavButton::Post);
            EXPECT_EQ(d.state(), Dataset::State::Browse);
            EXPECT_TRUE(check->scalar("select ci_data_elib from emitent where emitent = 'ANA'").isNull());
        }
    }
}

// Rights are written for a stored user only, under its stored code: while
// the user row is new (its typed code may be another user's) or its code is
// being changed, every operation that writes them is refused, and the
// pending user row stays as it is, neither saved nor dropped.
TEST_F(UsersTest, RightsAreWrittenForAStoredUserOnly)
{
    check->exec(R"(insert into emitent (emitent, operator_parola, da_nu_modif_data_livrare, da_nu_stoc_scad_anul)
values ('DSURSA', 's', false, false), ('DTINTA', 't', false, false);
insert into drept_op values ('DSURSA', 'System', false), ('DSURSA', 'Vanzari', true);
insert into emitent_menukwr values ('DSURSA', 'System', 'Backup');)");
    const QStringList before{"Gestiune=false", "menu:System/Vantor"};
    auto reset = [&] {
        check->exec(R"(delete from drept_op where operator in ('DTINTA', 'DNOU');
delete from emitent_menukwr where emitent in ('DTINTA', 'DNOU');
delete from emitent_eu_banca_interzis where emitent in ('DTINTA', 'DNOU');
insert into drept_op values ('DTINTA', 'Gestiune', false);
insert into emitent_menukwr values ('DTINTA', 'System', 'Vantor');)");
    };
    QStringList everything{"menu:System/Vantor"};
    for (QSqlQuery q = check->exec("select aplicatie from aplicatie"); q.next();)
        everything << q.value(0).toString() + (q.value(0).toString() == "Gestiune" ? "=false" : "=true");
    const int days = check->scalar("select coalesce(nr_zile_prezentare_doc, 0) from emitent where emitent = 'DTINTA'").toInt();

    const struct {
        const char* what;
        std::function<void(Utilizatori&)> run;
        const char* refused;
        QStringList written;  // DTINTA's rights after it
    } operations[] = {
        {"the copy of rights", [](Utilizatori& u) { u.copyRightsFrom("DSURSA"); }, "drepturile nu pot fi copiate.",
         {"System=true", "Vanzari=true", "menu:System/Backup"}},
        {"all rights", [](Utilizatori& u) { u.grantAllApplications(); }, "drepturile nu pot fi acordate.",
         everything},
        {"a new application",
         [](Utilizatori& u) {
             u.dsDrept_Op->append();
             u.dsDrept_Op->setValue("aplicatie", "Vanzari");
             u.dsDrept_Op->setValue("da_nu_scriere", false);
             u.dsDrept_Op->post();
         },
         "randul nou nu poate fi adaugat.", before + QStringList{"Vanzari=false"}},
        {"a new forbidden account",
         [](Utilizatori& u) {
             u.dsemitent_eu_banca_interzis->append();
             u.dsemitent_eu_banca_interzis->setValue("banca", "BCR");
             u.dsemitent_eu_banca_interzis->setValue("cont_banca", "RO49");
             u.dsemitent_eu_banca_interzis->post();
         },
         "randul nou nu poate fi adaugat.", before + QStringList{"cont:BCR/RO49"}},
    };
    const struct {
        const char* what;
        std::function<void(Dataset&)> begin;
        const char* says;  // none: the rights are written
    } targets[] = {
        {"a new row typed as a stored user",
         [](Dataset& d) {
             d.append();
             fillRequired(d, "DTINTA");
         },
         "Salvati intai utilizatorul: "},
        {"a new row typed as a new user",
         [](Dataset& d) {
             d.append();
             fillRequired(d, "DNOU");
         },
         "Salvati intai utilizatorul: "},
        {"a stored user whose code is being changed",
         [](Dataset& d) {
             EXPECT_TRUE(d.locate("emitent", "DTINTA"));
             d.edit();
             d.setValue("emitent", "DNOU");
         },
         "Salvati sau anulati intai schimbarea codului utilizatorului: "},
        {"a stored user with another change pending",
         [](Dataset& d) {
             EXPECT_TRUE(d.locate("emitent", "DTINTA"));
             d.edit();
             d.setValue("nr_zile_prezentare_doc", 5);
         },
         nullptr},
    };

    Utilizatori users;
    Dataset& d = *users.dsemitent;
    for (const auto& op : operations) {
        for (const auto& t : targets) {
            SCOPED_TRACE(QString("%1 onto %2").arg(op.what, t.what).toStdString());
            reset();
            users.open();
            t.begin(d);
            const Dataset::State pending = d.state();
            QString refusal;
            try {
                op.run(users);
            } catch (const Error& e) {
                refusal = e.message();
            }
            if (t.says) {
                EXPECT_EQ(refusal, QString(t.says) + op.refused);
                EXPECT_EQ(owned("DTINTA"), sorted(before));
            } else {
                EXPECT_EQ(refusal, "");
                EXPECT_EQ(owned("DTINTA"), sorted(op.written));
            }
            EXPECT_EQ(owned("DNOU"), QStringList());
            // the user row is not posted first
            EXPECT_EQ(d.state(), pending);
            EXPECT_EQ(check->scalar("select count(*) from emitent where emitent = 'DNOU'").toInt(), 0);
            EXPECT_EQ(check->scalar("select coalesce(nr_zile_prezentare_doc, 0) from emitent where emitent = 'DTINTA'")
                          .toInt(),
                      days);
            d.cancel();
        }
    }

    // the window's buttons: a code typed into the open cell counts, and the
    // copy is refused before its source is asked for
    TfrmUtilizatori w;
    w.show();
    QStringList dialogs;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, qApp, [&] {
        if (auto* modal = QApplication::activeModalWidget()) {
            dialogs << modal->objectName();
            modal->close();
        }
    });
    watch.start();
    const struct {
        const char* what;
        QPushButton* button;
        const char* refused;
    } buttons[] = {{"copy", w.Button2, "drepturile nu pot fi copiate."},
                   {"all rights", w.Button1, "drepturile nu pot fi acordate."}};
    const struct {
        const char* what;
        bool newRow;
        const char* typed;
        const char* says;
    } rows[] = {{"new row", true, "DTINTA", "Salvati intai utilizatorul: "},
                {"code changed", false, "DNOU", "Salvati sau anulati intai schimbarea codului utilizatorului: "}};
    for (const auto& b : buttons) {
        for (const auto& r : rows) {
            SCOPED_TRACE(QString("%1, %2").arg(b.what, r.what).toStdString());
            reset();
            sink.texts.clear();
            if (r.newRow)
                w.cxGrid1->navigate(KwrGrid::NavButton::Insert);
            else
                ASSERT_TRUE(w.dsemitent->locate("emitent", "DTINTA"));
            ClientGridModel* m = w.cxGrid1->clientModel();
            const QModelIndex cell = m->indexOfSourceRow(r.newRow ? ClientGridModel::kInsertRow : w.dsemitent->recNo(),
                                                         m->fieldIndex("emitent"));
            w.cxGrid1->view()->setCurrentIndex(cell);
            w.cxGrid1->view()->edit(cell);
            auto* line = qobject_cast<QLineEdit*>(w.cxGrid1->view()->indexWidget(cell));
            ASSERT_NE(line, nullptr);
            line->setText(r.typed);
            b.button->click();
            EXPECT_EQ(sink.texts, QStringList{QString(r.says) + b.refused});
            EXPECT_EQ(dialogs, QStringList());
            EXPECT_EQ(owned("DTINTA"), sorted(before));
            EXPECT_EQ(owned("DNOU"), QStringList());
            EXPECT_EQ(w.dsemitent->state(), r.newRow ? Dataset::State::Insert : Dataset::State::Edit);
            EXPECT_EQ(check->scalar("select count(*) from emitent where emitent = 'DNOU'").toInt(), 0);
            w.dsemitent->cancel();
        }
    }
    watch.stop();
    w.close();
    check->exec("delete from drept_op where operator in ('DSURSA', 'DTINTA'); "
                "delete from emitent_menukwr where emitent in ('DSURSA', 'DTINTA'); "
                "delete from emitent where emitent in ('DSURSA', 'DTINTA')");
    audit();
}

// A user's rights (applications, forbidden accounts, menu entries) go with
// it: deleted with the user, moved to its new code, in the transaction of
// the user's row and its audit row. Its password history, failed log-ins
// and the rows naming it as author stay; a later user of the old code, or of
// a code someone's rights were left under, starts with none.
TEST_F(UsersTest, AUsersRightsGoWithItsDeleteAndRename)
{
    check->exec(R"(insert into emitent (emitent, operator_parola, da_nu_modif_data_livrare, da_nu_stoc_scad_anul)
values ('DR1', 'r', false, false);
insert into drept_op values ('DR1', 'System', true), ('DR1', 'Vanzari', false);
insert into emitent_eu_banca_interzis values ('DR1', 'BCR', 'RO49');
insert into emitent_menukwr values ('DR1', 'System', 'Backup');
insert into vantor_schimbare_parola (emitent, parola) values ('DR1', 'vechi');
insert into vantor_esuat (emitent) values ('DR1');
insert into vantor_log_apl (utiliz, aplic, actiune) values ('DR1', 'System', 'in');
insert into drept_op values ('DR2', 'Gestiune', true), ('DR3', 'Gestiune', true);
insert into emitent_menukwr values ('DR3', 'System', 'Vantor');)");
    const QStringList own = sorted({"System=true", "Vanzari=false", "menu:System/Backup", "cont:BCR/RO49"});
    const QStringList leftOver{"Gestiune=true"};

    TfrmUtilizatori w;
    w.show();
    Dataset& d = *w.dsemitent;

    // a rename or delete whose audit row is refused changes no right either
    check->exec(R"(create function refuse_log() returns trigger language plpgsql as $$
begin
  if new.utiliz_editat = 'DR1' then raise exception 'log refused'; end if;
  return new;
end $$;
create trigger refuse_log before insert on vantor_log_apl for each row execute function refuse_log();)");
    const struct {
        const char* what;
        std::function<void()> change;
    } refused[] = {{"rename",
                    [&] {
                        d.edit();
                        d.setValue("emitent", "DR2");
                        d.post();
                    }},
                   {"delete", [&] { d.remove(); }}};
    for (const auto& r : refused) {
        ASSERT_TRUE(d.locate("emitent", "DR1"));
        EXPECT_THROW(r.change(), DbError) << r.what;
        d.cancel();
        EXPECT_EQ(owned("DR1"), own) << r.what;
        EXPECT_EQ(owned("DR2"), leftOver) << r.what;
    }
    check->exec("drop trigger refuse_log on vantor_log_apl; drop function refuse_log()");

    // renamed with a change of one of its rights still pending: that is
    // stored, then moved with the rest
    ASSERT_TRUE(d.locate("emitent", "DR1"));
    ASSERT_TRUE(w.dsDrept_Op->locate("aplicatie", "Vanzari"));
    w.dsDrept_Op->edit();
    w.dsDrept_Op->setValue("da_nu_scriere", true);
    d.edit();
    d.setValue("emitent", "DR2");
    d.post();
    const QStringList moved = sorted({"System=true", "Vanzari=true", "menu:System/Backup", "cont:BCR/RO49"});
    EXPECT_EQ(owned("DR2"), moved);
    EXPECT_EQ(owned("DR1"), QStringList());
    EXPECT_EQ(kept("DR1"), "1/1/1");
    // the details list the stored code's rows at once, and take new ones for it
    EXPECT_EQ(d.text("emitent"), "DR2");
    EXPECT_EQ(listed(*w.dsDrept_Op, {"operator", "aplicatie", "da_nu_scriere"}),
              QStringList({"DR2/System/true", "DR2/Vanzari/true"}));
    EXPECT_EQ(w.gridDreptOp->model()->rowCount(), 2);
    EXPECT_EQ(listed(*w.dsemitent_eu_banca_interzis, {"emitent", "banca", "cont_banca"}),
              QStringList({"DR2/BCR/RO49"}));
    w.dsDrept_Op->append();
    w.dsDrept_Op->setValue("aplicatie", "Gestiune");
    w.dsDrept_Op->setValue("da_nu_scriere", false);
    w.dsDrept_Op->post();
    EXPECT_EQ(owned("DR2"), sorted(moved + QStringList{"Gestiune=false"}));

    // new users of the old code and of a code with rights left under it
    for (const char* code : {"DR1", "DR3"}) {
        d.append();
        fillRequired(d, code);
        d.setValue("operator_parola", "n");
        d.post();
        EXPECT_EQ(owned(code), QStringList()) << code;
        EXPECT_EQ(w.dsDrept_Op->recordCount(), 0) << code;
    }

    ASSERT_TRUE(d.locate("emitent", "DR2"));
    d.remove();
    EXPECT_EQ(owned("DR2"), QStringList());
    EXPECT_EQ(kept("DR1"), "1/1/1");
    d.append();
    fillRequired(d, "DR2");
    d.post();
    EXPECT_EQ(owned("DR2"), QStringList());
    EXPECT_EQ(audit(), QStringList({"schimbare nume utilizator:DR1", "adaugare utilizator:DR1",
                                    "adaugare utilizator:DR3", "stergere utilizator:DR2",
                                    "adaugare utilizator:DR2"}));
    w.close();
    check->exec("delete from emitent where emitent in ('DR1', 'DR2', 'DR3'); "
                "delete from vantor_schimbare_parola where emitent = 'DR1'; "
                "delete from vantor_esuat where emitent = 'DR1'; delete from vantor_log_apl where utiliz = 'DR1'");
}
