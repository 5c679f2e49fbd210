#include "TfrmPartener.h"

#include "TfrmPartenerForma.h"

#include "core/menu/WindowRegistry.h"
#include "core/report/GridReport.h"
#include "core/window/WindowOwner.h"
#include "masterdata/MasterData.h"
#include "masterdata/ShownMasterRow.h"
#include "data/Error.h"
#include "masterdata/partner/details/PartnerStatements.h"
#include "data/Messages.h"
#include "platform/grid/KwrGrid.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kwr::masterdata {

namespace {

QList<ColumnSpec> partnerColumns()
{
    auto hidden = [](const char* field) { return ColumnSpec{.field = field, .visible = false}; };
    return {
        {.field = "partener", .caption = "Partener", .width = 30},
        {.field = "cod_cci", .caption = "Cod CCI"},
        {.field = "adr_localitate"},
        {.field = "adr_judet", .caption = "Judet"},
        {.field = "adr_cod_iso_judet", .caption = "CodISOjud"},
        {.field = "gr_partener", .caption = "GrupaPartener"},
        {.field = "cod_eu_la_partener", .caption = "CodEuLaPartener"},
        {.field = "email_adr", .caption = "Email"},
        {.field = "telefon", .caption = "Telefon"},
        {.field = "partener_id_ext", .caption = "PartenerIDext"},
        {.field = "da_nu_furnizor", .caption = "Furnizor", .editor = CellEditor::check()},
        {.field = "da_nu_client", .caption = "Client", .editor = CellEditor::check()},
        {.field = "da_nu_persoana_juridica", .caption = "PersJuridica", .editor = CellEditor::check()},
        {.field = "da_nu_deb_cred", .caption = "DebCred", .editor = CellEditor::check()},
        hidden("da_nu_asigurator"),
        hidden("da_nu_intermed_fin"),
        hidden("da_nu_bugetar"),
        hidden("da_nu_destinatar"),
        hidden("da_nu_benef_taxe"),
        hidden("da_nu_indexare_inflatie"),
        {.field = "tara", .caption = "Tara"},
        {.field = "adr_cod_iso_tara", .caption = "CodISO_tara"},
        {.field = "data_ins", .caption = "DataIns", .editor = CellEditor::date()},
    };
}

}  // namespace

