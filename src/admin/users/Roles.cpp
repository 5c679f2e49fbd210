#include "Roles.h"

#include "core/menu/WindowRegistry.h"
#include "core/proc/TfrmProc.h"
#include "core/window/KwrWindow.h"
#include "masterdata/MasterWindow.h"
#include "platform/Error.h"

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

}  // namespace kwr::admin
