// Internal orders (reservations), the parent-order picker, the order groups,
// a reservation's to-do list and the to-do operation types.

#include "OrderSearch.h"
#include "core/RunTime.h"
#include "core/gridstyle/TfrmGridStyle.h"
#include "core/help/HelpLinks.h"
#include "core/menu/WindowRegistry.h"
#include "core/window/KwrWindow.h"
#include "masterdata/LinkLabel.h"
#include "masterdata/MasterWindow.h"
#include "masterdata/Members.h"
#include "platform/grid/KwrGrid.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace kwr::masterdata {

namespace {

const QString kTransportSql =
    QStringLiteral("select * from to_do_list_mod_transport where not discontinued order by to_do_list_mod_transport ;");

// The transport modes offered in the to_do_list_mod_transport column.
Dataset* transportList(MasterWindow& w)
{
    auto* ds = new Dataset(w.dataset()->connection(), kTransportSql, &w);
    ds->setObjectName(QStringLiteral("dsToDoListModTransport"));
    ds->setReadOnly(true);
    w.cxGrid1->setEditor(QStringLiteral("to_do_list_mod_transport"),
                         CellEditor::lookupList(ds, QStringLiteral("to_do_list_mod_transport"),
                                                QStringLiteral("to_do_list_mod_transport")));
    return ds;
}

// The " Comanda " search of the orders window and of the parent-order picker.
class OrderSearchHooks : public Hooks {
public:
    explicit OrderSearchHooks(bool parentPicker) : parentPicker_(parentPicker) {}

    void created(MasterWindow& w) override
    {
        auto* group = new QGroupBox(QStringLiteral(" Comanda "), &w);
        group->setObjectName(QStringLiteral("cxGroupBox_Cauta"));
        auto* row = new QHBoxLayout(group);
        columns_ = new QComboBox(group);
        columns_->setObjectName(QStringLiteral("cxComboBox_Coloana"));
        columns_->addItems(parentPicker_ ? QStringList{"com_int", "den_comanda"} : QStringList{"com_int"});
        patterns_ = new QComboBox(group);
        patterns_->setObjectName(QStringLiteral("cxComboBox_Cauta"));
        patterns_->addItems({"Inceput", "Mijloc", "Sfarsit"});
        text_ = new QLineEdit(group);
        text_->setObjectName(QStringLiteral("cxTextEdit_Cauta"));
        auto* search = new QPushButton(QStringLiteral("Cauta"), group);
        search->setObjectName(QStringLiteral("btnCauta"));
        row->addWidget(columns_);
        row->addWidget(patterns_);
        row->addWidget(text_, 1);
        row->addWidget(search);
        auto* radio = new QGroupBox(&w);
        auto* rl = new QHBoxLayout(radio);
        all_ = new QRadioButton(QStringLiteral("Toate comenzile"), radio);
        all_->setObjectName(QStringLiteral("rbToate"));
        open_ = new QRadioButton(QStringLiteral("Comenzile deschise"), radio);
        open_->setObjectName(QStringLiteral("rbDeschise"));
        open_->setChecked(true);
        rl->addWidget(all_);
        rl->addWidget(open_);
        w.topBar()->insertWidget(0, group, 2);
        w.topBar()->insertWidget(1, radio);

        MasterWindow* win = &w;
        QObject::connect(search, &QPushButton::clicked, &w, [this, win] { guarded([&] { SearchOrders(*win); }); });
        QObject::connect(text_, &QLineEdit::returnPressed, &w, [this, win] { guarded([&] { SearchOrders(*win); }); });
        for (QRadioButton* b : {all_, open_})
            QObject::connect(b, &QRadioButton::clicked, &w, [this, win] { guarded([&] { SearchOrders(*win); }); });
    }

    void shown(MasterWindow&) override { text_->setFocus(); }

    void SearchOrders(MasterWindow& w)
    {
        WaitCursor wait;
        Dataset* ds = w.dataset();
        if (ds->isEditing())
            ds->post();  // a search never drops a row being edited
        if (parentPicker_)
            w.cxGrid1->clearConditions();
        OrderSearch s;
        s.column = columns_->currentText();
        s.where = OrderSearch::Where(patterns_->currentIndex());
        s.text = text_->text();
        s.openOnly = open_->isChecked();
        QStringList allowed;
        for (int i = 0; i < columns_->count(); ++i)
            allowed << columns_->itemText(i);
        setOrderSearch(*ds, allowed, s);
        ds->open();
        searched(w);
    }

protected:
    virtual void searched(MasterWindow&) {}

    bool parentPicker_;
    QComboBox* columns_ = nullptr;
    QComboBox* patterns_ = nullptr;
    QLineEdit* text_ = nullptr;
    QRadioButton* all_ = nullptr;
    QRadioButton* open_ = nullptr;
};

class ComIntHooks : public OrderSearchHooks {
public:
    ComIntHooks() : OrderSearchHooks(false) {}

