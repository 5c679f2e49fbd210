// Cost objects, their classes, groups and subgroups, and the picker of the
// fixed assets still in use.

#include "masterdata/MasterWindow.h"
#include "masterdata/Members.h"

namespace kwr::masterdata {

namespace {

// Groups and subgroups are read afresh at each showing, not refreshed.
class RereadHooks : public Hooks {
public:
    void shown(MasterWindow& w) override
    {
        Dataset* ds = w.dataset();
        if (ds->isEditing())
            return;
        ds->close();
        ds->setSql(w.definition().sql);
        ds->open();
    }
};

Lookup copyOf(const QString& column, const QString& picker, const QString& field)
{
    return {.columns = {column}, .picker = picker, .copy = {{column, field}}};
}

}  // namespace

QList<Definition> costObjectMembers()
{
    const ColumnSpec inactiv{.field = "discontinued", .caption = "inactiv"};
    return {
        {
            .className = "TfrmObiect_urm_chelt",
            .caption = "frmObiect_urm_chelt",
            .dataset = "dsObiect",
            .sql = "select * from obiect_urm_chelt order by nr_obiect",
            .table = "obiect_urm_chelt",
            .columns = {{.field = "nr_obiect", .caption = "NrObiect", .width = 20},
                        {.field = "tip_obiect_urm_chelt", .caption = "Clasa", .width = 20},
                        {.field = "tarif", .caption = "Tarif"},
                        {.field = "tip_obiect_urm_chelt_grupa", .caption = "Grupa", .width = 20},
                        {.field = "tip_obiect_urm_chelt_subgrupa", .caption = "Subgrupa", .width = 20},
                        {.field = "magazie", .caption = "Magazie", .width = 5},
                        {.field = "loc", .caption = "Loc", .width = 25},
                        {.field = "com_int", .caption = "ComInt", .width = 25},
                        {.field = "gr_chelt_ven_postc", .caption = "GrCheltVenPostc", .width = 25},
                        {.field = "nr_inv", .caption = "NrInv"},
                        {.field = "den_obiect", .caption = "DenumireObiect"},
                        {.field = "partener", .caption = "Proprietar", .width = 100},
                        {.field = "emitent", .caption = "Emitent", .width = 100},
                        {.field = "coordonata_left", .caption = "CoordonataLeft"},
                        {.field = "coordonata_top", .caption = "CoordonataTop"},
                        {.field = "discontinued", .caption = "Inactiv", .editor = CellEditor::check()}},
            .inactiveFilter = true,
            .filterRow = true,
            .lookups = {copyOf("tip_obiect_urm_chelt", "TfrmTip_obiect_urm_chelt", "tip_obiect_urm_chelt"),
                        copyOf("tip_obiect_urm_chelt_grupa", "TfrmTip_obiect_urm_chelt_grupa",
                               "tip_obiect_urm_chelt_grupa"),
                        copyOf("tip_obiect_urm_chelt_subgrupa", "TfrmTip_obiect_urm_chelt_subgrupa",
                               "tip_obiect_urm_chelt_subgrupa"),
                        copyOf("magazie", "TfrmMagazie", "magazie"),
                        copyOf("loc", "TfrmLoc", "loc"),
                        copyOf("com_int", "TfrmCom_int", "com_int"),
                        copyOf("gr_chelt_ven_postc", "TfrmGr_Chelt_Ven_Postc", "gr_chelt_ven_postc"),
                        copyOf("nr_inv", "TfrmMifix", "nr_inv"),
                        copyOf("partener", "TfrmPartener", "partener"),
                        copyOf("emitent", "TfrmEmitenti", "emitent")},
        },
        {
            .className = "TfrmTip_obiect_urm_chelt",
            .caption = "frmTip_obiect_urm_chelt",
            .dataset = "dsTip_Obiect",
            .sql = "select * from tip_obiect_urm_chelt order by tip_obiect_urm_chelt",
            .table = "tip_obiect_urm_chelt",
            .columns = {{.field = "tip_obiect_urm_chelt", .caption = "TipObiectUrmChelt", .width = 20},
                        {.field = "den_tip_obiect_urm_chekt", .caption = "DenTipObiectUrmChelt"},
                        {.field = "tarif", .caption = "Tarif"},
                        {.field = "moneda", .caption = "Moneda", .width = 3},
                        {.field = "emitent_ultima_modif", .caption = "EmitentUltimaModif"},
                        {.field = "data_ultima_modif", .caption = "DataUltimaModif"},
                        kInactiv},
            .inactiveFilter = true,
            .stamps = {{"emitent_ultima_modif", NewValue::Author}, {"data_ultima_modif", NewValue::Now}},
            .lookups = {copyOf("moneda", "TfrmMoneda", "moneda")},
        },
        {
            .className = "TfrmTip_obiect_urm_chelt_grupa",
            .caption = "frmTip_obiect_urm_chelt_grupa",
            .dataset = "dsTip_Obiect_grupa",
            .sql = "select * from tip_obiect_urm_chelt_grupa order by tip_obiect_urm_chelt_grupa",
            .table = "tip_obiect_urm_chelt_grupa",
            .columns = {{.field = "tip_obiect_urm_chelt_grupa", .width = 20}, inactiv},
            .inactiveFilter = true,
            .hooks = [] { return std::make_unique<RereadHooks>(); },
        },
        {
            .className = "TfrmTip_obiect_urm_chelt_subgrupa",
            .caption = "frmTip_obiect_urm_chelt_subgrupa",
            .dataset = "dsTip_Obiect_subgrupa",
            .sql = "select * from tip_obiect_urm_chelt_subgrupa order by tip_obiect_urm_chelt_subgrupa",
            .table = "tip_obiect_urm_chelt_subgrupa",
            .columns = {{.field = "tip_obiect_urm_chelt_subgrupa", .width = 20}, inactiv},
            .inactiveFilter = true,
            .hooks = [] { return std::make_unique<RereadHooks>(); },
        },
        {
            .className = "TfrmMifix",
            .caption = "frmMifix",
            .dataset = "dsMiFix",
            .db = Db::CompanyOdbc,
            .sql = "select * from mifix where data_doc_ies is null order by nr_inv",
            .columns = {{.field = "nr_inv"},
                        {.field = "den_mif", .width = 140},
                        {.field = "gr_mif", .width = 2},
                        {.field = "stare_mif", .width = 15},
                        {.field = "cod_locm", .width = 10},
                        {.field = "respons_mif", .width = 100},
                        {.field = "loc_chelt_postcalc", .width = 25},
                        {.field = "gr_chelt_ven_postc", .width = 25},
                        {.field = "com_int", .width = 25},
                        {.field = "producator", .width = 100}},
        },
    };
}

}  // namespace kwr::masterdata
