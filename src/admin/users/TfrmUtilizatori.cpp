#include "TfrmUtilizatori.h"

#include "TfrmAlegEmitent.h"
#include "core/menu/WindowRegistry.h"
#include "platform/Application.h"
#include "data/Messages.h"
#include "core/help/HelpLinks.h"
#include "platform/grid/KwrGrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

namespace kwr::admin {

namespace {

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

}  // namespace

TfrmUtilizatori::TfrmUtilizatori(QWidget* parent) : KwrWindow(parent, Qt::Window)
{
    setObjectName("frmUtilizatori");
    setWindowTitle("Utilizatori");
    users = new Utilizatori(this);
    dsemitent = users->dsemitent;
    dsDrept_Op = users->dsDrept_Op;
    dsemitent_eu_banca_interzis = users->dsemitent_eu_banca_interzis;
    dsVantorSchimbareParola = users->dsVantorSchimbareParola;
    dsVantorEsuat = users->dsVantorEsuat;
    dsMagazie = users->dsMagazie;
    dsFunctie = users->dsFunctie;
    dsAplicatie = users->dsAplicatie;
    pgConSpecial = users->pgConSpecial.get();

    // layout
    cxGrid1 = new KwrGrid(this);
    gridDreptOp = new KwrGrid(this);
    gridInterzis = new KwrGrid(this);
    gridParole = new KwrGrid(this);
    gridEsuat = new KwrGrid(this);
    setUpGrids();
    lblParole = caption("ParoleUtilizator", this);
    lblEsuat = caption("Login-uri esuate", this);
    Button1 = new QPushButton(" &Toate drepturile", this);
    Button1->hide();
    Button2 = new QPushButton(" &Copiere drepturi de acces", this);
    auto* help = new QLabel("<a href=\"help\">help</a>", this);
    help->setObjectName("labelKWRhelp");
    connect(help, &QLabel::linkActivated, this, [this] { labelKWRhelpClick(); });

    auto* details = new QWidget(this);
    auto* dl = new QGridLayout(details);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->addWidget(caption("Aplicatii", details), 0, 0);
    dl->addWidget(caption("ConturiBancareInterzise", details), 0, 1);
    dl->addWidget(lblParole, 0, 2);
    dl->addWidget(lblEsuat, 0, 3);
    dl->addWidget(gridDreptOp, 1, 0);
    dl->addWidget(gridInterzis, 1, 1);
    dl->addWidget(gridParole, 1, 2);
    dl->addWidget(gridEsuat, 1, 3);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(cxGrid1);
    split->addWidget(details);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(help);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(split, 1);
    all->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, [this] { guarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { guarded([this] { Button2Click(); }); });
    resize(1100, 650);
    guarded([this] { FormCreate(); });
}

TfrmUtilizatori::~TfrmUtilizatori() = default;

void TfrmUtilizatori::setUpGrids()
{
    KwrGrid* g = cxGrid1;
    g->setDataset(dsemitent);
    g->setEnterMovesToNextCell(true, true);
    const QStringList columns = {"emitent", "este_emitent", "este_operator", "este_comisionar", "este_sofer",
                       "da_nu_schimbare_pl", "operator_parola", "proc_comisionar", "banca_eu_default",
                       "cont_banca_eu_default", "casa", "magazie_sursa_default", "magazie_dest_default",
                       "em_outlook", "em_email_adr", "em_outgoing_email_server", "em_outgoing_email_port",
                       "em_outgoing_email_secure", "em_outgoing_email_user", "em_outgoing_email_psw", "lang",
                       "moneda", "functie", "eu_punct_lucru", "com_int", "loc", "nr_obiect", "cod_casier_pos",
                       "prez_of_stoc_fact_cl", "prez_of_stoc_av_exp", "prez_of_stoc_bte", "prez_of_stoc_bc",
                       "pret_fact_cl_cu_tva", "da_nu_adaugare_partener", "da_nu_adaugare_articol",
                       "da_nu_acces_la_politica_pret", "da_nu_modif_data_listare", "da_nu_acces_limita_creditare",
                       "da_nu_fact_pe_calc", "da_nu_modif_nr_fact_pe_calc", "da_nu_fact_autocopy",
                       "da_nu_aviz_autocopy", "da_nu_generare_op", "ci_nume", "ci_serie", "ci_nr", "ci_data_elib",
                       "ci_elib", "cnp", "transport_mijloc", "transport_nr", "nr_zile_prezentare_doc", "data_ins",
                       "da_nu_fact_ci_rosu", "tel_fix", "tel_mobil", "rol_web", "rol_win", "discontinued",
                       "web_theme", "da_nu_modif_data_livrare", "vede_pret_stoc", "da_nu_stoc_scad_anul"};
    // password columns are masked by their definitions' rule
    QList<ColumnSpec> columnDefs;
    for (const QString& f : columns)
        columnDefs << ColumnSpec{.field = f};
    auto column = [&columnDefs](const char* field) -> ColumnSpec& {
        return *std::find_if(columnDefs.begin(), columnDefs.end(), [&](const ColumnSpec& c) { return c.field == field; });
    };
    for (const char* captioned : {"da_nu_modif_data_livrare", "vede_pret_stoc"})
        column(captioned).caption = Utilizatori::caption(captioned);
    column("magazie_sursa_default").editor = CellEditor::lookupList(dsMagazie, "magazie", "magazie");
    column("magazie_dest_default").editor = CellEditor::lookupList(dsMagazie, "magazie", "magazie");
    column("functie").editor = CellEditor::lookupList(dsFunctie, "functie", "functie");
    for (ColumnSpec& c : columnDefs)
        if (users->pickerFor(dsemitent, c.field))
            c.editor = CellEditor::ellipsis();
    column("ci_data_elib").editor = CellEditor::date();
    column("data_ins").editor = CellEditor::date();
    for (const char* hidden : {"emitent_corect", "data_export", "data_import"})
        columnDefs << ColumnSpec{.field = hidden, .visible = false};
    g->setColumns(columnDefs);
    g->applyStyleSheet("StandardKWR");
    // the active users that have a password; the user may lift either condition
    g->addEqualCondition("discontinued", false);
    g->addCondition({"operator_parola", FilterOp::NotNull, {}, {}, {}, 0});
    users->shownUser->setGrid(g);

    // the details hide the user column: it is the row selected above
    gridDreptOp->setDataset(dsDrept_Op);
    gridDreptOp->setColumnVisible("operator", false);
    gridDreptOp->setEditor("aplicatie", CellEditor::lookupList(dsAplicatie, "aplicatie", "aplicatie"));
    gridInterzis->setDataset(dsemitent_eu_banca_interzis);
    gridInterzis->setColumnVisible("emitent", false);
    for (const char* account : {"banca", "cont_banca"})
        gridInterzis->setEditor(account, CellEditor::ellipsis());
    for (KwrGrid* picking : {cxGrid1, gridInterzis})
        connect(picking, &KwrGrid::ellipsisClicked, this,
                [this, picking](const QString& field) { guarded([&] { pickerButtonClick(picking, field); }); });
    gridParole->setDataset(dsVantorSchimbareParola);
    gridParole->setColumnVisible("emitent", false);
    for (auto b : {KwrGrid::NavButton::Insert, KwrGrid::NavButton::Delete, KwrGrid::NavButton::Edit,
                   KwrGrid::NavButton::Post, KwrGrid::NavButton::Cancel})
        gridParole->setNavigatorButtonVisible(b, false);
    gridEsuat->setDataset(dsVantorEsuat);
    gridEsuat->setColumnVisible("emitent", false);
    for (KwrGrid* d : {gridDreptOp, gridInterzis, gridParole, gridEsuat})
        d->applyStyleSheet("GalbenFiltru");
}

void TfrmUtilizatori::labelKWRhelpClick()
{
    kwr::openHelp(QStringLiteral("frmTavoraUtilizatori.htm"));
}

void TfrmUtilizatori::applyConfig(bool showing)
{
    if (!showing) {
        hidePassword_ = users->vantorOn();
        cxGrid1->setColumnVisible("operator_parola", !hidePassword_);
        return;
    }
    const bool vantor = users->openSecurity();
    for (QWidget* w : {static_cast<QWidget*>(lblParole), static_cast<QWidget*>(gridParole),
                       static_cast<QWidget*>(lblEsuat), static_cast<QWidget*>(gridEsuat)})
        w->setVisible(vantor);
}

void TfrmUtilizatori::FormCreate()
{
    applyConfig(false);
}

void TfrmUtilizatori::FormShow()
{
    users->open();
    applyConfig(true);
}

bool TfrmUtilizatori::FormCloseQuery()
{
    for (KwrGrid* g : {cxGrid1, gridDreptOp, gridInterzis, gridEsuat})
        if (!g->view()->commitOpenEditor())
            return false;
    if (!users->hasPendingEdits())
        return true;
    showMessage(QStringLiteral("Apasati Commit sau RollBack.."));
    return false;
}

void TfrmUtilizatori::FormClose()
{
    users->close();
}

void TfrmUtilizatori::pickerButtonClick(KwrGrid* grid, const QString& column)
{
    Dataset* target = grid->dataset();
    const masterdata::Lookup* cell = users->pickerFor(target, column);
    if (!cell)
        return;
    users->checkPickTarget(target);
    // the text typed into the cell gives way to the pick
    grid->view()->commitOpenEditor(false);
    const std::optional<QSqlRecord> chosen = WindowRegistry::instance().pick(cell->picker);
    if (chosen)
        users->applyPick(target, *cell, *chosen);
}

void TfrmUtilizatori::Button1Click()
{
    // a code typed in an open cell counts as a change of the code
    if (!commitOpenCellEditors(this))
        return;
    users->grantAllApplications();
}

void TfrmUtilizatori::Button2Click()
{
    // refused before the source is asked for: it would be copied nowhere
    if (!commitOpenCellEditors(this))
        return;
    users->copyTarget();
    if (!alegEmitent_)
        alegEmitent_ = new TfrmAlegEmitent(this);
    if (alegEmitent_->exec() != QDialog::Accepted)
        return;
    users->copyRightsFrom(alegEmitent_->chosen());
}

}  // namespace kwr::admin