    void created(MasterWindow& w) override
    {
        OrderSearchHooks::created(w);
        transport_ = transportList(w);
        MasterWindow* win = &w;
        auto button = [&](const QString& name, const QString& text, std::function<void()> click) {
            auto* b = new QPushButton(text, &w);
            b->setObjectName(name);
            QObject::connect(b, &QPushButton::clicked, &w, [click] { guarded(click); });
            w.buttonBar()->insertWidget(w.buttonBar()->count() - 1, b);
        };
        button(QStringLiteral("btnCorectiiDestinatii"), QStringLiteral("Corectii Destinatii"), [win] {
            postTypedRow(*win->dataset());
            WindowRegistry::instance().show(QStringLiteral("TfrmCorectieDestinatie"));
        });
        button(QStringLiteral("btnToDoList"), QStringLiteral("ToDoList AgTurismRezervare"), [win] {
            Dataset* ds = win->dataset();
            postTypedRow(*ds);
            const QVariant order = ds->isOpen() && ds->recNo() >= 0 ? ds->value(QStringLiteral("com_int")) : QVariant();
            WindowRegistry::instance().show(QStringLiteral("TfrmToDoListAgTurismRezervare"),
                                            PickRequest{.params = {{QStringLiteral("com_int"), order}}});
        });
        button(QStringLiteral("btnImportCurseAvioane"), QStringLiteral("ImportCurseAvioane"),
               [] { WindowRegistry::instance().show(QStringLiteral("TfrmImportCurseAvioaneExcel")); });
        button(QStringLiteral("btnModPrezentare"), QStringLiteral("Salvare/Restaurare Mod Prezentare Grid"),
               [win] { TfrmGridStyle::showFor(win->cxGrid1, QStringLiteral("ComInt")); });
    }

protected:
    void searched(MasterWindow&) override { transport_->requery(); }

private:
    Dataset* transport_ = nullptr;
};

// A reservation's to-do rows belong to the order it was opened for.
class ToDoHooks : public Hooks {
public:
    void created(MasterWindow& w) override
    {
        agent_ = new QLabel(&w);
        agent_->setObjectName(QStringLiteral("lblAgent"));
        w.topBar()->insertWidget(0, agent_, 1);
        Dataset* ds = w.dataset();
        MasterWindow* win = &w;
        auto newRecord = ds->onNewRecord;
        ds->onNewRecord = [newRecord, win](Dataset& d) {
            if (newRecord)
                newRecord(d);
            d.setValue(QStringLiteral("com_int"), win->request().params.value(QStringLiteral("com_int")));
        };
        auto beforePost = ds->beforePost;
        ds->beforePost = [beforePost, win](Dataset& d) {
            const QVariant order = win->request().params.value(QStringLiteral("com_int"));
            if (order.isNull() || order.toString().isEmpty())
                throw Error(QStringLiteral("Nu este aleasa nicio comanda (rezervare) in fereastra comenzilor: "
                                           "alegeti intai rezervarea, apoi deschideti lista."));
            if (d.state() == Dataset::State::Insert)
                d.setValue(QStringLiteral("com_int"), order);
            if (beforePost)
                beforePost(d);
        };
        // the row shows its operation's order and its reservation again
        auto afterPost = ds->afterPost;
        ds->afterPost = [afterPost](Dataset& d) {
            if (afterPost)
                afterPost(d);
            d.refresh();
        };
    }
    void shown(MasterWindow&) override { agent_->setText(QStringLiteral("Agent ") + vEmitent); }

private:
    QLabel* agent_ = nullptr;
};

class TipOpHooks : public Hooks {
public:
    void created(MasterWindow& w) override
    {
        transport_ = transportList(w);
        auto* help = new LinkLabel(QStringLiteral("help"), &w);
        help->setObjectName(QStringLiteral("lblHelp"));
        QObject::connect(help, &LinkLabel::clicked, &w,
                         [] { openHelp(QStringLiteral("frmToDoListTipOpRezervare.htm")); });
        w.buttonBar()->insertWidget(0, help);
    }
    void shown(MasterWindow& w) override
    {
        transport_->requery();
        // the operation types change only with the right to
        const bool may = vCanEditTipOpRezervare;
        Dataset* ds = w.dataset();
        if (!may && ds->isEditing())
            ds->cancel();
        ds->setReadOnly(!may);
        for (const QString& f : ds->fieldNames())
            w.cxGrid1->setReadOnlyColumn(f, !may);
        w.cxGrid1->setNavigatorButtonVisible(KwrGrid::NavButton::Insert, may);
        w.cxGrid1->setNavigatorButtonVisible(KwrGrid::NavButton::Delete, may);
    }

private:
    Dataset* transport_ = nullptr;
};

Lookup copyOf(const QString& column, const QString& picker, const QString& field)
{
    return {.columns = {column}, .picker = picker, .copy = {{column, field}}};
}

}  // namespace

