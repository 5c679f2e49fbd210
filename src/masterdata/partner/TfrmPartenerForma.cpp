#include "TfrmPartenerForma.h"

#include "core/RunTime.h"
#include "core/help/HelpLinks.h"
#include "core/menu/WindowRegistry.h"
#include "core/window/RowBinder.h"
#include "masterdata/LinkLabel.h"
#include "masterdata/MasterData.h"
#include "masterdata/lookups/PartnerCardLookups.h"
#include "masterdata/partner/details/PartnerDetails.h"
#include "masterdata/partner/details/PartnerFlagTools.h"
#include "masterdata/partner/details/PartnerPanels.h"
#include "data/Error.h"
#include "data/Messages.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kwr::masterdata {

namespace {

enum class Kind { Text, Date, Int, Double };

// A field as the card shows it: its caption, its kind and, for text, its width.
struct Field {
    const char* field;
    const char* caption;
    Kind kind = Kind::Text;
    int length = 0;  // 0: long text
    const char* picker = nullptr;  // the "..." button's caption key
};

const QList<Field> kHeader{
    {"partener", "*Partener", Kind::Text, 100},
    {"data_ins", "*Data Adaugarii", Kind::Date},
};

const QList<Field> kFiscal{
    {"cod_cci", "CUI", Kind::Text, 20},
    {"reg_comert_jud", "RegComJud", Kind::Text, 5},
    {"reg_comert_nr", "Nr", Kind::Text, 7},
    {"reg_comert_data", "Data", Kind::Date},
    {"reg_comert_nr_ord", "RegComNrOrd", Kind::Text, 30},
    {"nr_autorizatie_alcool", "Autoriz", Kind::Text, 30},
};

const QList<std::pair<const char*, const char*>> kKinds{
    {"da_nu_furnizor", "Furnizor"},
    {"da_nu_client", "Client"},
    {"da_nu_destinatar", "Destinatar"},
    {"da_nu_persoana_juridica", "PersJuridica"},
    {"da_nu_producator", "Producator"},
    {"da_nu_deb_cred", "Debitor/Creditor"},
    {"da_nu_benef_taxe", "BeneficiarTaxe"},
    {"da_nu_asigurator", "Asigurator"},
    {"da_nu_intermed_fin", "IntermediarFinanciar"},
    {"da_nu_platitor_tva", "PlatitorTva"},
    {"da_nu_holding", "Da/NuHolding"},
    {"da_nu_indexare_inflatie", "IndexareInflatie"},
    {"da_nu_afiliat_fiscal", "AfiliatFiscal"},
    {"da_nu_bugetar", "Bugetar"},
};

const QList<Field> kNewAddress{
    {"telefon", "Tel.", Kind::Text, 50},
    {"email_adr", "Adresa e-mail", Kind::Text, 100},
    {"web_adr", "Adresa de web", Kind::Text, 50},
    {"ftp_adr", "Adresa FTP", Kind::Text, 50},
    {"cod_postal_adresa", "CodPostal", Kind::Text, 6},
    {"adr_localitate", "Localitate", Kind::Text, 0, "Localitate"},
    {"adr_judet", "Judet"},
    {"adr_cod_iso_judet", "CodIsoJudet"},
    {"adr_cod_iso_tara", "CodIsoTara", Kind::Text, 0, "CodIsoTara"},
    {"adr_strada", "Strada"},
    {"adr_nr_strada", "Nr.(strada)"},
    {"adr_adresa", "DetaliiAdresa"},
};

const QList<Field> kOldAddress{
    {"tara", "Tara", Kind::Text, 3, "Tara"},
    {"localit", "Localit", Kind::Text, 30, "Localit"},
    {"adresa", "AdresaFactura", Kind::Text, 100},
    {"adresa_corespondenta", "AdresaCorespondenta", Kind::Text, 100},
    {"strada", "Strada ", Kind::Text, 50},
    {"nr_strada", "Nr.", Kind::Text, 10},
    {"bloc", "Bloc", Kind::Text, 10},
    {"scara", "Sc.", Kind::Text, 5},
    {"etaj", "Et.", Kind::Text, 5},
    {"apt", "Apt.", Kind::Text, 5},
    {"sector", "Sect.", Kind::Text, 1},
};

const QList<Field> kDelegate{
    {"delegat_nume_default", "Nume", Kind::Text, 50},
    {"delegat_ci_serie_default", "CI_Serie", Kind::Text, 3},
    {"delegat_ci_nr_default", "CI_Nr", Kind::Text, 25},
    {"delegat_ci_elib_default", "CI_Eliberat", Kind::Text, 25},
    {"transport_mijloc_default", "MijlocTransp", Kind::Text, 25},
    {"transport_nr_default", "NrMijlocTr", Kind::Text, 25},
};

const QList<Field> kOthers{
    {"comisionar_default", "AgentVanzari", Kind::Text, 100, "AgentVanzari"},
    {"tip_dealer", "TipDealer", Kind::Text, 15, "TipDealer"},
    {"politica_pret", "PoliticaPret", Kind::Text, 10, "PoliticaPret"},
    {"nr_zile_scadenta_default", "NrZileScadenta", Kind::Int},
    {"comis_volum_vinz_client", "ComisVolum", Kind::Text, 25, "ComisVolum"},
    {"proc_penaliz_intirziere_default", "%Penaliz. Intarz.", Kind::Double},
    {"moneda_default", "MonedaDefault", Kind::Text, 3, "MonedaDefault"},
};

const QList<Field> kMoreInfo{
    {"gr_partener", "GruparePartener", Kind::Text, 20, "GruparePartener"},
    {"cod_eu_la_partener", "CodulMeuLaPartener", Kind::Text, 20},
    {"cod_partener", "CodPartener", Kind::Text, 20},
    {"tip_transfer_marfa", "TipTransferMarfa", Kind::Text, 25, "TipTransferMarfa"},
    {"mod_livrare_marfa_default", "ModLivrareMarfaDefault", Kind::Text, 25, "ModLivrareMarfaDefault"},
    {"gln", "Cod Gln", Kind::Text, 13},
    {"procent_nr_zile_expirare_maxim", "%NrZileExpirareMaxim", Kind::Double},
};

QGroupBox* group(const QString& title, QWidget* parent, const char* name)
{
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}

QPushButton* button(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

LinkLabel* link(const QString& caption, const char* name, QWidget* parent)
{
    auto* l = new LinkLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

}  // namespace

TfrmPartenerForma::TfrmPartenerForma(QWidget* parent)
    : KwrWindow(parent), data_(std::make_unique<PartnerCard>(connectionFor(Db::Company)))
{
    setObjectName(QStringLiteral("TfrmPartenerForma"));
    setWindowTitle(QStringLiteral("Partener"));
    setTranslatedOnActivation(true);
    dsPartener = data_->dsPartener;
    binder = new RowBinder(dsPartener, this);
    binder->beforeChange = [this] { data_->ensureEditable(); };

    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* page = new QWidget(scroll);
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);
    auto* lay = new QGridLayout(page);

    // a group of captioned editors, each with its "..." button where it has one
    auto form = [this](QGroupBox* box, const QList<Field>& fields) {
        auto* f = new QFormLayout(box);
        for (const Field& field : fields) {
            QWidget* ed = fieldEditor(box, QString::fromLatin1(field.field));
            if (field.length > 0)
                static_cast<QLineEdit*>(ed)->setMaxLength(field.length);
            QWidget* cell = ed;
            if (field.picker) {
                cell = new QWidget(box);
                auto* row = new QHBoxLayout(cell);
                row->setContentsMargins(0, 0, 0, 0);
                row->addWidget(ed, 1);
                const QString key = QString::fromLatin1(field.picker);
                auto* pick = new QToolButton(cell);
                pick->setObjectName(QStringLiteral("btnPick") + key);
                pick->setText(QStringLiteral("..."));
                row->addWidget(pick);
                pickerButtons.insert(key, pick);
                connect(pick, &QToolButton::clicked, this, [this, key] { guarded([&] { pickerButtonClick(key); }); });
            }
            f->addRow(new QLabel(QString::fromLatin1(field.caption), box), cell);
        }
        return f;
    };

    // header: name, date added (set by the card), inactive flag, notes
    auto* header = new QWidget(page);
    auto* hl = new QGridLayout(header);
    hl->setContentsMargins(0, 0, 0, 0);
    auto* name = static_cast<QLineEdit*>(fieldEditor(header, QStringLiteral("partener")));
    name->setMaxLength(100);
    auto* added = static_cast<QLineEdit*>(fieldEditor(header, QStringLiteral("data_ins")));
    added->setReadOnly(true);
    auto* discontinued = new QCheckBox(QStringLiteral("*Discontinued"), header);
    discontinued->setObjectName(QStringLiteral("discontinued"));
    binder->bind(discontinued, QStringLiteral("discontinued"));
    editors_.insert(QStringLiteral("discontinued"), discontinued);
    auto* notes = new QPlainTextEdit(header);
    notes->setObjectName(QStringLiteral("partener_obs"));
    notes->setMaximumHeight(48);
    binder->bindText(notes, QStringLiteral("partener_obs"));
    editors_.insert(QStringLiteral("partener_obs"), notes);
    hl->addWidget(new QLabel(QString::fromLatin1(kHeader[0].caption), header), 0, 0);
    hl->addWidget(name, 0, 1);
    hl->addWidget(new QLabel(QString::fromLatin1(kHeader[1].caption), header), 0, 2);
    hl->addWidget(added, 0, 3);
    hl->addWidget(discontinued, 0, 4);
    hl->addWidget(new QLabel(QStringLiteral("  Obs."), header), 1, 0);
    hl->addWidget(notes, 1, 1, 1, 4);
    hl->setColumnStretch(1, 1);
    lay->addWidget(header, 0, 0, 1, 3);

    // first column: fiscal data with its lookups, the partner's kinds, the web pages
    auto* left = new QVBoxLayout;
    auto* fiscal = group(QStringLiteral(" Fiscalitate "), page, "cxGroupBoxFiscalitate");
    QFormLayout* ff = form(fiscal, kFiscal);
    cxDBTextEditCui = static_cast<QLineEdit*>(editors_.value(QStringLiteral("cod_cci")));
    cxDBTextEditCui->installEventFilter(this);
    auto* lookups = new QHBoxLayout;
    btnAnaf = button(QStringLiteral("ANAF"), "btnAnaf", fiscal);
    btnOpenApi = button(QStringLiteral("OpenApi"), "btnOpenApi", fiscal);
    btnOpenApi->setToolTip(QStringLiteral("Verificare OpenApi (neoficiala)"));
    btnOpenApi->setVisible(false);
    btnMFinanteVechi = button(QStringLiteral("M. FinanteVechi"), "btnMFinanteVechi", fiscal);
    btnMFinanteVechi->setVisible(false);
    btnEntitatiPublice = button(QStringLiteral("Entitati Publice"), "btnEntitatiPublice", fiscal);
    for (QPushButton* b : {btnAnaf, btnOpenApi, btnMFinanteVechi, btnEntitatiPublice})
        lookups->addWidget(b);
    ff->addRow(lookups);
    left->addWidget(fiscal);

    auto* kinds = group(QStringLiteral(" *Tip partener "), page, "cxGroupBoxTipPartener");
    auto* kl = new QGridLayout(kinds);
    for (int i = 0; i < kKinds.size(); ++i) {
        const QString field = QString::fromLatin1(kKinds[i].first);
        auto* box = new QCheckBox(QString::fromLatin1(kKinds[i].second), kinds);
        box->setObjectName(field);
        binder->bind(box, field);
        editors_.insert(field, box);
        kl->addWidget(box, i / 2, i % 2);
    }
    left->addWidget(kinds);

    auto* web = group(QStringLiteral(" verificare CUI web "), page, "cxGroupBoxVerificareCuiWeb");
    auto* wl = new QHBoxLayout(web);
    lblMFinante = link(QStringLiteral("mFinante"), "lblMFinante", web);
    lblOnrc = link(QStringLiteral("ONRC"), "lblOnrc", web);
    wl->addWidget(lblMFinante);
    wl->addWidget(lblOnrc);
    left->addWidget(web);
    auto* vat = group(QStringLiteral(" Verificare plata TVA la incasare "), page, "cxGroupBoxTvaIncasare");
    auto* vl = new QHBoxLayout(vat);
    lblAnafTvaIncasare = link(QStringLiteral("ANAF"), "lblAnafTvaIncasare", vat);
    lblAnafTvaIncasare->setToolTip(QStringLiteral("Verificare plata TVA la incasare pe portalul ANAF"));
    lblKwr = link(QStringLiteral("KWR"), "lblKwr", vat);
    lblKwr->setToolTip(QStringLiteral("Verificare plata TVA la incasare in KWR"));
    vl->addWidget(lblAnafTvaIncasare);
    vl->addWidget(lblKwr);
    left->addWidget(vat);
    auto* inactive = group(QStringLiteral(" Agenti inactivati "), page, "cxGroupBoxAgentiInactivati");
    auto* il = new QHBoxLayout(inactive);
    lblAnafInactivi = link(QStringLiteral("ANAF"), "lblAnafInactivi", inactive);
    il->addWidget(lblAnafInactivi);
    left->addWidget(inactive);
    auto* split = group(QStringLiteral("ANAF split TVA"), page, "cxGroupBoxSplitTva");
    auto* sl = new QHBoxLayout(split);
    btnAplica = button(QStringLiteral("Aplica"), "btnAplica", split);
    btnIban = button(QStringLiteral("Iban"), "btnIban", split);
    sl->addWidget(btnAplica);
    sl->addWidget(btnIban);
    left->addWidget(split);
    left->addStretch();
    lay->addLayout(left, 1, 0);

    // second column: the two generations of address
    auto* middle = new QVBoxLayout;
    auto* newAddress = group(QStringLiteral(" Adresa noua"), page, "cxGroupBoxAdresaNoua");
    QFormLayout* nf = form(newAddress, kNewAddress);
    // the e-mail image: a message to the partner's address
    btnMail = new QToolButton(newAddress);
    btnMail->setObjectName(QStringLiteral("btnMail"));
    btnMail->setText(QStringLiteral("\u2709"));
    btnMail->setToolTip(QStringLiteral("Mailto:"));
    connect(btnMail, &QToolButton::clicked, this, [this] { guarded([this] { btnMailClick(); }); });
    {
        int row = -1;
        QFormLayout::ItemRole role;
        nf->getWidgetPosition(editors_.value(QStringLiteral("email_adr")), &row, &role);
        auto* cell = new QWidget(newAddress);
        auto* cl = new QHBoxLayout(cell);
        cl->setContentsMargins(0, 0, 0, 0);
        QWidget* mail = editors_.value(QStringLiteral("email_adr"));
        nf->removeWidget(mail);
        cl->addWidget(mail, 1);
        cl->addWidget(btnMail);
        nf->setWidget(row, QFormLayout::FieldRole, cell);
    }
    middle->addWidget(newAddress);
    auto* oldAddress = group(QStringLiteral(" Adresa veche (nu se mai foloseste) "), page, "cxGroupBoxAdresaVeche");
    form(oldAddress, kOldAddress);
    middle->addWidget(oldAddress);
    middle->addStretch();
    lay->addLayout(middle, 1, 1);

    // third column: the documents' defaults and the other classifications
    auto* right = new QVBoxLayout;
    auto* defaults =
        group(QStringLiteral(" Informatii Implicite - Preferate (Clienti) "), page, "cxGroupBoxInformatiiImplicite");
    auto* dl = new QVBoxLayout(defaults);
    auto* delegate = group(QStringLiteral("  Delegat  "), defaults, "cxGroupBoxDelegat");
    form(delegate, kDelegate);
    dl->addWidget(delegate);
    auto* others = group(QStringLiteral("Altele"), defaults, "cxGroupBoxAltele");
    form(others, kOthers);
    dl->addWidget(others);
    right->addWidget(defaults);
    auto* more = group(QStringLiteral(" Alte Informatii "), page, "cxGroupBoxAlteInformatii");
    form(more, kMoreInfo);
    right->addWidget(more);
    right->addStretch();
    lay->addLayout(right, 1, 2);

    // the partner's detail windows
    auto* details = new QGridLayout;
    btnPuncteDeLucru = button(QStringLiteral("Puncte de Lucru"), "btnPuncteDeLucru", this);
    btnConturiBancare = button(QStringLiteral("Conturi Bancare"), "btnConturiBancare", this);
    btnPersoaneDeContact = button(QStringLiteral("Persoane de Contact"), "btnPersoaneDeContact", this);
    btnLimitaDeCreditare = button(QStringLiteral("Limita de Creditare"), "btnLimitaDeCreditare", this);
    btnDelegati = button(QStringLiteral("Delegati"), "btnDelegati", this);
    btnConturiContabile = button(QStringLiteral("Conturi Contabile"), "btnConturiContabile", this);
    btnBonitate = button(QStringLiteral("Bonitate"), "btnBonitate", this);
    btnBancaMeaLaPartener = button(QStringLiteral("Banca mea la Partener"), "btnBancaMeaLaPartener", this);
    btnAlteInformatii = button(QStringLiteral("Alte Informatii"), "btnAlteInformatii", this);
    btnPartenerRaportare = button(QStringLiteral("Partener Raportare"), "btnPartenerRaportare", this);
    btnCifraDeAfaceri = button(QStringLiteral("Cifra de Afaceri"), "btnCifraDeAfaceri", this);
    btnAdreseFtp = button(QStringLiteral("Adrese FTP"), "btnAdreseFtp", this);
    int i = 0;
    for (QPushButton* b : {btnPuncteDeLucru, btnConturiBancare, btnPersoaneDeContact, btnLimitaDeCreditare, btnDelegati,
                           btnConturiContabile, btnBonitate, btnBancaMeaLaPartener, btnAlteInformatii,
                           btnPartenerRaportare, btnCifraDeAfaceri, btnAdreseFtp}) {
        details->addWidget(b, i / 6, i % 6);
        ++i;
    }
    btnLimitaDeCreditare->setVisible(false);
    btnDelegati->setVisible(false);
    outer->addLayout(details);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(binder->navigator(this, true), 1);
    btnQuery = button(QStringLiteral("Query"), "btnQuery", this);
    btnQuery->setVisible(false);
    connect(btnQuery, &QPushButton::clicked, this, [this] { guarded([this] { btnQueryClick(); }); });
    bottom->addWidget(btnQuery);
    outer->addLayout(bottom);

    connect(data_.get(), &PartnerCard::fiscalCodeChecked, this, [this](bool invalid) {
        QPalette p = cxDBTextEditCui->palette();
        p.setColor(QPalette::Text, invalid ? Qt::red : Qt::black);
        cxDBTextEditCui->setPalette(p);
    });
    wireLookups();
    wireDetails();
    resize(1180, 760);
}

void TfrmPartenerForma::wireDetails()
{
    const QList<std::pair<QPushButton*, const char*>> windows{
        {btnPuncteDeLucru, "TfrmPartener_Punct_Lucru_Partener"},
        {btnConturiBancare, "TfrmPartener_Banca"},
        {btnPersoaneDeContact, "TfrmPartenerContact"},
        {btnDelegati, "TfrmPartener_delegat_Partener"},
        {btnConturiContabile, "TfrmPartenerConta"},
        {btnBonitate, "TfrmClienti_Nesolvabili"},
        {btnBancaMeaLaPartener, "TfrmPartener_Eu_Banca"},
        {btnCifraDeAfaceri, "TfrmPartenerCifraAfaceri"},
        {btnAdreseFtp, "TfrmPartenerFtpUser"},
    };
    for (const auto& [b, className] : windows)
        connect(b, &QPushButton::clicked, this, [this, className = QString::fromLatin1(className)] {
            guarded([&] { openPartnerDetail(className, dsPartener->value(QStringLiteral("partener"))); });
        });
    connect(btnEntitatiPublice, &QPushButton::clicked, this, [this] { guarded([this] { openPublicEntities(this); }); });

    connect(btnLimitaDeCreditare, &QPushButton::clicked, this, [this] {
        guarded([this] {
            if (!frmLimitaCreditare)
                frmLimitaCreditare = new TfrmPartener_LimitaCreditare(*dsPartener, this);
            frmLimitaCreditare->exec();
        });
    });
    // The other two stay open beside the card and close with it.
    auto modeless = [this](QPushButton* b, QPointer<QDialog>& panel, auto make) {
        connect(b, &QPushButton::clicked, this, [this, &panel, make] {
            guarded([&] {
                if (!panel) {
                    panel = make();
                    addCompanion(panel);
                }
                panel->show();
                panel->raise();
            });
        });
    };
    modeless(btnAlteInformatii, frmAlteInformatii, [this] { return new Tfrmpartener_AlteInformatii(*dsPartener, this); });
    modeless(btnPartenerRaportare, frmPartenerRaportare,
             [this] { return new TfrmPartenerRaportare(*dsPartener, this); });
}

void TfrmPartenerForma::showTurnover()
{
    openPartnerDetail(QStringLiteral("TfrmPartenerCifraAfaceri"), dsPartener->value(QStringLiteral("partener")));
}

void TfrmPartenerForma::wireLookups()
{
    // A lookup that wrote a partner re-opens the card on it; an insert
    // pending on the card is cancelled by the lookup itself first.
    lookups = new PartnerCardLookups(*dsPartener, [this](const QString& p) { openPartner(p); }, this);
    auto onClick = [this](QPushButton* b, void (PartnerCardLookups::*action)()) {
        connect(b, &QPushButton::clicked, this, [this, action] { guarded([this, action] { (lookups->*action)(); }); });
    };
    onClick(btnAnaf, &PartnerCardLookups::ANAFClick);
    onClick(btnOpenApi, &PartnerCardLookups::OpenApiClick);
    onClick(btnMFinanteVechi, &PartnerCardLookups::MFinanteVechiClick);

    const QList<std::pair<QWidget*, CardLink>> links{
        {lblMFinante, CardLink::MFinante},       {lblOnrc, CardLink::Onrc},
        {lblAnafTvaIncasare, CardLink::AnafTvaIncasare}, {lblAnafInactivi, CardLink::AnafInactivi},
        {btnAplica, CardLink::AnafSplitTva},     {btnIban, CardLink::AnafIbanTva},
    };
    for (const auto& [w, link] : links) {
        const QString hint = PartnerCardLookups::linkHint(link);
        if (!hint.isEmpty())
            w->setToolTip(hint);
        auto open = [this, link = link] { guarded([this, link] { lookups->openCardLink(link); }); };
        if (auto* l = qobject_cast<LinkLabel*>(w))
            connect(l, &LinkLabel::clicked, this, open);
        else
            connect(static_cast<QPushButton*>(w), &QPushButton::clicked, this, open);
    }
    connect(lblKwr, &LinkLabel::clicked, this, [this] {
        guarded([this] {
            lookups->KWRClick(
                [this] {
                    data_->checkFiscalCode();
                    return !data_->cuiInvalid();
                },
                [this] { showTurnover(); });
        });
    });
}

TfrmPartenerForma::~TfrmPartenerForma() = default;

QWidget* TfrmPartenerForma::fieldEditor(QWidget* parent, const QString& field)
{
    static const QHash<QString, Kind> kinds = [] {
        QHash<QString, Kind> k;
        for (const QList<Field>* list : {&kHeader, &kFiscal, &kNewAddress, &kOldAddress, &kDelegate, &kOthers, &kMoreInfo})
            for (const Field& f : *list)
                k.insert(QString::fromLatin1(f.field), f.kind);
        return k;
    }();
    auto* line = new QLineEdit(parent);
    line->setObjectName(field);
    switch (kinds.value(field, Kind::Text)) {
    case Kind::Date: binder->bindDate(line, field); break;
    case Kind::Int: binder->bindInt(line, field); break;
    case Kind::Double: binder->bindDouble(line, field); break;
    default: binder->bindText(line, field); break;
    }
    editors_.insert(field, line);
    return line;
}

int TfrmPartenerForma::showPartner(const QVariant& partener)
{
    if (isVisible())
        throw Error(QStringLiteral("Fisa partenerului este deja deschisa."));
    {
        WaitCursor wait;
        data_->open(partener, vCanEditPartener);
        if (partener.isNull() && vCanEditPartener)
            dsPartener->append();
    }
    return exec();
}

void TfrmPartenerForma::openPartner(const QString& partener)
{
    data_->open(partener, vCanEditPartener);
}

void TfrmPartenerForma::addCompanion(QWidget* window)
{
    if (window && !companions_.contains(window))
        companions_ << window;
}

void TfrmPartenerForma::FormShow()
{
    btnLimitaDeCreditare->setVisible(vShowCreditLimit);
    btnDelegati->setVisible(vShowCreditLimit);
}

void TfrmPartenerForma::pickerButtonClick(const QString& caption)
{
    const PartnerCard::Picker* picker = PartnerCard::picker(caption);
    if (!picker)
        return;
    // a card that may not change says so before any list is shown
    data_->ensureEditable();
    const std::optional<QSqlRecord> chosen =
        WindowRegistry::instance().pick(picker->window, PartnerCard::requestFor(*picker));
    if (chosen)
        data_->applyPick(*picker, *chosen);
}

void TfrmPartenerForma::btnMailClick()
{
    openLink(QStringLiteral("Mailto:") + dsPartener->text(QStringLiteral("email_adr")).trimmed());
}

void TfrmPartenerForma::btnQueryClick()
{
    if (dsPartener->isEditing())
        throw Error(PartnerCard::kGuardText);
    dsPartener->requery();
}

void TfrmPartenerForma::closeCompanions()
{
    for (const QPointer<QWidget>& w : std::as_const(companions_))
        if (w && w->isVisible())
            w->close();
}

bool TfrmPartenerForma::FormCloseQuery()
{
    closeCompanions();
    if (dsPartener->isEditing()) {
        showMessage(PartnerCard::kGuardText);
        return false;
    }
    return true;
}

void TfrmPartenerForma::done(int result)
{
    // Esc and the window's own close come here without a close event
    bool may = false;
    guarded([&] { may = FormCloseQuery(); });
    if (!may)
        return;
    QDialog::done(result);
}

bool TfrmPartenerForma::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cxDBTextEditCui && event->type() == QEvent::FocusOut)
        guarded([this] { data_->checkFiscalCode(); });
    return KwrWindow::eventFilter(watched, event);
}

}  // namespace kwr::masterdata
