// Zones, counties, localities, streets, countries and the ISO country list.

#include "core/help/HelpLinks.h"
#include "masterdata/LinkLabel.h"
#include "masterdata/MasterWindow.h"
#include "masterdata/Members.h"
#include "data/Settings.h"

#include <QHBoxLayout>

namespace kwr::masterdata {

namespace {

// The country window's two links beside its filter.
class TaraHooks : public Hooks {
public:
    void created(MasterWindow& w) override
    {
        auto* help = new LinkLabel(QStringLiteral(" help "), &w);
        help->setObjectName(QStringLiteral("labelKWRhelp"));
        auto* iso = new LinkLabel(QStringLiteral(" Codificare ISO a tarilor "), &w);
        iso->setObjectName(QStringLiteral("cxLabel2"));
        QObject::connect(help, &LinkLabel::clicked, &w, [] { openHelp(QStringLiteral("frmTara.htm")); });
        QObject::connect(iso, &LinkLabel::clicked, &w, [] {
            openLink(siteUrl(Settings::instance().value(QStringLiteral("masterdata/iso_codes_host")),
                             QStringLiteral("/wiki/ISO_3166-1")));
        });
        w.topBar()->addWidget(help);
        w.topBar()->addWidget(iso);
    }
};

}  // namespace

QList<Definition> geographyMembers()
{
    return {
        {
            .className = "TfrmZona",
            .caption = "frmZona",
            .dataset = "dsZona",
            .sql = "select * from zona order by zona",
            .table = "zona",
            .columns = {{.field = "zona", .caption = "Zona", .width = 15}, kInactiv},
            .inactiveFilter = true,
            .guard = CloseGuard::None,
        },
        {
            .className = "TfrmJudet",
            .caption = "Judet",
            .dataset = "dsJudet",
            .sql = "select * from judet order by judet",
            .table = "judet",
            .columns = {{.field = "judet", .caption = "Judet", .width = 15},
                        {.field = "zona", .caption = "Zona", .width = 15},
                        {.field = "cod_judet", .caption = "CodJudet", .width = 2},
                        {.field = "cod_postal_judet", .caption = "CodPostalJudet", .width = 3},
                        {.field = "cod_numeric_judet", .width = 2},
                        {.field = "reges_cod_judet"},
                        kInactiv},
            .inactiveFilter = true,
            .filter = FilterBox::Combo,
            .filterColumns = {"judet", "zona"},
            .focusFilter = true,
            .lookups = {{.columns = {"zona"}, .picker = "TfrmZona", .copy = {{"zona", "zona"}}}},
        },
        {
            .className = "TfrmLocalitate",
            .caption = "Localitate",
            .dataset = "dsLocalit",
            .sql = "select * from localit order by localit",
            .table = "localit",
            .columns = {{.field = "localit", .caption = "Localitate", .width = 30},
                        {.field = "judet", .caption = "Judet", .width = 15},
                        kInactiv},
            .inactiveFilter = true,
            .filter = FilterBox::Combo,
            .filterColumns = {"localit", "judet"},
            .filterRow = true,
            .focusFilter = true,
            .lookups = {{.columns = {"judet"}, .picker = "TfrmJudet", .copy = {{"judet", "judet"}}}},
        },
        {
            .className = "Tfrmlocalitate_judet_tara",
            .caption = "frmlocalitate_judet_tara",
            .dataset = "dsLocalitate_judet_tara",
            // one active county per name whatever its case; the same one every
            // time (the first by its exact spelling)
            .sql = "select localitate_judet_tara.localitate, localitate_judet_tara.judet, "
                   "localitate_judet_tara.cod_postal_localitate, localitate_judet_tara.cod_iso_tara, "
                   "judet.cod_judet from localitate_judet_tara left join (select distinct on (upper(judet)) * "
                   "from judet where not discontinued order by upper(judet), judet) as judet "
                   "on upper(localitate_judet_tara.judet)=upper(judet.judet) order by localitate",
            .columns = {{.field = "localitate", .caption = "Localitate"},
                        {.field = "judet", .caption = "Judet"},
                        {.field = "cod_postal_localitate", .caption = "CodPostal"},
                        {.field = "cod_iso_tara", .caption = "Cod ISO Tara"},
                        {.field = "cod_judet", .caption = "CodJudet", .width = 2, .readOnly = true}},
            .filterRow = true,
            .guard = CloseGuard::None,
        },
        {
            .className = "TfrmTara",
            .caption = "Tara",
            .dataset = "dsTara",
            .sql = "select * from  tara order by tara",
            .table = "tara",
            .columns = {{.field = "tara", .caption = "Tara (3)", .width = 3},
                        {.field = "da_nu_ue", .caption = "    UE"},
                        {.field = "den_tara", .caption = "DenumireTara", .width = 50},
                        {.field = "tara_2", .caption = "Tara (2)", .width = 2},
                        {.field = "cod_tara", .caption = "CodTara", .width = 3},
                        kInactiv},
            .inactiveFilter = true,
            .filter = FilterBox::Combo,
            .filterColumns = {"tara", "den_tara"},
            .filterRow = true,
            .focusFilter = true,
            .guard = CloseGuard::Procedures,
            .required = {"da_nu_ue"},
            .hooks = [] { return std::make_unique<TaraHooks>(); },
        },
        {
            .className = "TfrmStrada",
            .caption = "frmStrada",
            .dataset = "dsstrada",
            .db = Db::CompanyOdbc,
            .sql = "select * from strada order by localit,strada",
            .table = "strada",
            .columns = {{.field = "localit", .width = 30}, {.field = "strada", .width = 50}},
            .lookups = {{.columns = {"localit"}, .picker = "TfrmLocalitate", .copy = {{"localit", "localit"}}}},
            .style = "StandardImplicit",
        },
        {
            .className = "TfrmIsoTara",
            .caption = "frmIsoTara",
            .dataset = "dsIsoTara",
            .db = Db::General,
            .sql = "select tara, cod_tara from iso_tara order by tara ;",
            .columns = {{.field = "tara", .caption = "Tara"}, {.field = "cod_tara", .caption = "CodTara"}},
            .filterRow = true,
            .guard = CloseGuard::None,
            .translated = false,
            .okText = "OK",
        },
    };
}

}  // namespace kwr::masterdata