QList<Definition> orderMembers()
{
    return {
        {
            .className = "TfrmCom_int",
            .caption = "frmComInt",
            .dataset = "dsCom_int",
            .sql = "select * from com_int order by com_int",
            .openOnShow = false,
            .table = "com_int",
            .columns = {{.field = "com_int", .caption = "ComInt", .width = 25},
                        {.field = "den_comanda", .caption = "DenumireComanda", .width = 40},
                        {.field = "data_incep", .caption = "DataInceput"},
                        {.field = "data_sf", .caption = "DataSfarsit"},
                        {.field = "com_int_sup", .caption = "ComIntSup", .width = 25},
                        {.field = "gr_com_int", .caption = "GrComInt", .width = 20},
                        {.field = "tip_com_int", .caption = "TipComInt", .width = 20},
                        {.field = "data_confirmare_decont", .caption = "DataConfirmareDecont"},
                        {.field = "partener", .caption = "Partener", .width = 40},
                        {.field = "da_nu_voucher", .caption = "Vou", .editor = CellEditor::check()},
                        {.field = "conts_gest", .caption = "ContsGest", .width = 7},
                        {.field = "conta_gest", .caption = "ContaGest", .width = 25},
                        {.field = "tara_destinatie", .caption = "TaraDestinatie", .width = 20},
                        {.field = "oras_destinatie", .caption = "OrasDestinatie", .width = 20},
                        {.field = "to_do_list_mod_transport", .caption = "ToDoListModTransport", .width = 20},
                        {.field = "aeroport_destinatie", .caption = "AeroportDestinatie", .width = 10},
                        {.field = "ora_plecare", .caption = "OraPlecare", .width = 5},
                        {.field = "ora_sosire", .caption = "OraSosire", .width = 5},
                        {.field = "zi_din_saptamana", .caption = "ZiDinSaptamana", .width = 10},
                        {.field = "loc", .caption = "Loc", .width = 25},
                        {.field = "tip_centru_cost", .caption = "TipCentruCost", .width = 10},
                        {.field = "da_nu_regie", .caption = "Regie", .editor = CellEditor::check()},
                        {.field = "moneda", .caption = "Moneda", .width = 3},
                        {.field = "eu_punct_lucru", .caption = "EuPunctLucru", .width = 25},
                        {.field = "tara_plecare", .caption = "TaraPlecare", .width = 20},
                        {.field = "oras_plecare", .caption = "OrasPlecare", .width = 20},
                        {.field = "aeroport_plecare", .caption = "AeroportPlecare", .width = 10},
                        {.field = "nume_hotel", .caption = "NumeHotel", .width = 30},
                        {.field = "val_comanda", .caption = "ValComanda"},
                        {.field = "proc_regie_controlat", .caption = "Coef2"},
                        {.field = "nr_ore_manopera", .caption = "NrOreManopera"},
                        {.field = "obs_aproviz", .caption = "Observatii", .width = 40},
                        {.field = "cant_lans", .caption = "Cant"},
                        {.field = "da_nu_in_postcalcul", .caption = "Postcalcul", .editor = CellEditor::check()},
                        {.field = "da_nu_returnare_piese_inlocuite", .caption = "Turism", .editor = CellEditor::check()},
                        {.field = "data_sf_estimata", .caption = "DataSfarsitEstimata"},
                        {.field = "data_sf_initiala", .caption = "DataSfarsitInitiala", .readOnly = true},
                        {.field = "data_emitere", .caption = "DataEmitere"},
                        {.field = "emitent_com_int", .caption = "Responsabil", .width = 30},
                        {.field = "discontinued", .caption = "Discontinued", .editor = CellEditor::check()},
                        {.field = "coef_pret", .caption = "coef1", .visible = false},
                        {.field = "fire_order", .caption = "coef3", .visible = false},
                        {.field = "stare_aproviz", .visible = false},
                        {.field = "data_export", .visible = false},
                        {.field = "data_import", .visible = false},
                        {.field = "id_auto", .visible = false},
                        {.field = "km_bord", .visible = false}},
            .inactiveFilter = true,
            .filter = FilterBox::Combo,
            .filterColumns = {"com_int", "den_comanda", "eu_punct_lucru"},
            .filterRow = true,
            .exportButtons = true,
            .defaults = {{"eu_punct_lucru", NewValue::WorkPoint}, {"emitent_com_int", NewValue::Author}},
            .lookups = {copyOf("com_int_sup", "TfrmCom_int_sup", "com_int"),
                        copyOf("gr_com_int", "TfrmGr_com_int", "gr_com_int"),
                        {.columns = {"partener"},
                         .picker = "TfrmPartener",
                         .copy = {{"partener", "partener"}},
                         .request = [](const QSqlRecord&) {
                             // the partner list opened for a client
                             return PickRequest{.params = {{QStringLiteral("lblSourceForm"), QStringLiteral("client")}}};
                         }},
                        {.columns = {"conts_gest", "conta_gest"},
                         .picker = "TfrmConta",
                         .copy = {{"conts_gest", "conts"}, {"conta_gest", "conta"}}},
                        copyOf("loc", "TfrmLoc", "loc"),
                        copyOf("moneda", "TfrmMoneda", "moneda"),
                        copyOf("eu_punct_lucru", "TfrmEu_punct_lucru", "eu_punct_lucru")},
            .hooks = [] { return std::make_unique<ComIntHooks>(); },
        },
        {
            .className = "TfrmCom_int_sup",
            .caption = "frmCom_int_sup",
            .dataset = "dsCom_int",
            .sql = "select * from com_int order by com_int",
            .openOnShow = false,
            .columns = {{.field = "com_int", .caption = "ComInt", .width = 25},
                        {.field = "den_comanda", .caption = "DenumireComanda", .width = 40}},
            .hooks = [] { return std::make_unique<OrderSearchHooks>(true); },
        },
        {
            .className = "TfrmGr_com_int",
            .caption = "frmGr_com_int",
            .dataset = "dsGr_com_int",
            .sql = "select * from gr_com_int order by gr_com_int",
            .table = "gr_com_int",
            .columns = {{.field = "gr_com_int", .caption = "gr_com_int", .width = 20},
                        {.field = "discontinued", .caption = "inactiv", .editor = CellEditor::check()}},
            .inactiveFilter = true,
        },
        {
            .className = "TfrmToDoListAgTurismRezervare",
            .caption = "frmToDoListAgTurismRezervare",
            .dataset = "dsto_do_list_ag_turism_rezervare",
            .sql = "select to_do_list_ag_turism_rezervare.*, to_do_list_tip_op_rezervare.scv, com_int.den_comanda, "
                   "com_int.data_incep, com_int.data_sf from to_do_list_ag_turism_rezervare left outer join "
                   "to_do_list_tip_op_rezervare on to_do_list_ag_turism_rezervare.operatie = "
                   "to_do_list_tip_op_rezervare.operatie left outer join com_int on "
                   "to_do_list_ag_turism_rezervare.com_int = com_int.com_int where "
                   "to_do_list_ag_turism_rezervare.com_int = :com_int order by to_do_list_ag_turism_rezervare.com_int, "
                   "to_do_list_tip_op_rezervare.scv",
            .table = "to_do_list_ag_turism_rezervare",
            .params = {{"com_int", QVariant(QMetaType(QMetaType::QString))}},
            .columns = {{.field = "com_int", .visible = false},
                        {.field = "scv", .caption = "scv", .readOnly = true},
                        {.field = "operatie", .caption = "de rezolvat", .width = 40},
                        {.field = "data_limita_rezolvare", .caption = "data limita rezolvare"},
                        {.field = "data_rezolvare", .caption = "rezolvat"},
                        {.field = "agent_rezolvat", .caption = "cine a rezolvat", .width = 30},
                        {.field = "obs", .caption = "observatii", .width = 40},
                        {.field = "den_comanda", .caption = "rezervare", .readOnly = true},
                        {.field = "data_incep", .caption = "plecare", .readOnly = true},
                        {.field = "data_sf", .caption = "sosire", .readOnly = true}},
            .guard = CloseGuard::None,
            .okButton = false,
            .lookups = {copyOf("operatie", "TfrmToDoListTipOpRezervare", "operatie")},
            .hooks = [] { return std::make_unique<ToDoHooks>(); },
        },
        {
            .className = "TfrmToDoListTipOpRezervare",
            .caption = "frmToDoListTipOpRezervare",
            .dataset = "dsto_do_list_tip_op_rezervare",
            .sql = "select * from to_do_list_tip_op_rezervare order by scv",
            .table = "to_do_list_tip_op_rezervare",
            .columns = {{.field = "scv"},
                        {.field = "operatie", .width = 40},
                        {.field = "da_nu_operatie_principala", .editor = CellEditor::check()},
                        {.field = "nr_zile_fata_de_referinta"},
                        {.field = "da_nu_referinta_data_incep", .editor = CellEditor::check()},
                        {.field = "to_do_list_mod_transport", .width = 20}},
            .translated = false,
            .required = {"da_nu_operatie_principala"},
            .hooks = [] { return std::make_unique<TipOpHooks>(); },
        },
    };
}

}  // namespace kwr::masterdata
