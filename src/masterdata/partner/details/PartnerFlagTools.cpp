#include "PartnerFlagTools.h"

#include "PartnerDetails.h"
#include "PartnerStatements.h"
#include "core/menu/WindowRegistry.h"
#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "core/help/HelpLinks.h"
#include "masterdata/LinkLabel.h"
#include "masterdata/MasterData.h"
#include "data/Messages.h"
#include "platform/DateEdit.h"
#include "platform/Seams.h"
#include "data/Settings.h"
#include "platform/grid/ClientGridModel.h"
#include "platform/grid/KwrGrid.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kwr::masterdata {

namespace {

const QString kEntitiesPath = QStringLiteral("/anaf/extranet/EXECUTIEBUGETARA/alte_rapoarte/alte_rapoarte2");

// A value inside a libpq connection string: quoted, with \ and ' escaped.
QString connValue(const QString& v)
{
    QString out = v;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

QString setting(const char* key)
{
    return Settings::instance().value(QString::fromLatin1(key));
}

}  // namespace

void declarePartnerDetailSettings()
{
    Settings::declare({QStringLiteral("entitati_publice/connect_timeout"), QStringLiteral("60"),
                       QStringLiteral("Seconds the public-entity list waits for the general database's copy")});
}

QString generalCopyDblink()
{
    const QString host = fixedHost(QStringLiteral("connections/gen_copy_host"));
    const QString password = fixedPassword();
    int timeout = Settings::instance().number(QStringLiteral("entitati_publice/connect_timeout"));
    if (timeout <= 0)
        timeout = 60;
    return QStringLiteral("host=%1 port=%2 dbname=kwr_gen user=kwr password=%3 connect_timeout=%4")
        .arg(connValue(host), connValue(setting("connections/gen_copy_port")), connValue(password))
        .arg(timeout);
}

// ---- public entities

TfrmEntitatiPublice::TfrmEntitatiPublice(QWidget* parent) : KwrWindow(parent)
{
    setObjectName(QStringLiteral("TfrmEntitatiPublice"));
    setWindowTitle(QStringLiteral("frmEntitatiPublice"));
    auto* lay = new QVBoxLayout(this);
    lblData = new QLabel(this);
    lblData->setObjectName(QStringLiteral("lblData"));
    lay->addWidget(lblData);

    dsAnafEntitatiPublice = new Dataset(connectionFor(Db::Company), QStringLiteral(R"(
select a.cif, a.data_publicare, partener.partener, partener.da_nu_bugetar
  from dblink(:pdblink, 'select cif, data_publicare from anaf_entitati_publice')
       as a(cif text, data_publicare date)
  left join partener on partener.cod_cci = a.cif
 order by a.cif, partener.partener)"), this);
    dsAnafEntitatiPublice->setObjectName(QStringLiteral("dsAnafEntitatiPublice"));
    dsAnafEntitatiPublice->setReadOnly(true);

    cxGrid1 = new KwrGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setDataset(dsAnafEntitatiPublice);
    cxGrid1->applyStyleSheet(QStringLiteral("StandardKWR"));
    cxGrid1->setColumns({{.field = "cif"}, {.field = "partener", .width = 60}, {.field = "da_nu_bugetar"}});
    cxGrid1->setUndefinedColumnsHidden(true);
    cxGrid1->setFilterRowVisible(true);
    using B = KwrGrid::NavButton;
    for (B b : {B::Insert, B::Delete, B::Edit, B::Post, B::Refresh})
        cxGrid1->setNavigatorButtonVisible(b, false);
    lay->addWidget(cxGrid1, 1);

    auto* bottom = new QHBoxLayout;
    lblLink = new LinkLabel(QStringLiteral("Lista entitatilor publice (ANAF)"), this);
    lblLink->setObjectName(QStringLiteral("lblLink"));
    connect(lblLink, &LinkLabel::clicked, this, [] {
        guarded([] { openLink(siteUrl(Settings::instance().value("links/anaf_extranet_host"), kEntitiesPath)); });
    });
    bottom->addWidget(lblLink);
    bottom->addStretch(1);
    btnActualizare = new QPushButton(QStringLiteral("Actualizare da_nu_bugetar in tabela partener"), this);
    btnActualizare->setObjectName(QStringLiteral("btnActualizare"));
    btnActualizare->setAutoDefault(false);
    connect(btnActualizare, &QPushButton::clicked, this, [this] { guarded([this] { btnActualizareClick(); }); });
    bottom->addWidget(btnActualizare);
    lay->addLayout(bottom);
    resize(640, 520);
}

template <class F>
auto TfrmEntitatiPublice::withDblink(F work)
{
    const QString conn = generalCopyDblink();
    const QString password = fixedPassword();
    try {
        return work(conn);
    } catch (const DbError& e) {
        // the server may quote the connection text back
        QString text = e.message();
        if (!password.isEmpty())
            text.replace(password, QStringLiteral("***"));
        throw DbError(text, e.sqlState());
    }
}

void TfrmEntitatiPublice::FormShow()
{
    WaitCursor wait;
    withDblink([this](const QString& conn) {
        dsAnafEntitatiPublice->close();
        dsAnafEntitatiPublice->setParam(QStringLiteral("pdblink"), conn);
        dsAnafEntitatiPublice->open();
    });
    if (dsAnafEntitatiPublice->isEmpty() || dsAnafEntitatiPublice->value(0, dsAnafEntitatiPublice->fieldIndex(
                                                                                QStringLiteral("data_publicare")))
                                                .isNull()) {
        dsAnafEntitatiPublice->close();
        lblData->setText(QStringLiteral("Data publicare necompletata, contactati KWR."));
        return;
    }
    const QDate d =
        dsAnafEntitatiPublice->value(0, dsAnafEntitatiPublice->fieldIndex(QStringLiteral("data_publicare"))).toDate();
    lblData->setText(QStringLiteral("Entitati publice la data ") + d.toString(QStringLiteral("dd.MM.yyyy")));
}

int TfrmEntitatiPublice::btnActualizareClick()
{
    WaitCursor wait;
    // only partners not marked yet: a second run changes nothing
    const int changed = withDblink([this](const QString& conn) {
        return dsAnafEntitatiPublice->connection()->execAffected(QStringLiteral(R"(
update partener set da_nu_bugetar = true
  from dblink(:pdblink, 'select cif from anaf_entitati_publice') as a(cif text)
 where partener.cod_cci = a.cif
   and partener.da_nu_bugetar is distinct from true)"), {{"pdblink", conn}});
    });
    // the list is read again, opened when it was closed, before the message
    withDblink([this](const QString& conn) {
        dsAnafEntitatiPublice->setParam(QStringLiteral("pdblink"), conn);
        dsAnafEntitatiPublice->requery();
    });
    showMessage(QStringLiteral("Partenerii au fost actualizati."));
    return changed;
}

void openPublicEntities(QWidget* parent)
{
    auto* w = qobject_cast<QDialog*>(WindowRegistry::instance().window(QStringLiteral("TfrmEntitatiPublice")));
    if (!w)
        throw Error(QStringLiteral("Fereastra TfrmEntitatiPublice nu exista."));
    showOver(w, parent);
    w->exec();
}

// ---- legal-person correction

TfrmCorectareDaNuPersoanaJuridica::TfrmCorectareDaNuPersoanaJuridica(QWidget* parent) : KwrWindow(parent)
{
    setObjectName(QStringLiteral("TfrmCorectareDaNuPersoanaJuridica"));
    setWindowTitle(QStringLiteral("frmCorectareDaNuPersoanaJuridica"));
    auto* lay = new QVBoxLayout(this);
    auto* period = new QGroupBox(QStringLiteral("Perioada"), this);
    auto* row = new QHBoxLayout(period);
    row->addWidget(new QLabel(QStringLiteral("DataInceput"), period));
    auto dateEdit = [period, row](const QString& name) {
        auto* e = new DateEdit(period);
        e->setObjectName(name);
        e->setCalendarPopup(true);
        e->setMinimumDate(QDate(1899, 12, 30));  // the zero date of an unset start
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        row->addWidget(e);
        return e;
    };
    DataInceput = dateEdit(QStringLiteral("DataInceput"));
    row->addWidget(new QLabel(QStringLiteral("Data de sfirsit"), period));
    DataSfarsit = dateEdit(QStringLiteral("DataSfarsit"));
    btnCauta = new QPushButton(QStringLiteral("Cauta"), period);
    btnCauta->setObjectName(QStringLiteral("btnCauta"));
    row->addWidget(btnCauta);
    btnModifica = new QPushButton(QStringLiteral("Modifica"), period);
    btnModifica->setObjectName(QStringLiteral("btnModifica"));
    row->addWidget(btnModifica);
    row->addStretch(1);
    lay->addWidget(period);

    dsCorectiePJ = new Dataset(connectionFor(Db::Company),
                               QStringLiteral("select * from corectie_pj order by partener"), this);
    dsCorectiePJ->setObjectName(QStringLiteral("dsCorectiePJ"));
    dsCorectiePJ->setReadOnly(true);
    cxGrid1 = new KwrGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setDataset(dsCorectiePJ);
    cxGrid1->applyStyleSheet(QStringLiteral("GridTableViewStyleSheetDevExpress"));
    cxGrid1->setColumns({{.field = "partener", .width = 60, .readOnly = true},
                         {.field = "cod_cci", .width = 20, .readOnly = true},
                         {.field = "da_nu_persoana_juridica", .readOnly = true}});
    cxGrid1->setUndefinedColumnsHidden(true);
    cxGrid1->setFilterRowVisible(true);
    cxGrid1->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxGrid1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lay->addWidget(cxGrid1, 1);
    for (QPushButton* b : {btnCauta, btnModifica})
        b->setAutoDefault(false);
    connect(btnCauta, &QPushButton::clicked, this, [this] { guarded([this] { btnCautaClick(); }); });
    connect(btnModifica, &QPushButton::clicked, this, [this] { guarded([this] { btnModificaClick(); }); });
    resize(640, 520);
}

void TfrmCorectareDaNuPersoanaJuridica::FormShow()
{
    // an unset start is the zero date
    DataInceput->setDate(vDataIncep.isValid() ? vDataIncep : QDate(1899, 12, 30));
    DataSfarsit->setDate(kwr::clock().now().date());
}

void TfrmCorectareDaNuPersoanaJuridica::btnCautaClick()
{
    WaitCursor wait;
    Connection& c = *dsCorectiePJ->connection();
    try {
        fillAndRead(
            c, QStringLiteral("corectie_pj"),
            [&] {
                c.exec(QStringLiteral("SELECT o_corectare_da_nu_persoana_juridica(:pdata_incep, :pdata_sf)"),
                       {{"pdata_incep", DataInceput->date()}, {"pdata_sf", DataSfarsit->date()}});
            },
            *dsCorectiePJ);
    } catch (const Error& e) {
        showError(QStringLiteral("Eroare") + e.message());
    }
}

QList<int> TfrmCorectareDaNuPersoanaJuridica::selectedRows() const
{
    QList<int> rows;
    auto* m = cxGrid1->clientModel();
    if (!m)
        return rows;
    for (const QModelIndex& i : cxGrid1->view()->selectionModel()->selectedRows()) {
        const int r = m->sourceRow(i);
        if (r >= 0 && !rows.contains(r))
            rows << r;
    }
    return rows;
}

void TfrmCorectareDaNuPersoanaJuridica::clearFlags(const QList<int>& rows)
{
    WaitCursor wait;
    Connection& c = *dsCorectiePJ->connection();
    int done = 0;
    QString failed;
    QString error;
    for (int r : rows) {
        dsCorectiePJ->setRecNo(r);
        const QString partener = dsCorectiePJ->text(QStringLiteral("partener"));
        try {
            c.exec(QStringLiteral("update partener set da_nu_persoana_juridica=false where partener =:partener;"),
                   {{"partener", partener}});
        } catch (const Error& e) {
            failed = partener;
            error = e.message();
            break;
        }
        ++done;
    }
    dsCorectiePJ->refresh();
    if (failed.isNull()) {
        showMessage(QStringLiteral("S-a updatat da_nu_persoana_juridica pentru partenerii selectati!"));
        return;
    }
    // never reported as success: which partner failed and how far it got
    throw Error(QStringLiteral("Eroare:  %1 %2\nAu fost actualizati %3 din %4 parteneri selectati.")
                    .arg(failed, error)
                    .arg(done)
                    .arg(rows.size()));
}

void TfrmCorectareDaNuPersoanaJuridica::btnModificaClick()
{
    if (!messages().ask(QStringLiteral("Sigur doriti updatarea da_nu_persoana_juridica la randurile selectate?")))
        return;
    if (!dsCorectiePJ->isOpen())
        dsCorectiePJ->open();
    clearFlags(selectedRows());
}

}  // namespace kwr::masterdata
