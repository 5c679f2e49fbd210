#include "MenuRights.h"

#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "data/Error.h"

#include <QHash>

#include <functional>

namespace kwr::admin {

namespace {

const char* kMeniuAplicatieSql = R"(with recursive menukwrR as (
  select distinct on (aplicatie) aplicatie, cast(null as varchar(50)) as menukwr,
         cast(null as varchar(50)) as aplicatie_sup, cast(null as varchar(50)) as menukwr_sup,
         cast(0 as integer) as scv, cast(0 as integer) as nivel, cast(aplicatie as text) as ordine
    from menukwr where menukwr.menukwr_sup is null
  union all
  select menukwr.*, cast(1 as integer) as nivel,
         cast(aplicatie as text) || to_char(scv, '0999') || menukwr as ordine
    from menukwr where menukwr.menukwr_sup is null
  union all
  select menukwr.*, nivel + 1 as nivel,
         ordine || '^' || to_char(menukwr.scv, '0999') || menukwr.menukwr as ordine
    from menukwrR inner join menukwr on menukwrR.aplicatie = menukwr.aplicatie_sup
                                     and menukwrR.menukwr = menukwr.menukwr_sup )
select * from menukwrR order by ordine)";

const char* kAppEmitentSql = R"(with recursive submenu as (
  select distinct on (emitent_menukwr.emitent, emitent_menukwr.aplicatie) emitent_menukwr.emitent,
         emitent.lang, emitent_menukwr.aplicatie, cast(null as varchar(50)) as menukwr,
         cast(null as varchar(50)) as aplicatie_sup, cast(null as varchar(50)) as menukwr_sup,
         cast(0 as integer) as scv, cast(0 as integer) as nivel, emitent_menukwr.aplicatie as ordine
    from emitent_menukwr inner join emitent on emitent_menukwr.emitent = emitent.emitent
  union all
  select emitent_menukwr.emitent, emitent.lang, menukwr.*, cast(1 as integer) as nivel,
         menukwr.aplicatie || to_char(menukwr.scv, '0999') as ordine
    from menukwr
    inner join emitent_menukwr on menukwr.aplicatie = emitent_menukwr.aplicatie
                              and menukwr.menukwr = emitent_menukwr.menukwr
    inner join emitent on emitent_menukwr.emitent = emitent.emitent
   where menukwr.aplicatie_sup is null or menukwr.menukwr_sup is null
  union all
  select emitent_menukwr.emitent, emitent.lang, menukwr.*, nivel + 1 as nivel,
         ordine || to_char(menukwr.scv, '0999') as ordine
    from submenu
    inner join menukwr on submenu.aplicatie = menukwr.aplicatie_sup and submenu.menukwr = menukwr.menukwr_sup
    inner join emitent_menukwr on menukwr.aplicatie = emitent_menukwr.aplicatie
                              and menukwr.menukwr = emitent_menukwr.menukwr
                              and submenu.emitent = emitent_menukwr.emitent
    inner join emitent on emitent_menukwr.emitent = emitent.emitent )
select submenu.*, coalesce(menukwr_lang.menukwr_lang, submenu.menukwr) as menukwr_lang
  from submenu
  left outer join menukwr_lang on submenu.aplicatie = menukwr_lang.aplicatie
                              and submenu.menukwr = menukwr_lang.menukwr
                              and submenu.lang = menukwr_lang.lang
 where submenu.emitent = :pEmitent
 order by emitent, aplicatie, ordine ;)";

}  // namespace

MenuRights::MenuRights(QObject* parent) : QObject(parent)
{
    pgMeniuAplicatie = new Dataset(dmKWR->pgConn, kMeniuAplicatieSql, this);
    pgAppEmitent = new Dataset(dmKWR->pgConn, kAppEmitentSql, this);
    pgEmitent = new Dataset(dmKWR->pgConn,
                            "select emitent from emitent where not discontinued and operator_parola is "
                            "not null order by emitent",
                            this);
    for (Dataset* d : {pgMeniuAplicatie, pgAppEmitent, pgEmitent})
        d->setReadOnly(true);
}

MenuNodes MenuRights::buildTree(Dataset& rows)
{
    // each entry is found by its path of indexes: the nodes move as siblings are added
    MenuNodes tree;
    QHash<QString, int> apps;
    QHash<QString, QList<int>> entries;  // "aplicatie\x1fmenukwr"
    auto key = [](const QString& a, const QString& m) { return a + QChar(0x1f) + m; };
    for (int r = 0; r < rows.recordCount(); ++r) {
        rows.setRecNo(r);
        const QString app = rows.text("aplicatie");
        if (rows.value("nivel").toInt() == 0) {
            apps.insert(app, tree.size());
            tree.append({app, {}});
            continue;
        }
        QList<int> parent;
        if (rows.isNull("menukwr_sup")) {
            if (!apps.contains(app))
                continue;
            parent = {apps.value(app)};
        } else {
            const QString k = key(rows.text("aplicatie_sup"), rows.text("menukwr_sup"));
            if (!entries.contains(k))
                continue;  // an entry whose parent is not listed (not granted) is not shown
            parent = entries.value(k);
        }
        MenuNode* p = &tree[parent[0]];
        for (int i = 1; i < parent.size(); ++i)
            p = &p->children[parent[i]];
        parent.append(p->children.size());
        p->children.append({rows.text("menukwr"), {}});
        entries.insert(key(app, rows.text("menukwr")), parent);
    }
    return tree;
}

