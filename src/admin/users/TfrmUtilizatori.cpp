#include "TfrmUtilizatori.h"

#include "TfrmAlegEmitent.h"
#include "admin/rights/AccessRights.h"
#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "platform/Application.h"
#include "platform/Messages.h"
#include "platform/grid/DatasetModel.h"

#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace kwr {

namespace {

QTableView* makeGrid(QWidget* parent, Dataset* ds, DatasetModel** modelOut = nullptr)
{
    auto* view = new QTableView(parent);
    auto* model = new DatasetModel(ds, view);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->setDefaultSectionSize(20);
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                     [ds](const QModelIndex& i) {
                         if (i.isValid() && i.row() != ds->recNo()) {
                             try {
                                 ds->setRecNo(i.row());
                             } catch (const std::exception& e) {
                                 showError(exceptionText(e));
                             }
                         }
                     });
    if (modelOut)
        *modelOut = model;
    return view;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// An empty and a null password compare equal.
QString passwordText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

}  // namespace

TfrmUtilizatori::TfrmUtilizatori(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("frmUtilizatori");
    setWindowTitle("Utilizatori");
    Connection* pg = dmKWR->pgConn;
    auto make = [this](Connection* c, const QString& name, const QString& sql) {
        auto* d = new Dataset(c, sql, this);
        d->setObjectName(name);
        return d;
    };
    dsemitent = make(pg, "dsemitent", "select * from emitent order by emitent");
    dsemitent->setPostInTransaction(true);
    dsDrept_Op = make(pg, "dsDrept_Op", "select * from drept_op where operator = :emitent order by aplicatie");
    dsemitent_eu_banca_interzis = make(pg, "dsemitent_eu_banca_interzis",
                                       "select * from emitent_eu_banca_interzis where emitent = :emitent order by banca,cont_banca");
    dsVantorSchimbareParola = make(pg, "dsVantorSchimbareParola",
                                   "select * from vantor_schimbare_parola where emitent = :emitent order by emitent, data_parola");
    dsVantorSchimbareParola->setReadOnly(true);
    pgConSpecial = pg->clone("pgConSpecial");
    dsVantorEsuat = make(pgConSpecial.get(), "dsVantorEsuat",
                         "select * from vantor_esuat where emitent = :emitent order by emitent, data_login_esuat");
    dsMagazie = make(pg, "dsMagazie", "select * from magazie order by magazie");
    dsFunctie = make(pg, "dsFunctie", "select * from functie order by functie");
    dsAplicatie = make(pg, "dsAplicatie", "select * from aplicatie order by aplicatie");
    for (Dataset* d : {dsMagazie, dsFunctie, dsAplicatie})
        d->setReadOnly(true);

    dsemitent->onNewRecord = [this](Dataset& d) { dsemitentNewRecord(d); };
    dsemitent->beforeEdit = [this](Dataset& d) { dsemitentBeforeEdit(d); };
    dsemitent->beforeDelete = [this](Dataset& d) { dsemitentBeforeDelete(d); };
    dsemitent->afterPost = [this](Dataset& d) { dsemitentAfterPost(d); };
    dsemitent->afterDelete = [this](Dataset& d) { dsemitentAfterDelete(d); };
    dsemitent->afterScroll = [this](Dataset&) { openDetails(); };
    // a detail row belongs to the user selected above
    dsDrept_Op->onNewRecord = [this](Dataset& d) { d.setValue("operator", dsemitent->value("emitent")); };
    dsemitent_eu_banca_interzis->onNewRecord = [this](Dataset& d) { d.setValue("emitent", dsemitent->value("emitent")); };
    dsVantorEsuat->onNewRecord = [this](Dataset& d) { d.setValue("emitent", dsemitent->value("emitent")); };

    // layout
    cxGrid1 = makeGrid(this, dsemitent, &mEmitent_);
    mEmitent_->setMasked("operator_parola");
    mEmitent_->setMasked("em_outgoing_email_psw");
    mEmitent_->setCaption("da_nu_modif_data_livrare", "ModifDataLivrare");
    mEmitent_->setCaption("vede_pret_stoc", "VedePretStoc");
    gridDreptOp = makeGrid(this, dsDrept_Op);
    gridInterzis = makeGrid(this, dsemitent_eu_banca_interzis);
    gridParole = makeGrid(this, dsVantorSchimbareParola);
    gridEsuat = makeGrid(this, dsVantorEsuat);
    lblParole = caption("ParoleUtilizator", this);
    lblEsuat = caption("Login-uri esuate", this);
    Button1 = new QPushButton(" &Toate drepturile", this);
    Button1->hide();
    Button2 = new QPushButton(" &Copiere drepturi de acces", this);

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
    auto* all = new QVBoxLayout(this);
    all->addWidget(split, 1);
    all->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, [this] { run([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { run([this] { Button2Click(); }); });
    connect(dsemitent, &Dataset::rowsReset, this, [this] {
        for (const char* hidden : {"emitent_corect", "data_export", "data_import"})
            if (int c = dsemitent->fieldIndex(hidden); c >= 0)
                cxGrid1->setColumnHidden(c, true);
        if (int c = dsemitent->fieldIndex("operator_parola"); c >= 0)
            cxGrid1->setColumnHidden(c, hidePassword_);
    });
    for (auto [ds, grid, col] : {std::tuple{dsDrept_Op, gridDreptOp, "operator"},
                                 std::tuple{dsemitent_eu_banca_interzis, gridInterzis, "emitent"},
                                 std::tuple{dsVantorSchimbareParola, gridParole, "emitent"},
                                 std::tuple{dsVantorEsuat, gridEsuat, "emitent"}}) {
        connect(ds, &Dataset::rowsReset, grid, [ds = ds, grid = grid, col = col] {
            if (int c = ds->fieldIndex(col); c >= 0)
                grid->setColumnHidden(c, true);
        });
    }
    resize(1100, 650);
    run([this] { FormCreate(); });
}

TfrmUtilizatori::~TfrmUtilizatori() = default;

void TfrmUtilizatori::run(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        showError(exceptionText(e));
    }
}

void TfrmUtilizatori::applyConfig(bool showing)
{
    Dataset* cfg = dmKWR->dsConfig_kwr;
    cfg->requery();
    const bool vantor = !cfg->isEmpty() && cfg->value("da_nu_vantor").toBool();
    if (!showing) {
        hidePassword_ = vantor;
        if (int c = dsemitent->fieldIndex("operator_parola"); c >= 0)
            cxGrid1->setColumnHidden(c, hidePassword_);
        return;
    }
    for (QWidget* w : {static_cast<QWidget*>(lblParole), static_cast<QWidget*>(gridParole),
                       static_cast<QWidget*>(lblEsuat), static_cast<QWidget*>(gridEsuat)})
        w->setVisible(vantor);
    if (vantor) {
        dsVantorSchimbareParola->setParam("emitent", dsemitent->isEmpty() ? QVariant() : dsemitent->value("emitent"));
        dsVantorEsuat->setParam("emitent", dsemitent->isEmpty() ? QVariant() : dsemitent->value("emitent"));
        dsVantorSchimbareParola->requery();
        dsVantorEsuat->requery();
    }
    cfg->close();
}

void TfrmUtilizatori::FormCreate()
{
    applyConfig(false);
}

void TfrmUtilizatori::FormShow()
{
    dsemitent->requery();
    for (Dataset* d : {dsMagazie, dsFunctie, dsAplicatie})
        d->requery();
    openDetails();
    applyConfig(true);
}

void TfrmUtilizatori::openDetails()
{
    const QVariant user = dsemitent->isOpen() && !dsemitent->isEmpty() ? dsemitent->value("emitent") : QVariant();
    auto follow = [&](Dataset* d) {
        d->setParam("emitent", user.isNull() ? QVariant(QString()) : user);
        d->requery();
    };
    follow(dsDrept_Op);
    follow(dsemitent_eu_banca_interzis);
    if (dsVantorSchimbareParola->isOpen())
        follow(dsVantorSchimbareParola);
    if (dsVantorEsuat->isOpen())
        follow(dsVantorEsuat);
}

void TfrmUtilizatori::FormClose()
{
    for (Dataset* d : {dsDrept_Op, dsemitent_eu_banca_interzis, dsemitent, dsMagazie, dsFunctie, dsAplicatie,
                       dsVantorSchimbareParola, dsVantorEsuat})
        d->close();
    pgConSpecial->close();
}

void TfrmUtilizatori::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    run([this] { FormShow(); });
}