TfrmPartener::TfrmPartener(QWidget* parent)
    : KwrWindow(parent), data_(std::make_unique<PartnerList>(connectionFor(Db::Company)))
{
    setObjectName(QStringLiteral("TfrmPartener"));
    setWindowTitle(QStringLiteral("Parteneri"));
    setTranslatedOnActivation(true);
    auto* lay = new QVBoxLayout(this);

    cxGroupBox_Cauta = new QGroupBox(QStringLiteral(" Cauta "), this);
    cxGroupBox_Cauta->setObjectName(QStringLiteral("cxGroupBox_Cauta"));
    auto* search = new QHBoxLayout(cxGroupBox_Cauta);
    cxComboBox_Partener = new QComboBox(cxGroupBox_Cauta);
    cxComboBox_Partener->setObjectName(QStringLiteral("cxComboBox_Partener"));
    cxComboBox_Partener->setEditable(true);
    cxComboBox_Partener->addItems(PartnerList::searchFields());
    cxComboBox_Cauta = new QComboBox(cxGroupBox_Cauta);
    cxComboBox_Cauta->setObjectName(QStringLiteral("cxComboBox_Cauta"));
    cxComboBox_Cauta->setEditable(true);
    cxComboBox_Cauta->addItems({QStringLiteral("Inceput"), QStringLiteral("Mijloc"), QStringLiteral("Sfarsit")});
    cxTextEdit_CautaPartener = new QLineEdit(cxGroupBox_Cauta);
    cxTextEdit_CautaPartener->setObjectName(QStringLiteral("cxTextEdit_CautaPartener"));
    // the style's own image: a glyph the font may lack would show as a box
    auto* find = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView), QString(), cxGroupBox_Cauta);
    find->setObjectName(QStringLiteral("cxImageCauta"));
    find->setToolTip(QStringLiteral("cauta"));
    auto* radios = new QGroupBox(QStringLiteral(" Partener "), cxGroupBox_Cauta);
    auto* radioLay = new QHBoxLayout(radios);
    rbActiv = new QRadioButton(QStringLiteral("Activ"), radios);
    rbDiscontinued = new QRadioButton(QStringLiteral("Discontinued"), radios);
    rbActiv->setChecked(true);
    radioLay->addWidget(rbActiv);
    radioLay->addWidget(rbDiscontinued);
    search->addWidget(cxComboBox_Partener);
    search->addWidget(cxComboBox_Cauta);
    search->addWidget(cxTextEdit_CautaPartener, 1);
    search->addWidget(find);
    search->addWidget(radios);
    lay->addWidget(cxGroupBox_Cauta);
    connect(cxTextEdit_CautaPartener, &QLineEdit::returnPressed, this,
            [this] { guarded([this] { cxTextEdit_CautaPartenerSearch(); }); });
    connect(find, &QPushButton::clicked, this, [this] { guarded([this] { cxTextEdit_CautaPartenerSearch(); }); });
    for (QRadioButton* r : {rbActiv, rbDiscontinued})
        connect(r, &QRadioButton::clicked, cxTextEdit_CautaPartener, [this] { cxTextEdit_CautaPartener->setFocus(); });

    cxGrid1 = new KwrGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setDataset(dsPartener());
    shownPartner_ = new ShownMasterRow(dsPartener(), this);
    shownPartner_->setGrid(cxGrid1);
    cxGrid1->applyStyleSheet(QStringLiteral("StandardKWR"));
    cxGrid1->setColumns(partnerColumns());
    cxGrid1->setUndefinedColumnsHidden(true);
    cxGrid1->setFilterRowVisible(true);
    report::hideEditButtons(*cxGrid1);
    // partners are added and deleted on their card only
    cxGrid1->setRowsFixed();
    lay->addWidget(cxGrid1, 1);

    cxGroupBox_Filtru = new QGroupBox(QStringLiteral(" Filtru "), this);
    cxGroupBox_Filtru->setObjectName(QStringLiteral("cxGroupBox_Filtru"));
    auto* filter = new QHBoxLayout(cxGroupBox_Filtru);
    filter->addWidget(new QLabel(QStringLiteral("Partener"), cxGroupBox_Filtru));
    cxTextEdit_FiltruPartener = new QLineEdit(cxGroupBox_Filtru);
    cxTextEdit_FiltruPartener->setObjectName(QStringLiteral("cxTextEdit_FiltruPartener"));
    filter->addWidget(cxTextEdit_FiltruPartener, 1);
    connect(cxTextEdit_FiltruPartener, &QLineEdit::textChanged, this,
            [this] { guarded([this] { cxTextEdit_FiltruPartenerChange(); }); });
    connect(cxTextEdit_FiltruPartener, &QLineEdit::returnPressed, this,
            [this] { guarded([this] { cxTextEdit_FiltruPartenerChange(); }); });
    lay->addWidget(cxGroupBox_Filtru);

    auto* buttons = new QHBoxLayout;
    exportButtons = new report::GridButtons(cxGrid1, objectName(), report::OpenTexts::Audit, false,
                                            QStringLiteral("Ultimul fisier exportat:"), this);
    buttons->addWidget(exportButtons, 1);
    Label47 = new QLabel(QStringLiteral(" Meniu Alte Functiuni"), this);
    Label47->setObjectName(QStringLiteral("Label47"));
    Label47->setCursor(Qt::PointingHandCursor);
    Label47->installEventFilter(this);
    buttons->addWidget(Label47);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // the partner's statements, for the current partner
    for (const auto& [caption, window] : {std::pair{"RestDeIncasatCurent", "TfrmRestIncPlCrt"},
                                          std::pair{"FisaClient", "TfrmFisaClientS"},
                                          std::pair{"ProduseVandute", "TfrmProduseVandute"}}) {
        const QString cls = QString::fromLatin1(window);
        connect(PopupMenu1->addAction(QString::fromLatin1(caption)), &QAction::triggered, this,
                [this, cls] { guarded([&] { openStatement(cls); }); });
    }
    connect(PopupMenu1->addAction(QStringLiteral("Corectare da_nu_persoana_juridica")), &QAction::triggered, this,
            [] { guarded([] { WindowRegistry::instance().show(QStringLiteral("TfrmCorectareDaNuPersoanaJuridica")); }); });
    connect(PopupMenu1->addAction(QStringLiteral("ComisioanePeZileIntarziere")), &QAction::triggered, this,
            [] { guarded([] { WindowRegistry::instance().show(QStringLiteral("TfrmComisNrZileInt")); }); });
    cxButton7 = new QPushButton(QStringLiteral("Export Date"), this);
    cxButton7->setObjectName(QStringLiteral("cxButton7"));
    connect(cxButton7, &QPushButton::clicked, this,
            [] { guarded([] { WindowRegistry::instance().show(QStringLiteral("TfrmPartenerExportDate")); }); });
    buttons->addWidget(cxButton7);
    cxButton3 = new QPushButton(QStringLiteral("Detaliu/Adaugare"), this);
    cxButton3->setObjectName(QStringLiteral("cxButton3"));
    connect(cxButton3, &QPushButton::clicked, this, [this] { guarded([this] { cxButton3Click(); }); });
    buttons->addWidget(cxButton3);
    cxButton2 = new QPushButton(QStringLiteral("Query"), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    connect(cxButton2, &QPushButton::clicked, this, [this] { guarded([this] { cxButton2Click(); }); });
    buttons->addWidget(cxButton2);
    cxButton1 = new QPushButton(QStringLiteral("Ok"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    connect(cxButton1, &QPushButton::clicked, this, [this] { guarded([this] { cxButton1Click(); }); });
    buttons->addWidget(cxButton1);
    lay->addLayout(buttons);

    for (auto signal : {&Dataset::opened, &Dataset::closed, &Dataset::rowsReset})
        connect(dsPartener(), signal, this, &TfrmPartener::updateOk);
    connect(dsPartener(), &Dataset::currentChanged, this, &TfrmPartener::updateOk);
    // Enter belongs to the search and filter edits, never to a button
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);
    updateOk();
    resize(900, 520);
}

TfrmPartener::~TfrmPartener() = default;

void TfrmPartener::updateOk()
{
    cxButton1->setEnabled(dsPartener()->isOpen() && dsPartener()->recNo() >= 0);
    // a list opened from over the card never switches the card's partner
    cxButton3->setEnabled(!card_ || !card_->isVisible());
}

TfrmPartenerForma* TfrmPartener::card()
{
    auto* c = qobject_cast<TfrmPartenerForma*>(WindowRegistry::instance().window(QStringLiteral("TfrmPartenerForma")));
    if (!c)
        throw Error(QStringLiteral("Fereastra TfrmPartenerForma nu exista."));
    if (card_ != c) {
        card_ = c;
        c->installEventFilter(this);
    }
    return c;
}

void TfrmPartener::FormShow()
{
    card();
    updateOk();
    cxTextEdit_CautaPartener->setFocus();
    cxTextEdit_CautaPartener->selectAll();
}

void TfrmPartener::cxTextEdit_CautaPartenerSearch()
{
    WaitCursor wait;
    if (!cxGrid1->view()->commitOpenEditor())
        return;
    const QString field = cxComboBox_Partener->currentText();
    const int typed = cxComboBox_Cauta->findText(cxComboBox_Cauta->currentText(), Qt::MatchExactly);
    // a new search starts from all its rows
    cxGrid1->clearConditions();
    filterId_ = 0;
    data_->search(field, typed, rbDiscontinued->isChecked(), cxTextEdit_CautaPartener->text());
    updateOk();
}

void TfrmPartener::openStatement(const QString& className)
{
    if (!cxGrid1->view()->commitOpenEditor())
        return;
    data_->postPending();
    shownPartner_->require(QStringLiteral("Alegeti intai un partener din lista."));
    openPartnerStatement(className, dsPartener()->text(QStringLiteral("partener")), this);
}

void TfrmPartener::cxTextEdit_FiltruPartenerChange()
{
    const QString text = cxTextEdit_FiltruPartener->text().trimmed();
    FilterCondition c;
    c.field = QStringLiteral("partener");
    c.op = FilterOp::Like;
    c.value = text.isEmpty() ? QStringLiteral("%") : QLatin1Char('%') + text + QLatin1Char('%');
    // the one condition of the grid: whatever else filtered it, the filter row's cells included, goes
    cxGrid1->clearConditions();
    filterId_ = cxGrid1->addCondition(c);
}

void TfrmPartener::cxButton2Click()
{
    WaitCursor wait;
    if (!cxGrid1->view()->commitOpenEditor())
        return;
    data_->query();
    updateOk();
}

void TfrmPartener::cxButton1Click()
{
    std::optional<QSqlRecord> row;
    {
        WaitCursor wait;
        if (!cxGrid1->view()->commitOpenEditor())
            return;
        row = data_->chosen();
    }
    if (!row) {
        showError(QStringLiteral("Partenerul ales nu mai exista; cautati-l din nou."));
        return;
    }
    chosen_ = row;
    accept();
}

void TfrmPartener::cxButton3Click()
{
    TfrmPartenerForma* c = card();
    if (c->isVisible())
        throw Error(QStringLiteral("Fisa partenerului este deja deschisa."));
    QVariant partener;
    {
        WaitCursor wait;
        if (!cxGrid1->view()->commitOpenEditor())
            return;
        data_->postPending();
        partener = shownPartner_->value(QStringLiteral("partener"));
    }
    // kept for the whole run, it belongs while shown to the list it was
    // opened from, above it
    setOwner(c, this, false);
    c->showPartner(partener);
}

std::optional<QSqlRecord> TfrmPartener::pick(const PickRequest&)
{
    if (isVisible() && isModal())
        throw Error(QStringLiteral("Fereastra %1 este deja deschisa pentru o alegere.").arg(windowTitle()));
    if (isVisible()) {
        if (!FormCloseQuery())
            return std::nullopt;
        hide();
    }
    chosen_.reset();
    // the list as it is stored now
    if (dsPartener()->isOpen() && !guarded([this] { data_->query(); }))
        return std::nullopt;
    const int result = exec();
    std::optional<QSqlRecord> out = result == QDialog::Accepted ? chosen_ : std::nullopt;
    chosen_.reset();
    return out;
}

void TfrmPartener::showWith(const PickRequest&)
{
    show();
    raise();
    activateWindow();
}

bool TfrmPartener::FormCloseQuery()
{
    if (!cxGrid1->view()->commitOpenEditor())
        return false;
    // a row being edited is stored before the window goes; a refusal keeps it
    return guarded([this] { data_->postPending(); });
}

void TfrmPartener::done(int result)
{
    if (result != QDialog::Accepted) {
        if (!cxGrid1->view()->commitOpenEditor())
            return;
        if (!guarded([this] { data_->postPending(); }))
            return;
    }
    QDialog::done(result);
}

bool TfrmPartener::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == card_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        updateOk();
    if (watched == Label47 && event->type() == QEvent::MouseButtonRelease) {
        PopupMenu1->popup(mapToGlobal(QPoint(500, Label47->y())));
        return true;
    }
    return KwrWindow::eventFilter(watched, event);
}

}  // namespace kwr::masterdata
