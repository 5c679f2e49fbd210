#include "OrderTools.h"

#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "core/help/HelpLinks.h"
#include "core/menu/WindowRegistry.h"
#include "masterdata/LinkLabel.h"
#include "data/Messages.h"
#include "platform/Seams.h"
#include "platform/grid/KwrGrid.h"
#include "data/workbook/CopyIn.h"
#include "data/workbook/Prefetch.h"
#include "data/workbook/Workbook.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace kwr::masterdata {

namespace {

Connection& companyConnection()
{
    if (!dmKWR)
        throw Error(QStringLiteral("Modulul de date nu este creat."));
    return *dmKWR->pgConn;
}

const QString kCorrectionNeeded =
    QStringLiteral("Trebuie sa corectati toate informatiile (DestinatieCorectata,TaraCorectata,OrasCorectat) !");

}  // namespace

// ---------------------------------------------------------------- destinations

DestinationCorrection::DestinationCorrection(const Connection& base)
    : conn_(base.clone(QStringLiteral("corectieDestinatie"))), ds_(new Dataset(conn_.get()))
{
    ds_->setObjectName(QStringLiteral("dstemp_cordest"));
    ds_->setUpdateTable(QStringLiteral("temp_cordest"));
    ds_->setKeyFields({QStringLiteral("scv")});
    ds_->beforePost = [](Dataset& d) {
        for (const char* f : {"gr_com_int_corectat", "tara_destinatie_corectat", "oras_destinatie_corectat"})
            if (d.isNull(QString::fromLatin1(f)))
                throw Error(kCorrectionNeeded);
    };
    ds_->checkDelete = [](Dataset&) { throw Error(QStringLiteral("Destinatiile nu se sterg din aceasta lista.")); };
}

DestinationCorrection::~DestinationCorrection()
{
    delete ds_;
    conn_->close();
}

void DestinationCorrection::prepare()
{
    if (ds_->isEditing())
        ds_->cancel();
    ds_->close();
    // the work table is this window's own: a TEMP table of its session
    conn_->exec(QStringLiteral("drop table if exists pg_temp.temp_cordest"));
    conn_->exec(QStringLiteral(
        "CREATE TEMP TABLE temp_cordest(   scv integer,  gr_com_int varchar(20),  tara_destinatie text,  "
        "oras_destinatie text,  gr_com_int_corectat varchar(20),  tara_destinatie_corectat text,  "
        "oras_destinatie_corectat text,  CONSTRAINT temp_cordest_pkey PRIMARY KEY (scv))"));
    conn_->exec(QStringLiteral(
        "insert into temp_cordest (select scv,gr_com_int,tara_destinatie,oras_destinatie,gr_com_int_corectat,"
        "tara_destinatie_corectat,oras_destinatie_corectat from      (      select *,row_number() over() as scv       "
        "from         (          select distinct gr_com_int,tara_destinatie,oras_destinatie,null as "
        "gr_com_int_corectat,null as tara_destinatie_corectat,null as oras_destinatie_corectat          from "
        "com_int          where (not(tara_destinatie is null and oras_destinatie is null))           and "
        "(not(tara_destinatie ='' and oras_destinatie =''))       order by tara_destinatie,oras_destinatie) as a      "
        ") as b order by tara_destinatie,oras_destinatie)"));
    ds_->setSql(QStringLiteral("select * from temp_cordest order by scv"));
    ds_->open();
}

int DestinationCorrection::corecteaza()
{
    if (ds_->isEditing())
        ds_->post();
    return conn_->execAffected(QStringLiteral(
        "update com_int set gr_com_int=gr_com_int_corectat,                 "
        "tara_destinatie=tara_destinatie_corectat,                 oras_destinatie=oras_destinatie_corectat  "
        "from temp_cordest where (com_int.gr_com_int is not distinct from temp_cordest.gr_com_int)   and "
        "(com_int.tara_destinatie is not distinct from temp_cordest.tara_destinatie)   and (com_int.oras_destinatie "
        "is not distinct from temp_cordest.oras_destinatie)   and (gr_com_int_corectat is not null) and "
        "(tara_destinatie_corectat is not null) and (oras_destinatie_corectat is not null)"));
}

