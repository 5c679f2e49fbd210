#include "UserMembers.h"

#include "core/menu/WindowRegistry.h"
#include "core/proc/TfrmProc.h"
#include "core/window/KwrWindow.h"
#include "masterdata/MasterWindow.h"
#include "platform/grid/KwrGrid.h"
#include "data/Error.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSqlQuery>

namespace kwr::admin {

using masterdata::CloseGuard;
using masterdata::Definition;
using masterdata::Hooks;
using masterdata::MasterWindow;

namespace {

// Roles: deleting one still in use would leave users and column rows
// naming a role that is gone.
class RolWinHooks : public Hooks {
public:
    void created(MasterWindow& w) override
    {
        Dataset* ds = w.dataset();
        // the check and the delete see the same rows
        ds->setPostInTransaction(true);
        ds->beforeDelete = [](Dataset& d) { checkRoleUnused(*d.connection(), d.text("rol_win")); };
        // the refusal of a role in use is the only question a deletion gets
        w.cxGrid1->setDeleteConfirmed(false);
    }
};

// The personalisation window's two buttons.
class PersonalizareHooks : public Hooks {
public:
    void created(MasterWindow& w) override
    {
        auto* button1 = new QPushButton(QStringLiteral("Duplicare Inregistrare"), &w);
        button1->setObjectName(QStringLiteral("Button1"));
        auto* button2 = new QPushButton(QStringLiteral("Copiere Personalizare pentru Alt Rol"), &w);
        button2->setObjectName(QStringLiteral("Button2"));
        w.buttonBar()->insertWidget(0, button1);
        w.buttonBar()->insertWidget(1, button2);
        QObject::connect(button1, &QPushButton::clicked, &w, [&w] { guarded([&w] { Button1Click(w); }); });
        QObject::connect(button2, &QPushButton::clicked, &w, [&w] { guarded([&w] { Button2Click(w); }); });
    }

    // "Duplicare Inregistrare": a new row with the current row's values, left
    // for the user to change and save.
    static void Button1Click(MasterWindow& w)
    {
        Dataset* ds = w.dataset();
        if (!ds->isOpen() || (ds->recNo() < 0 && ds->state() != Dataset::State::Insert))
            return;
        DuplicateCurrentRecord(ds);
    }

