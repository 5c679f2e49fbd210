#include "ReportFilters.h"

#include "core/RunTime.h"
#include "core/TdmKWR.h"

#include <QPointer>
#include <QRegularExpression>

namespace kwr::masterdata {

namespace {

const QString kTicked = QStringLiteral("da_nu_listare");

// The chosen keys as one bound value: a text[] literal.
QString arrayLiteral(const QStringList& keys)
{
    QStringList items;
    for (QString k : keys) {
        k.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        k.replace(QLatin1Char('"'), QLatin1String("\\\""));
        items << QLatin1Char('"') + k + QLatin1Char('"');
    }
    return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString partnerSource(const QString& filter)
{
    const QString f = filter.trimmed();
    return QStringLiteral("select partener.partener as partener , cast(false as  bool) as da_nu_listare, "
                          "partener.gr_partener, partener.cod_cci, partener.localit from partener "
                          "where not discontinued %1order by partener")
        .arg(f.isEmpty() ? QString() : QStringLiteral("and ") + f + QLatin1Char(' '));
}

QString articleSource(const QString& filter)
{
    const QString f = filter.trimmed();
    return QStringLiteral("select articol.articol as articol , cast(false as  bool) as da_nu_listare, "
                          "articol.grupa_articol, articol.cod_art from articol %1order by articol")
        .arg(f.isEmpty() ? QString() : QStringLiteral("where ") + f + QLatin1Char(' '));
}

const QString kPartnersOfGroups = QStringLiteral(
    "select * from  temp_partener_listare where gr_partener in (select gr_partener from "
    "temp_grupe_partener_listare where da_nu_listare) or gr_partener is null");
const QString kArticlesOfGroups = QStringLiteral(
    "select * from  temp_articol_listare where grupa_articol in (select grupa_articol from "
    "temp_grupe_articol_listare where da_nu_listare) or grupa_articol is null");
const QString kTickedArticles =
    QStringLiteral("articol in (select articol from temp_articol_listare where da_nu_listare) ");
const QString kTickedPartners =
    QStringLiteral("partener in (select partener from temp_partener_listare where da_nu_listare) ");

}  // namespace

// Drops the scratch tables of the lists a builder showed, however it ends.
class ReportFilters::Scope {
public:
    ~Scope()
    {
        for (MultiSelectList* l : lists_)
            l->drop();
    }
    MultiSelectList& use(MultiSelectList& l)
    {
        if (!lists_.contains(&l))
            lists_ << &l;
        return l;
    }

private:
    QList<MultiSelectList*> lists_;
};

ReportFilters::ReportFilters(Connection* pg, Connection* odbc) : pg_(pg), odbc_(odbc) {}

ReportFilters::~ReportFilters() = default;

MultiSelectList& ReportFilters::picker(PickerKind kind)
{
    auto& slot = pickers_[size_t(kind)];
    if (!slot) {
        const bool onPg = kind == PickerKind::Partner || kind == PickerKind::PartnerGroup;
        slot = std::make_unique<MultiSelectList>(kind, onPg ? pg_ : odbc_);
    }
    return *slot;
}

bool ReportFilters::convertsPartners(const QString& reportCode)
{
    static const QStringList codes{"CLFNeincGrup", "CLBalCContGrup", "CLBalDContGrup", "CLBalDGrup"};
    return codes.contains(reportCode);
}

QString ReportFilters::prefix(const ReportArgs& a)
{
    const QString v = a.vview.trimmed();
    if (v.isEmpty())
        return {};
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*(\\.[A-Za-z_][A-Za-z0-9_$]*)?$"));
    if (!name.match(v).hasMatch())
        throw Error(QStringLiteral("\"%1\" nu este numele unei surse de raport.").arg(v));
    return v + QLatin1Char('.');
}

QString ReportFilters::addCondition(const ReportArgs& a, const QString& condition)
{
    const QString w = a.vwhere.trimmed();
    if (!w.isEmpty())
        return w + QStringLiteral(" and ") + condition;
    return QStringLiteral("where ") + condition;
}

void ReportFilters::scrie_data_list(Connection& c, const QDate& vdata_incep, const QDate& vdata_sf,
                                    const QDate& vdata_incep_f, const QDate& vdata_sf_f,
                                    const QDate& vdata_incep_bal, const QDate& vdata_sf_bal)
{
    const int n = c.execAffected(QStringLiteral("update data_list set data_incep     = :d1, data_sf        = :d2, "
                                                "data_incep_f   = :d3, data_sf_f      = :d4, "
                                                "data_incep_bal = :d5, data_sf_bal    = :d6"),
                                 {{"d1", vdata_incep}, {"d2", vdata_sf}, {"d3", vdata_incep_f}, {"d4", vdata_sf_f},
                                  {"d5", vdata_incep_bal}, {"d6", vdata_sf_bal}});
    if (n < 1)
        throw Error(QStringLiteral("Tabela data_list nu are niciun rand: perioada raportului nu poate fi "
                                   "scrisa. Adaugati randul perioadelor si reluati raportul."));
}

void ReportFilters::open(ReportArgs& a, const QString& where, const QVariantMap& params)
{
    if (!a.vds)
        throw Error(QStringLiteral("Raportul nu are setul de date."));
    Connection* c = a.vds->connection();
    if (!c)
        throw Error(QStringLiteral("Setul de date al raportului nu are conexiune."));
    a.vds->close();
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        a.vds->setParam(it.key(), it.value());
    a.vds->setSql(a.vsql + QLatin1Char(' ') + where + QLatin1Char(' ') + a.vorder);
    // the periods the report's views read are this report's until it is open
    Transaction tx(*c);
    scrie_data_list(*c, a.vdata_incep, a.vdata_sf, a.vdata_incep_f, a.vdata_sf_f, a.vdata_incep_bal,
                    a.vdata_sf_bal);
    try {
        a.vds->open();
    } catch (...) {
        a.vds->close();
        throw;
    }
    tx.commit();
}

bool ReportFilters::CreateSql(const QString& partenerfiltru, bool chp, bool chgrp, ReportArgs& a)
{
    vFilterMark.clear();
    if (a.vds)
        a.vds->close();
    if (!chp && !chgrp) {
        open(a, a.vwhere.trimmed(), {});
        return true;
    }
    const QString v = prefix(a);
    Scope scope;
    if (chgrp) {
        MultiSelectList& groups = scope.use(picker(PickerKind::PartnerGroup));
        PickerShowing g{.uniqueKeys = true};  // the groups' keys, or distinct new codes that are never NULL
        if (convertsPartners(a.reportCode))
            g.source = QStringLiteral("select distinct partener_nou as gr_partener, partener_nou as grupa_partener , "
                                      "cast(false as  bool) as da_nu_listare from Partener_conversie order by "
                                      "partener_nou ");
        groups.prepare(g);
        if (!showPicker(groups))
            return false;
        if (chp) {
            MultiSelectList& partners = scope.use(picker(PickerKind::Partner));
            partners.prepare({partnerSource(partenerfiltru), kPartnersOfGroups, true});
            if (!showPicker(partners))
                return false;
            open(a,
                 addCondition(a, v + QStringLiteral("partener in (select partener from partener where "
                                                    "partener.partener = any (cast(:kwr_filtru_partener as text[]))) ")),
                 {{QStringLiteral("kwr_filtru_partener"), arrayLiteral(partners.keys())}});
        } else if (convertsPartners(a.reportCode)) {
            open(a,
                 addCondition(a, v + QStringLiteral("partener in (select partener_vechi from partener_conversie where "
                                                    "partener_conversie.partener_nou = any (cast(:kwr_filtru_grupa as "
                                                    "text[]))) ")),
                 {{QStringLiteral("kwr_filtru_grupa"), arrayLiteral(groups.keys())}});
        } else {
            open(a,
                 addCondition(a, v + QStringLiteral("partener in (select partener from partener where "
                                                    "partener.gr_partener = any (cast(:kwr_filtru_grupa as text[]))) ")),
                 {{QStringLiteral("kwr_filtru_grupa"), arrayLiteral(groups.keys())}});
        }
    } else {
        MultiSelectList& partners = scope.use(picker(PickerKind::Partner));
        partners.prepare({partnerSource(partenerfiltru), QStringLiteral("select * from  temp_partener_listare"), true});
        if (!showPicker(partners))
            return false;
        open(a,
             addCondition(a, QStringLiteral("case when ") + v
                                 + QStringLiteral("partener = any (cast(:kwr_filtru_partener as text[])) then true else "
                                                  "false end ")),
             {{QStringLiteral("kwr_filtru_partener"), arrayLiteral(partners.keys())}});
    }
    vFilterMark = QStringLiteral("(F)");
    return true;
}

bool ReportFilters::CreateSql1(const QString& partenerfiltru, bool chp, bool chgrp, bool chloc, ReportArgs& a)
{
    vFilterMark.clear();
    if (a.vds)
        a.vds->close();
    if (!chp && !chgrp && !chloc) {
        open(a, a.vwhere.trimmed(), {});
        return true;
    }
    const QString v = prefix(a);
    Scope scope;
    QStringList parts;  // the conditions of the lists accepted; a cancelled one adds nothing
    if (chgrp) {
        MultiSelectList& groups = scope.use(picker(PickerKind::PartnerGroup));
        groups.prepare();
        if (showPicker(groups)) {
            if (chp) {
                MultiSelectList& partners = scope.use(picker(PickerKind::Partner));
                partners.prepare({partnerSource(partenerfiltru), kPartnersOfGroups, true});
                if (showPicker(partners))
                    parts << v + kTickedPartners;
            } else {
                parts << v + QStringLiteral("partener in (select partener from partener where partener.gr_partener in "
                                            "(select gr_partener from temp_grupe_partener_listare where "
                                            "da_nu_listare)) ");
            }
        }
    } else if (chp) {
        MultiSelectList& partners = scope.use(picker(PickerKind::Partner));
        partners.prepare({partnerSource(partenerfiltru), QStringLiteral("select * from  temp_partener_listare"), true});
        if (showPicker(partners))
            parts << v + kTickedPartners;
    }
    if (chloc) {
        MultiSelectList& locations = scope.use(picker(PickerKind::Location));
        locations.prepare({QStringLiteral("select loc.loc as loc , cast(false as  bool) as da_nu_listare from loc  "
                                          "where not discontinued order by loc"),
                           {},
                           true});
        if (showPicker(locations))
            parts << v + QStringLiteral("loc in (select loc from  temp_loc_listare where da_nu_listare) ");
    }
    QString w;
    if (a.reportCode == QLatin1String("CLAvExpNefacturate"))
        w = QStringLiteral(" where coalesce(tip_doc_factura,null) is null ")
            + (parts.isEmpty() ? QString() : QStringLiteral("and ") + parts.join(QStringLiteral(" and ")));
    else if (!parts.isEmpty())
        w = QStringLiteral("where ") + parts.join(QStringLiteral(" and "));
    open(a, w, {});
    if (!parts.isEmpty())
        vFilterMark = QStringLiteral("(F)");
    return true;
}

bool ReportFilters::CreateSqlArticol(const QString& articolfiltru, bool cha, bool chgra, ReportArgs& a)
{
    vFilterMark.clear();
    if (a.vds)
        a.vds->close();
    if (!cha && !chgra) {
        open(a, a.vwhere.trimmed(), {});
        return true;
    }
    const QString v = prefix(a);
    Scope scope;
    if (chgra) {
        MultiSelectList& groups = scope.use(picker(PickerKind::ArticleGroup));
        groups.prepare();
        if (!showPicker(groups))
            return false;
        if (!cha) {
            open(a,
                 addCondition(a, v + QStringLiteral("articol in (select articol from articol where articol.grupa_articol "
                                                    "in (select grupa_articol from temp_grupe_articol_listare where "
                                                    "da_nu_listare)) ")),
                 {});
            vFilterMark = QStringLiteral("(F)");
            return true;
        }
    }
    MultiSelectList& articles = scope.use(picker(PickerKind::Article));
    articles.prepare({articleSource(articolfiltru),
                      chgra ? kArticlesOfGroups : QStringLiteral("select * from  temp_articol_listare"), true});
    if (!showPicker(articles))
        return false;
    open(a, addCondition(a, v + kTickedArticles), {});
    vFilterMark = QStringLiteral("(F)");
    return true;
}

bool ReportFilters::CreateSqlPartenerArticol(const QString& articolfiltru, bool cha, bool chp, ReportArgs& a)
{
    vFilterMark.clear();
    if (a.vds)
        a.vds->close();
    if (!cha && !chp) {
        open(a, a.vwhere.trimmed(), {});
        return true;
    }
    const QString v = prefix(a);
    Scope scope;
    if (chp) {
        // the partner list as it offers itself: every active partner
        MultiSelectList& partners = scope.use(picker(PickerKind::Partner));
        partners.prepare();
        if (!showPicker(partners))
            return false;
    }
    QString articleCondition = QStringLiteral("articol in (select articol from articol) ");
    if (cha) {
        MultiSelectList& articles = scope.use(picker(PickerKind::Article));
        articles.prepare({articleSource(articolfiltru), QStringLiteral("select * from  temp_articol_listare"), true});
        if (!showPicker(articles))
            return false;
        articleCondition = kTickedArticles;
    }
    ReportArgs withArticles = a;
    withArticles.vwhere = addCondition(a, v + articleCondition);
    const QString where = chp ? addCondition(withArticles, v + kTickedPartners) : withArticles.vwhere;
    open(a, where, {});
    vFilterMark = QStringLiteral("(F)");
    return true;
}

bool ReportFilters::CreateSqlComisionar(const QString&, bool chc, ReportArgs& a)
{
    vFilterMark.clear();
    if (a.vds)
        a.vds->close();
    if (!chc) {
        open(a, a.vwhere.trimmed(), {});
        return true;
    }
    const QString v = prefix(a);
    Scope scope;
    MultiSelectList& agents = scope.use(picker(PickerKind::Agent));
    agents.prepare();
    if (!showPicker(agents))
        return false;
    open(a, addCondition(a, v + QStringLiteral("comisionar in (select comisionar from temp_comisionar_listare where "
                                               "da_nu_listare) ")),
         {});
    vFilterMark = QStringLiteral("(F)");
    return true;
}

ReportFilters& reportFilters()
{
    static std::unique_ptr<ReportFilters> filters;
    static QPointer<TdmKWR> owner;
    if (!dmKWR)
        throw Error(QStringLiteral("Modulul de date nu este creat."));
    if (!filters || owner != dmKWR) {
        filters = std::make_unique<ReportFilters>(dmKWR->pgConn, dmKWR->conKWR);
        owner = dmKWR;
        // the lists end before the data module's connections do
        QObject::connect(dmKWR, &QObject::destroyed, [] { filters.reset(); });
    }
    return *filters;
}

}  // namespace kwr::masterdata