void TfrmUtilizatori::closeEvent(QCloseEvent* e)
{
    FormClose();
    QWidget::closeEvent(e);
}

void TfrmUtilizatori::dsemitentNewRecord(Dataset& d)
{
    const std::pair<const char*, bool> flags[] = {
        {"este_emitent", false}, {"este_operator", false}, {"este_comisionar", false}, {"este_sofer", false},
        {"da_nu_schimbare_pl", false}, {"da_nu_adaugare_partener", true}, {"da_nu_adaugare_articol", true},
        {"da_nu_acces_la_politica_pret", true}, {"da_nu_modif_data_listare", false},
        {"da_nu_acces_limita_creditare", true}, {"prez_of_stoc_fact_cl", false}, {"prez_of_stoc_av_exp", false},
        {"prez_of_stoc_bte", false}, {"prez_of_stoc_bc", false}, {"pret_fact_cl_cu_tva", false},
        {"da_nu_fact_pe_calc", false}, {"da_nu_modif_nr_fact_pe_calc", true}, {"da_nu_fact_autocopy", false},
        {"da_nu_aviz_autocopy", false}};
    for (const auto& [field, value] : flags)
        d.setValue(field, value);
    d.setValue("nr_zile_prezentare_doc", 1);
    d.setValue("data_ins", QDate::currentDate());
    d.setValue("da_nu_fact_ci_rosu", false);
    d.setValue("discontinued", false);
    vEmitentOld.clear();
    vPasswordOld = QVariant();
    vDiscontinuedOld = false;
}