TfrmCorectieDestinatie::TfrmCorectieDestinatie(QWidget* parent) : KwrWindow(parent)
{
    setObjectName(QStringLiteral("TfrmCorectieDestinatie"));
    setWindowTitle(QStringLiteral("frmCorectieDestinatie"));
    setWindowFlag(Qt::Window);
    data_ = std::make_unique<DestinationCorrection>(companyConnection());
    auto* lay = new QVBoxLayout(this);
    cxGrid1 = new KwrGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setDataset(data_->dstemp_cordest());
    cxGrid1->setColumns({{.field = "gr_com_int", .caption = "Destinatie", .width = 20, .readOnly = true},
                         {.field = "tara_destinatie", .caption = "Tara", .width = 20, .readOnly = true},
                         {.field = "oras_destinatie", .caption = "Oras", .width = 20, .readOnly = true},
                         {.field = "gr_com_int_corectat", .caption = "DestinatieCorectata", .width = 20},
                         {.field = "tara_destinatie_corectat", .caption = "TaraCorectata", .width = 20},
                         {.field = "oras_destinatie_corectat", .caption = "OrasCorectat", .width = 20}});
    cxGrid1->setUndefinedColumnsHidden(true);
    cxGrid1->setRowsFixed();
    lay->addWidget(cxGrid1, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("Corecteaza"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button1, &QPushButton::clicked, this, [this] { guarded([this] { Button1Click(); }); });
    row->addWidget(Button1);
    lay->addLayout(row);
    resize(820, 420);
}

TfrmCorectieDestinatie::~TfrmCorectieDestinatie() = default;

void TfrmCorectieDestinatie::FormShow()
{
    data_->prepare();
}

void TfrmCorectieDestinatie::Button1Click()
{
    if (!cxGrid1->view()->commitOpenEditor())
        return;
    data_->corecteaza();
    close();
}

bool TfrmCorectieDestinatie::FormCloseQuery()
{
    if (!cxGrid1->view()->commitOpenEditor())
        return false;
    Dataset* ds = data_->dstemp_cordest();
    if (!ds->isEditing())
        return true;
    try {
        ds->post();
    } catch (const Error& e) {
        showError(e.message());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- flights

FlightImport::FlightImport(const Connection& base) : conn_(base.clone(QStringLiteral("importCurseAvioane"))) {}

FlightImport::~FlightImport()
{
    try {
        close();
    } catch (...) {
    }
}

void FlightImport::unlock()
{
    std::optional<AdvisoryLock> held = std::move(lock_);
    lock_.reset();
    if (held)
        held->release();
}

void FlightImport::close()
{
    loaded_ = false;
    try {
        unlock();
    } catch (...) {
        // the session ends below, and its lock with it
    }
    conn_->close();
}

QVector<SheetRow> FlightImport::readSheet(const QString& path)
{
    auto book = Workbook::open(path);
    auto reader = prefetch(book->sheet(book->activeSheet()));
    QVector<SheetRow> rows;
    SheetRow row;
    while (reader->next(row))
        rows.append(std::exchange(row, {}));
    return rows;
}

qint64 FlightImport::load(const QVector<SheetRow>& sheet, const std::function<void(int)>& progress)
{
    // what can be refused is checked before the work table is touched
    int n = 0;
    if (!sheet.isEmpty()) {
        const SheetRow& header = sheet.first();
        n = int(header.size());
        while (n > 0 && header[n - 1].isNull())
            --n;
    }
    if (n == 0)
        throw Error(QStringLiteral("Primul rand al foii (capul de tabel) este gol: fisierul nu are coloanele "
                                   "zi, avion, nrcursa, ruta, plecare, sosire."));
    if (n > kColumns)
        throw Error(QStringLiteral("Foaia are %1 coloane; cursele au %2 (zi, avion, nrcursa, ruta, plecare, sosire).")
                        .arg(n)
                        .arg(kColumns));

    const bool lockedBefore = lock_.has_value();
    if (!lock_) {
        lock_ = AdvisoryLock::tryTake(*conn_, AdvisoryKey::named(QString::fromLatin1(kWorkTable)));
        if (!lock_)
            throw Error(QStringLiteral("Tabela de lucru acurse_avion este folosita acum de alt import de curse "
                                       "(alt utilizator). Incercati din nou dupa ce acesta se termina."));
    }
    static const QStringList names{"zi", "avion", "nrcursa", "ruta", "plecare", "sosire"};
    qint64 rows = 0;
    try {
        Transaction tx(*conn_);
        conn_->exec(QStringLiteral("drop table if exists acurse_avion"));
        conn_->exec(QStringLiteral(
            "create table acurse_avion (zi text, avion text,nrcursa text, ruta text, plecare text, sosire text)"));
        {
            CopyIn copy(*conn_, QStringLiteral("copy acurse_avion (%1) from stdin").arg(names.mid(0, n).join(", ")));
            for (int r = 1; r < sheet.size(); ++r) {
                SheetRow row = sheet[r];
                row.resize(qMax(int(row.size()), n));
                bool blank = true;
                for (int c = 0; c < n && blank; ++c)
                    blank = row[c].isNull() || (row[c].typeId() == QMetaType::QString && row[c].toString().isEmpty());
                for (int c = n; c < row.size() && blank; ++c)
                    blank = row[c].isNull();
                if (progress && r % 1000 == 0)
                    progress(r);
                if (blank)
                    continue;
                for (int c = n; c < row.size(); ++c)
                    if (!row[c].isNull())
                        throw Error(QStringLiteral("Randul %1 are valori dupa coloana %2.").arg(r + 1).arg(n));
                // an empty text cell is no value either
                for (int c = 0; c < n; ++c)
                    if (row[c].typeId() == QMetaType::QString && row[c].toString().isEmpty())
                        row[c] = QVariant();
                copy.addCells(row.constData(), n);
                ++rows;
            }
            copy.finish();
        }
        tx.commit();
    } catch (...) {
        if (!lockedBefore) {
            try {
                unlock();
            } catch (...) {
            }
        }
        throw;
    }
    if (progress)
        progress(int(sheet.size()) - 1);
    nrCol_ = n;
    loaded_ = true;
    return rows;
}

void FlightImport::insertOrders(const QString& emitent)
{
    if (!loaded_ || !lock_)
        throw Error(QStringLiteral("Incarcati intai fisierul cu cursele (\"Importa Fisier Excel\"): comenzile se "
                                   "insereaza numai din cursele incarcate aici."));
    conn_->exec(QStringLiteral("SELECT * FROM o_tarvelon_import_curse_avion(:pemitent)"), {{"pemitent", emitent}});
    loaded_ = false;
    unlock();
}

// The loaded sheet as a spreadsheet shows it: every row, the header too,
// columns lettered, cells as they go to the work table.
class FlightSheetModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    const QVector<SheetRow>& rows() const { return rows_; }
    void reset(QVector<SheetRow> rows)
    {
        beginResetModel();
        rows_ = std::move(rows);
        columns_ = 0;
        for (const SheetRow& r : std::as_const(rows_))
            columns_ = qMax(columns_, int(r.size()));
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        return cellText(rows_.at(index.row()).value(index.column()));
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (o == Qt::Vertical)
            return section + 1;
        QString name;
        for (int n = section + 1; n > 0; n = (n - 1) / 26)
            name.prepend(QChar(u'A' + (n - 1) % 26));
        return name;
    }

private:
    QVector<SheetRow> rows_;
    int columns_ = 0;
};

TfrmImportCurseAvioaneExcel::TfrmImportCurseAvioaneExcel(QWidget* parent) : KwrWindow(parent)
{
    setObjectName(QStringLiteral("TfrmImportCurseAvioaneExcel"));
    setWindowTitle(QStringLiteral("frmImportCurseAvioaneExcel"));
    setWindowFlag(Qt::Window);
    data_ = std::make_unique<FlightImport>(companyConnection());
    auto* lay = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    cxButton1 = new QPushButton(QStringLiteral("Importa Fisier Excel"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    OK = new QPushButton(QStringLiteral("Insereaza Comenzi"), this);
    OK->setObjectName(QStringLiteral("OK"));
    auto* model = new LinkLabel(QStringLiteral("Model Fisier"), this);
    model->setObjectName(QStringLiteral("lblModelFisier"));
    row->addWidget(cxButton1);
    row->addWidget(OK);
    row->addStretch(1);
    row->addWidget(model);
    lay->addLayout(row);
    sheetModel_ = new FlightSheetModel(this);
    cxSpreadSheet = new QTableView(this);
    cxSpreadSheet->setObjectName(QStringLiteral("cxSpreadSheet"));
    cxSpreadSheet->setModel(sheetModel_);
    cxSpreadSheet->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxSpreadSheet->verticalHeader()->setDefaultSectionSize(20);
    lay->addWidget(cxSpreadSheet, 1);
    connect(cxButton1, &QPushButton::clicked, this, [this] { guarded([this] { cxButton1Click(); }); });
    connect(OK, &QPushButton::clicked, this, [this] { guarded([this] { OKClick(); }); });
    connect(model, &LinkLabel::clicked, this, [] { openHelp(QStringLiteral("ModelImportCurseAvioane.csv")); });
    resize(760, 460);
}

TfrmImportCurseAvioaneExcel::~TfrmImportCurseAvioaneExcel() = default;

void TfrmImportCurseAvioaneExcel::cxButton1Click()
{
    const QString path = fileDialogs().openFile(this, QStringLiteral("Importa Fisier Excel"), QString(),
                                                QStringLiteral("Fisiere Excel (*.xlsx *.xls *.csv);;Toate (*)"));
    if (path.isEmpty())
        throw Error(QStringLiteral("Nu s-a ales niciun fisier..."));
    WaitCursor wait;
    sheetModel_->reset(FlightImport::readSheet(path));
    // the sheet's current row shows how far the load is
    data_->load(sheetModel_->rows(), [this](int row) {
        cxSpreadSheet->setCurrentIndex(sheetModel_->index(row, 0));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    showMessage(QStringLiteral("Fisierul a fost importat!"));
}

void TfrmImportCurseAvioaneExcel::OKClick()
{
    try {
        data_->insertOrders(vEmitent);
    } catch (const Error& e) {
        showError(QStringLiteral("Nu s-au inserat comenzile") + e.message());
        return;
    }
    showMessage(QStringLiteral("Comenzile au fost inserate!"));
}

void TfrmImportCurseAvioaneExcel::FormClose()
{
    // the work table is free for others once the window is closed
    data_->close();
}

void registerOrderTools()
{
    WindowRegistry& r = WindowRegistry::instance();
    r.add(QStringLiteral("TfrmCorectieDestinatie"), [] { return new TfrmCorectieDestinatie; });
    r.add(QStringLiteral("TfrmImportCurseAvioaneExcel"), [] { return new TfrmImportCurseAvioaneExcel; });
}

}  // namespace kwr::masterdata
