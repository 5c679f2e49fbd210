#include "UtilizatoriB2B.h"

#include "masterdata/MasterWindow.h"
#include "platform/Error.h"

namespace kwr::admin {

using masterdata::CloseGuard;
using masterdata::Definition;
using masterdata::Hooks;
using masterdata::MasterWindow;

namespace {

const QString kWorkPoint = QStringLiteral("partener_punct_lucru");

// B2B accounts: a work point is stored only as one of the account's own
// partner's, and "none" as NULL.
class UserExtHooks : public Hooks {
public:
    void created(MasterWindow& w) override
    {
        Dataset* ds = w.dataset();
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