void TfrmUtilizatori::dsemitentBeforeEdit(Dataset& d)
{
    vEmitentOld = d.text("emitent");
    vPasswordOld = d.value("operator_parola");
    vDiscontinuedOld = d.value("discontinued").toBool();
}

void TfrmUtilizatori::dsemitentBeforeDelete(Dataset& d)
{
    vEmitentOld = d.text("emitent");
}

void TfrmUtilizatori::dsemitentAfterPost(Dataset& d)
{
    const QString saved = d.text("emitent");
    if (saved != vEmitentOld && vEmitentOld.isEmpty())
        dmKWR->logAdminAction("adaugare utilizator", saved);
    if (saved != vEmitentOld && !vEmitentOld.isEmpty())
        dmKWR->logAdminAction("schimbare nume utilizator", vEmitentOld);
    if (passwordText(d.value("operator_parola")) != passwordText(vPasswordOld) && !vEmitentOld.isEmpty())
        dmKWR->logAdminAction("schimbare parola utilizator", saved);
    if (d.value("discontinued").toBool() != vDiscontinuedOld && !vEmitentOld.isEmpty())
        dmKWR->logAdminAction("schimbare stare utilizator", saved);
}

void TfrmUtilizatori::dsemitentAfterDelete(Dataset&)
{
    if (!vEmitentOld.isEmpty())
        dmKWR->logAdminAction("stergere utilizator", vEmitentOld);
}

void TfrmUtilizatori::Button1Click()
{
    const QString user = dsemitent->text("emitent");
    dmKWR->pgConn->exec("insert into drept_op (select :pOperator,aplicatie,true from aplicatie where aplicatie not "
                        "in (select aplicatie from drept_op where operator = :pOperator1))",
                        {{"pOperator", user}, {"pOperator1", user}});
    dsDrept_Op->refresh();
}

void TfrmUtilizatori::Button2Click()
{
    if (!alegEmitent_)
        alegEmitent_ = new TfrmAlegEmitent(this);
    if (alegEmitent_->exec() != QDialog::Accepted)
        return;
    copyRightsFrom(alegEmitent_->chosen());
}

void TfrmUtilizatori::copyRightsFrom(const QString& source)
{
    if (!dsemitent->isOpen() || dsemitent->isEmpty())
        throw Error(QStringLiteral("Alegeti utilizatorul caruia i se copiaza drepturile."));
    admin::copyRightsWithWriteAccess(*dmKWR->pgConn, dsemitent->text("emitent"), source);
    dsDrept_Op->refresh();
}

}  // namespace kwr
