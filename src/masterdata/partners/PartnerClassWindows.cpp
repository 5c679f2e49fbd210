// The classifications a partner is given: groups and their superiors, dealer
// types, tax-beneficiary types, delivery modes, price policies, commissions
// and goods-transfer types.

#include "masterdata/Members.h"

namespace kwr::masterdata {

QList<Definition> partnerClassMembers()
{
    const ColumnSpec inactiv{.field = "discontinued", .caption = "inactiv"};
    return {
        {
            .className = "TfrmGr_Partener",
            .caption = "frmGr_Partener",
            .dataset = "dsGr_Partener",
            .sql = "select * from gr_partener order by gr_partener",
            .table = "gr_partener",
            .columns = {{.field = "gr_partener", .width = 20},
                        {.field = "gr_partener_den", .width = 50},
                        {.field = "gr_partener_sup", .width = 20},
                        inactiv},
            .inactiveFilter = true,
            .guard = CloseGuard::Modified,
            .lookups = {{.columns = {"gr_partener_sup"},
                         .picker = "TfrmGr_partener_sup",
                         .copy = {{"gr_partener_sup", "gr_partener"}}}},
            .superior = {"gr_partener_sup", "gr_partener"},
        },
        {
            .className = "TfrmGr_partener_sup",
            .caption = "frmGr_partener_sup",
            .dataset = "dsGr_Partener",
            .sql = "select * from gr_partener order by gr_partener",
            .table = "gr_partener",
            .columns = {{.field = "gr_partener", .width = 20}, {.field = "gr_partener_den", .width = 50}, inactiv},
            .inactiveFilter = true,
            .guard = CloseGuard::None,
            .superior = {"gr_partener_sup", "gr_partener"},
        },
        {
            .className = "TfrmTip_Dealer",
            .caption = "frmTip_Dealer",
            .dataset = "dsTip_Dealer",
            .sql = "select * from tip_dealer order by tip_dealer",
            .table = "tip_dealer",
            .columns = {{.field = "tip_dealer", .caption = "TipDealer", .width = 15},
                        {.field = "proc_dealer", .caption = "%Dealer"},
                        {.field = "tip_politica_pret", .caption = "TipPoliticaPret", .width = 10},
                        kInactiv},
            .inactiveFilter = true,
            .defaults = {{"discontinued", NewValue::False}},
        },
        {
            .className = "TfrmTip_Benef_taxe",
            .caption = "frmTip_Benef_taxe",
            .dataset = "dsTip_benef_taxe",
            .sql = "select * from tip_benef_taxe order by tip_benef_taxe",
            .table = "tip_benef_taxe",
            .columns = {{.field = "tip_benef_taxe", .caption = "TipBenefTaxe", .width = 20}, kInactiv},
            .inactiveFilter = true,
        },
        {
            .className = "TfrmModLivrareMarfa",
            .caption = "frmModLivrareMarfa",
            .dataset = "dsModLivrareMarfa",
            .sql = "select * from mod_livrare_marfa order by mod_livrare_marfa ;",
            .table = "mod_livrare_marfa",
            .columns = {{.field = "mod_livrare_marfa", .caption = "ModLivrareMarfa", .width = 25}, kInactiv},
            .inactiveFilter = true,
            .guard = CloseGuard::None,
            .defaults = {{"discontinued", NewValue::False}},
        },
        {
            .className = "TfrmPolitica_Pret",
            .caption = "frmPolitica_Pret",
            .dataset = "dsPolitica_Pret",
            .sql = "select * from politica_pret order by politica_pret",
            .table = "politica_pret",
            .columns = {{.field = "politica_pret", .caption = "PoliticaPret", .width = 10},
                        {.field = "politica_pret_den", .caption = "DenumirePoliticaPret", .width = 200},
                        kInactiv},
            .inactiveFilter = true,
            .guard = CloseGuard::Modified,
            .guardText = "Tastati Commit sau RollBack...",
            .insertDelete = false,
        },
        {
            .className = "TfrmComis_volum_vinz_client",
            .caption = "frmComis_volum_vinz_client",
            .dataset = "dsComis_volum_vinz_client",
            .sql = "select * from comis_volum_vinz_client order by comis_volum_vinz_client",
            .table = "comis_volum_vinz_client",
            .columns = {{.field = "comis_volum_vinz_client", .caption = "ComisVolumVinzClient", .width = 25},
                        {.field = "proc_comis", .caption = "%Comis"},
                        kInactiv},
            .inactiveFilter = true,
            .guardText = "Tastati Comit sau RollBack..",
            .defaults = {{"discontinued", NewValue::False}},
        },
        {
            .className = "TfrmComisNrZileInt",
            .caption = "frmComisNrZileInt",
            .dataset = "dsComis_nr_zile_int",
            .sql = "select * from comis_nr_zile_int order by nr_zile_int ;",
            .table = "comis_nr_zile_int",
            .columns = {{.field = "nr_zile_int"}, {.field = "proc_comis"}, {.field = "discontinued"}},
            .filterRow = true,
            .guard = CloseGuard::None,
            .translated = false,
            .okButton = false,
            .defaults = {{"discontinued", NewValue::False}},
        },
        {
            .className = "TfrmTip_transfer_marfa",
            .caption = "frmTip_transfer_marfa",
            .dataset = "dsTip_transfer_marfa",
            .sql = "select * from tip_transfer_marfa order by tip_transfer_marfa",
            .columns = {{.field = "tip_transfer_marfa"}, {.field = "discontinued"}},
            .guard = CloseGuard::None,
            .translated = false,
        },
    };
}

}  // namespace kwr::masterdata