int MenuRights::FindTopLevelNode(const QString& text, const MenuNodes& nodes)
{
    for (int i = 0; i < nodes.size(); ++i)
        if (nodes[i].text.compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const MenuNode* MenuRights::nodeAt(const MenuNodes& nodes, const QList<int>& path)
{
    const MenuNodes* level = &nodes;
    const MenuNode* n = nullptr;
    for (int i : path) {
        if (i < 0 || i >= level->size())
            return nullptr;
        n = &level->at(i);
        level = &n->children;
    }
    return n;
}

void MenuRights::loadMenu()
{
    pgMeniuAplicatie->close();
    pgMeniuAplicatie->open();
    menu = buildTree(*pgMeniuAplicatie);
}

QString MenuRights::reopenUsers()
{
    const bool wasOpen = pgEmitent->isOpen();
    const QString current = wasOpen && !pgEmitent->isEmpty() ? pgEmitent->text("emitent") : QString();
    pgEmitent->requery();
    if (!wasOpen || current.isEmpty() || !pgEmitent->locate("emitent", current))
        pgEmitent->first();
    return pgEmitent->isEmpty() ? QString() : pgEmitent->text("emitent");
}

QStringList MenuRights::users() const
{
    QStringList out;
    for (int r = 0; r < pgEmitent->recordCount(); ++r)
        out << pgEmitent->value(r, 0).toString();
    return out;
}

QString MenuRights::shownUser() const
{
    return pgAppEmitent->isOpen() ? pgAppEmitent->param("pEmitent").toString() : QString();
}

void MenuRights::loadUser(const QString& emitent)
{
    if (!emitent.isEmpty() && pgEmitent->isOpen())
        pgEmitent->locate("emitent", emitent);
    pgAppEmitent->setParam("pEmitent", emitent);
    pgAppEmitent->close();
    pgAppEmitent->open();
    userMenu = buildTree(*pgAppEmitent);
    unsaved_ = false;
}

QString MenuRights::refusalText(Move m, const QString& text)
{
    switch (m) {
    case Move::Done: break;
    case Move::Unnamed: return QStringLiteral("Nodul nu are denumire.");
    case Move::NotABranch: return QStringLiteral("Acest nod nu se poate selecta.");
    case Move::AppThere: return QStringLiteral("Aplicatia a fost selectata.");
    case Move::BranchThere: return QStringLiteral("Optiunea \"%1\" exista deja.").arg(text);
    }
    return {};
}

MenuRights::Move MenuRights::moveApplication(int app)
{
    if (app < 0 || app >= menu.size())
        return Move::NotABranch;
    if (FindTopLevelNode(menu[app].text, userMenu) >= 0)
        return Move::AppThere;
    userMenu.append(menu[app]);
    unsaved_ = true;
    return Move::Done;
}

MenuRights::Move MenuRights::moveBranch(const QList<int>& path)
{
    const MenuNode* s = nodeAt(menu, path);
    if (!s)
        return Move::NotABranch;
    if (s->text.isEmpty())
        return Move::Unnamed;
    if (path.size() != 2)
        return Move::NotABranch;
    const QString app = menu[path[0]].text;
    // the same entry under an entry of the application's name, at any depth
    std::function<bool(const MenuNodes&, const QString&)> has = [&](const MenuNodes& nodes, const QString& parent) {
        for (const MenuNode& n : nodes)
            if ((n.text == s->text && !parent.isNull() && parent == app) || has(n.children, n.text))
                return true;
        return false;
    };
    if (has(userMenu, QString()))
        return Move::BranchThere;
    int t = FindTopLevelNode(app, userMenu);
    if (t < 0) {
        t = userMenu.size();
        userMenu.append({app, {}});
    }
    userMenu[t].children.append(*s);
    unsaved_ = true;
    return Move::Done;
}

void MenuRights::removeNode(const QList<int>& path)
{
    if (path.isEmpty() || !nodeAt(userMenu, path))
        return;
    MenuNodes* level = &userMenu;
    for (int i = 0; i + 1 < path.size(); ++i)
        level = &(*level)[path[i]].children;
    level->removeAt(path.last());
    unsaved_ = true;
}

void MenuRights::save(const QString& emitent)
{
    if (emitent.isEmpty())
        throw Error(QStringLiteral("Alegeti utilizatorul."));
    struct Row {
        QString app, entry;
    };
    QList<Row> rows;
    std::function<void(const QString&, const MenuNodes&)> walk = [&](const QString& app, const MenuNodes& nodes) {
        for (const MenuNode& n : nodes) {
            rows.append({app, n.text});
            walk(app, n.children);
        }
    };
    for (const MenuNode& app : userMenu)
        walk(app.text, app.children);
    Connection& c = *dmKWR->pgConn;
    {
        // the whole menu or nothing
        Transaction t(c);
        c.exec("delete from emitent_menukwr where emitent = :emitent", {{"emitent", emitent}});
        for (const Row& r : rows)
            c.exec("insert into emitent_menukwr(emitent, aplicatie, menukwr) values (:emitent, :aplicatie, :menukwr)",
                   {{"emitent", emitent}, {"aplicatie", r.app}, {"menukwr", r.entry}});
        t.commit();
    }
    unsaved_ = false;
}

}  // namespace kwr::admin