    // "Copiere Personalizare pentru Alt Rol": the current row's role onto the
    // role chosen; the list is read again whatever happens.
    static void Button2Click(MasterWindow& w)
    {
        Dataset* ds = w.dataset();
        struct Refresh {
            Dataset* ds;
            ~Refresh()
            {
                // a row still refused by the server stays as the user left it
                if (!ds->isEditing())
                    guarded([this] { ds->requery(); });
            }
        } refresh{ds};
        // a row being typed is stored before the table is copied
        ds->post();
        const QString from = ds->isOpen() && ds->recNo() >= 0 ? ds->text(QStringLiteral("rol_win")) : QString();
        if (from.isEmpty())
            throw Error(QStringLiteral("Alegeti un rand al rolului a carui personalizare se copiaza."));
        const std::optional<QSqlRecord> chosen = WindowRegistry::instance().pick(QStringLiteral("Tfrmrol_win"));
        if (!chosen)
            return;
        copyRoleColumns(*ds->connection(), from, chosen->value(QStringLiteral("rol_win")).toString());
    }
};

const QString kWorkPoint = QStringLiteral("partener_punct_lucru");

// B2B accounts: a work point is stored only as one of the account's own
// partner's, and "none" as NULL. The list is closed with the window, once
// its guard has let it close.
class UserExtHooks : public Hooks {
public:
    void created(MasterWindow& w) override
    {
        Dataset* ds = w.dataset();
        QObject::connect(&w, &QDialog::finished, ds, [ds] { ds->close(); });
        ds->beforePost = [pattern = ds->beforePost](Dataset& d) {
            if (pattern)
                pattern(d);
            if (!d.isNull(kWorkPoint) && d.text(kWorkPoint).trimmed().isEmpty())
                d.setValue(kWorkPoint, QVariant());
            checkB2bWorkPoint(*d.connection(), d.value(QStringLiteral("partener")), d.value(kWorkPoint));
        };
    }
};

}  // namespace

Definition rolWinDefinition()
{
    return {
        .className = "Tfrmrol_win",
        .caption = "Roluri",
        .dataset = "dsrol_win",
        .sql = "select * from rol_win order by rol_win",
        .table = "rol_win",
        .columns = {{.field = "rol_win", .caption = "rol", .width = 25},
                    {.field = "rol_win_den", .caption = "denumire_rol", .width = 60}},
        .guard = CloseGuard::None,
        .translated = false,
        .okName = "Button1",
        .okText = "OK",
        .hooks = [] { return std::make_unique<RolWinHooks>(); },
    };
}

void checkRoleUnused(Connection& c, const QString& role)
{
    QStringList uses;
    QSqlQuery users = c.exec(QStringLiteral("select emitent from emitent where rol_win = :r order by emitent"),
                             {{"r", role}});
    QStringList names;
    int count = 0;
    while (users.next()) {
        if (++count <= 5)
            names << users.value(0).toString();
    }
    if (count > 0) {
        QString who = names.join(QStringLiteral(", "));
        if (count > names.size())
            who += QStringLiteral(" si inca %1").arg(count - names.size());
        uses << QStringLiteral("utilizatori (%1)").arg(who);
    }
    const int rows = c.scalar(QStringLiteral("select count(*) from rol_forma_tabela_col where rol_win = :r"),
                              {{"r", role}}).toInt();
    if (rows > 0)
        uses << QStringLiteral("randuri din Personalizare Preluare Documente: %1").arg(rows);
    if (!uses.isEmpty())
        throw Error(QStringLiteral("Rolul %1 este folosit si nu se poate sterge: %2.")
                        .arg(role, uses.join(QStringLiteral("; "))));
}

Definition personalizareDefinition()
{
    return {
        .className = "TfrmPersonalizare",
        .caption = "Personalizare Preluare Documente",
        .dataset = "dsrol_forma_tabela_col",
        .sql = "select * from rol_forma_tabela_col order by rol_win, forma_win",
        .table = "rol_forma_tabela_col",
        .columns = {{.field = "rol_win", .caption = "rol", .width = 25},
                    {.field = "forma_win", .caption = "forma", .width = 25},
                    {.field = "tabela", .width = 40},
                    {.field = "coloana", .width = 40},
                    {.field = "vizibil", .editor = CellEditor::check()}},
        .guard = CloseGuard::None,
        .translated = false,
        .okButton = false,
        .required = {"vizibil"},
        .lookups = {{.columns = {"rol_win"}, .picker = "Tfrmrol_win", .copy = {{"rol_win", "rol_win"}}}},
        .hooks = [] { return std::make_unique<PersonalizareHooks>(); },
    };
}

void copyRoleColumns(Connection& c, const QString& from, const QString& to)
{
    if (from.trimmed().isEmpty() || to.trimmed().isEmpty())
        throw Error(QStringLiteral("Alegeti rolul de la care se copiaza si rolul caruia i se copiaza "
                                   "personalizarea."));
    if (from == to)
        throw Error(QStringLiteral("Personalizarea nu se poate copia pe acelasi rol (%1).").arg(from));
    Transaction t(c);
    c.exec(QStringLiteral("delete from  rol_forma_tabela_col where rol_win = :prol_win"), {{"prol_win", to}});
    c.exec(QStringLiteral("insert into rol_forma_tabela_col (select :prol_nou,forma_win,tabela,coloana,vizibil "
                          "from rol_forma_tabela_col where rol_win = :prol_Vechi)"),
           {{"prol_nou", to}, {"prol_Vechi", from}});
    t.commit();
}

Definition partenerSiPlDefinition()
{
    return {
        .className = "TfrmPartener_si_PL",
        .caption = "Partener si punct de lucru",
        .dataset = "dsPartener",
        .sql = "select * from (select partener, cast(null as varchar(50)) as partener_punct_lucru from partener "
               "union all select partener, partener_punct_lucru from partener_punct_lucru ) as a order by "
               "partener, partener_punct_lucru nulls first ;",
        .columns = {{.field = "partener", .width = 60}, {.field = "partener_punct_lucru", .width = 40}},
        .filterRow = true,
        .guard = CloseGuard::None,
        .translated = false,
    };
}

Definition utilizatoriB2BDefinition()
{
    return {
        .className = "TfrmUtilizatoriB2B",
        .caption = "Utilizatori B2B",
        .dataset = "dsUserExt",
        .sql = "select * from user_ext order by partener, user_ext ;",
        .table = "user_ext",
        .columns = {{.field = "partener", .caption = "Partener", .width = 60},
                    {.field = "user_ext", .caption = "User", .width = 30},
                    // shown as dots and never exported
                    {.field = "p", .caption = "Password", .width = 20, .masked = true},
                    {.field = "partener_punct_lucru", .caption = "PartenerPunctLucru", .width = 40}},
        .filterRow = true,
        .guard = CloseGuard::Standard,
        .translated = false,
        .okButton = false,
        .lookups = {{.columns = {"partener"}, .picker = "TfrmPartener_si_PL", .copy = {{"partener", "partener"}}},
                    {.columns = {"partener_punct_lucru"},
                     .picker = "TfrmPartener_si_PL",
                     .copy = {{"partener_punct_lucru", "partener_punct_lucru"}}}},
        .style = "GalbenFiltru",
        .hooks = [] { return std::make_unique<UserExtHooks>(); },
    };
}

void checkB2bWorkPoint(Connection& c, const QVariant& partner, const QVariant& workPoint)
{
    if (workPoint.isNull())
        return;
    const bool own = c.scalar(QStringLiteral("select exists (select 1 from partener_punct_lucru where partener = "
                                             ":p and partener_punct_lucru = :pl)"),
                              {{"p", partner}, {"pl", workPoint}})
                         .toBool();
    if (!own)
        throw Error(QStringLiteral("Punctul de lucru \"%1\" nu este al partenerului \"%2\": contul B2B poate fi "
                                   "limitat doar la un punct de lucru al partenerului sau.")
                        .arg(workPoint.toString(), partner.toString()));
}

}  // namespace kwr::admin
