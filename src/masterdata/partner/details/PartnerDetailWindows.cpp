// The windows of what belongs to one partner beyond its own row: work
// points, contacts, bank accounts, accounts per currency, insolvency notes,
// own bank accounts at the partner, delegates, FTP users and turnover.

#include "PartnerDetails.h"

#include "core/RunTime.h"
#include "core/help/HelpLinks.h"
#include "core/menu/WindowRegistry.h"
#include "masterdata/LinkLabel.h"
#include "masterdata/MasterWindow.h"
#include "masterdata/Members.h"
#include "data/Messages.h"
#include "platform/Seams.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace kwr::masterdata {

namespace {

// Which statement parameter names the partner, and how the card shows the window.
struct DetailOpening {
    const char* className;
    const char* param;
    bool modal;
};

constexpr DetailOpening kOpenings[] = {
    {"TfrmPartener_Punct_Lucru_Partener", "partener", true},
    {"TfrmPartener_Banca", "pPartener", true},
    {"TfrmPartenerContact", "partener", true},
    {"TfrmPartener_delegat_Partener", "partener", true},
    {"TfrmPartenerConta", "partener", true},
    {"TfrmClienti_Nesolvabili", "partener", true},
    {"TfrmPartener_Eu_Banca", "partener", true},
    {"TfrmPartenerCifraAfaceri", "partener", false},
    {"TfrmPartenerFtpUser", "partener", true},
};

const DetailOpening* opening(const QString& className)
{
    for (const DetailOpening& o : kOpenings)
        if (className == QLatin1String(o.className))
            return &o;
    return nullptr;
}

// The rows of one partner: a new row takes the partner the window shows;
// with none the row is refused and nothing is written.
class PartnerRowsHooks : public Hooks {
public:
    explicit PartnerRowsHooks(QString param) : param_(std::move(param)) {}

    void created(MasterWindow& w) override
    {
        Dataset* ds = w.dataset();
        auto defaults = ds->onNewRecord;
        const QString param = param_;
        ds->onNewRecord = [defaults, param, this](Dataset& d) {
            const QVariant partener = d.param(param);
            if (partener.isNull() || partener.toString().isEmpty()) {
                d.cancel();
                throw Error(kNoPartnerChosen);
            }
            if (defaults)
                defaults(d);
            d.setValue(QStringLiteral("partener"), partener);
            newRow(d);
        };
        auto checks = ds->beforePost;
        ds->beforePost = [checks](Dataset& d) {
            if (d.isNull(QStringLiteral("partener")) || d.text(QStringLiteral("partener")).isEmpty())
                throw Error(kNoPartnerChosen);
            if (checks)
                checks(d);
        };
        more(w);
    }

protected:
    virtual void newRow(Dataset&) {}
    virtual void more(MasterWindow&) {}

    QString param_;
};

// Contacts: numbered after the rows loaded, dated today; the e-mail image
// writes to the current contact. Inactive contacts are hidden again at
// every showing, after the list is read.
class ContactHooks : public PartnerRowsHooks {
public:
    using PartnerRowsHooks::PartnerRowsHooks;

    void shown(MasterWindow& w) override { w.setInactiveFilter(); }

protected:
    void newRow(Dataset& d) override
    {
        d.setValue(QStringLiteral("scv"), d.recordCount() + 1);
        d.setValue(QStringLiteral("data_ins"), kwr::clock().now().date());
    }

    void more(MasterWindow& w) override
    {
        auto* mail = new LinkLabel(QStringLiteral("✉"), &w);
        mail->setObjectName(QStringLiteral("cxImage1"));
        mail->setToolTip(QStringLiteral("Email"));
        Dataset* ds = w.dataset();
        QObject::connect(mail, &LinkLabel::clicked, &w, [ds] {
            guarded([ds] {
                if (!ds->isOpen() || ds->recNo() < 0)
                    return;
                openLink(QStringLiteral("Mailto:") + ds->text(QStringLiteral("email_adr")));
            });
        });
        w.buttonBar()->insertWidget(0, mail);
    }
};

// Bank accounts: an account number that is not an IBAN is only a warning.
class BancaHooks : public PartnerRowsHooks {
public:
    using PartnerRowsHooks::PartnerRowsHooks;

protected:
    void more(MasterWindow& w) override { warnOnInvalidIban(*w.dataset()); }
};

// Insolvency notes: who wrote the note and when, at every save.
class NesolvabiliHooks : public PartnerRowsHooks {
public:
    using PartnerRowsHooks::PartnerRowsHooks;

protected:
    void more(MasterWindow& w) override
    {
        auto checks = w.dataset()->beforePost;
        w.dataset()->beforePost = [checks](Dataset& d) {
            if (checks)
                checks(d);
            d.setValue(QStringLiteral("emitent"), vEmitent);
            d.setValue(QStringLiteral("data_ins"), kwr::clock().now().date());
        };
    }
};

// Turnover: the partner in a disabled edit; every save and delete is written
// to the action log in the change's own transaction.
class CifraAfaceriPartenerHooks : public PartnerRowsHooks {
public:
    using PartnerRowsHooks::PartnerRowsHooks;

    void shown(MasterWindow& w) override { partner_->setText(w.dataset()->param(param_).toString()); }

protected:
    void more(MasterWindow& w) override
    {
        auto* label = new QLabel(QStringLiteral("Partener"), &w);
        partner_ = new QLineEdit(&w);
        partner_->setObjectName(QStringLiteral("cxTextEdit1"));
        partner_->setEnabled(false);
        w.topBar()->addWidget(label);
        w.topBar()->addWidget(partner_, 1);
        Dataset* ds = w.dataset();
        ds->setPostInTransaction(true);
        ds->afterPost = [](Dataset& d) {
            auditTurnover(d, QStringLiteral("adaugare/modificare in partener_cifra_afaceri"),
                          d.text(QStringLiteral("partener")) + QLatin1Char(' '));
        };
        ds->beforeDelete = [](Dataset& d) {
            auditTurnover(d, QStringLiteral("stergere in partener_cifra_afaceri"),
                          d.text(QStringLiteral("partener")) + QLatin1Char(' '));
        };
    }

private:
    QLineEdit* partner_ = nullptr;
};

template <class H>
std::function<std::unique_ptr<Hooks>()> rowsOf(const char* param = "partener")
{
    const QString p = QString::fromLatin1(param);
    return [p] { return std::make_unique<H>(p); };
}

Lookup pick(const QString& column, const QString& picker, const QString& field)
{
    return {.columns = {column}, .picker = picker, .copy = {{column, field}}};
}

// Both columns of an account pair take the picker's synthetic and analytic
// account, among the accounts of the row's currency under the prefix.
Lookup accountPair(const QString& conts, const QString& conta, const QString& prefix)
{
    return {.columns = {conts, conta},
            .picker = "TfrmConta_part",
            .copy = {{conts, "conts"}, {conta, "conta"}},
            .request = [prefix](const QSqlRecord& row) {
                return PickRequest{.params = {{"conts", prefix}, {"moneda", row.value("moneda")}}};
            }};
}

// The work points' pickers shared by both work-point windows.
QList<Lookup> workPointLookups()
{
    return {pick("localit_punct_lucru", "TfrmLocalitate", "localit"),
            pick("magazie_pl", "TfrmMagazie", "magazie"),
            {.columns = {"adr_pl_localitate"},
             .picker = "Tfrmlocalitate_judet_tara",
             .copy = {{"adr_pl_localitate", "localitate"},
                      {"adr_pl_cod_iso_tara", "cod_iso_tara"},
                      {"adr_pl_cod_iso_judet", "cod_judet"},
                      {"adr_pl_judet", "judet"}}},
            pick("gr_partener_pl", "TfrmGr_Partener", "gr_partener")};
}

QList<ColumnSpec> workPointColumns()
{
    return {{.field = "partener_punct_lucru", .caption = "PartenerPunctLucru", .width = 50},
            {.field = "localit_punct_lucru", .caption = "LocalitPunctLucru", .width = 30},
            {.field = "strada_pl", .caption = "StradaPunctLucru", .width = 50},
            {.field = "nr_strada_pl", .caption = "NrStradaPunctLucru", .width = 10},
            {.field = "adresa_punct_lucru", .caption = "AdresaPunctLucru", .width = 100},
            {.field = "cod_postal_adresa_pl", .caption = "CodPostalPunctLucru", .width = 6},
            {.field = "cod_fiscal_partener_punct_lucru", .caption = "CUI PartenerPunctLucru", .width = 15},
            {.field = "gln_pl", .caption = "GLN PunctLucru", .width = 13},
            {.field = "telefon_pl", .caption = "TelefonPunctLucru", .width = 50},
            {.field = "email_adr_pl", .caption = "EmailPunctLucru", .width = 50},
            {.field = "magazie_pl", .caption = "MagaziePunctLucru", .width = 5},
            {.field = "comisionar", .caption = "Comisionar", .width = 100},
            {.field = "adr_pl_localitate", .caption = "Adr PL Localitate"},
            {.field = "adr_pl_judet", .caption = "Adr PL Judet"},
            {.field = "adr_pl_cod_iso_tara", .caption = "Adr PL CodIsoTara"},
            {.field = "adr_pl_cod_iso_judet", .caption = "Adr PL CodIsoJudet"},
            {.field = "adr_pl_strada", .caption = "Adr PL Strada"},
            {.field = "adr_pl_nr_strada", .caption = "Adr PL NrStrada"},
            {.field = "adr_pl_adresa", .caption = "Adr PL Adresa"},
            {.field = "gr_partener_pl", .caption = "GrPartenerPL", .width = 20},
            {.field = "discontinued", .caption = "Inactiv", .editor = CellEditor::check()}};
}

}  // namespace

QList<Definition> partnerDetailMembers()
{
    // the commission agents only, for this pick
    FilterCondition agents{.field = "este_comisionar", .op = FilterOp::Equal, .value = true,
                           .displayText = "este_comisionar = True"};
    QList<Lookup> onePartnerLookups = workPointLookups();
    onePartnerLookups << Lookup{.columns = {"comisionar"},
                                .picker = "TfrmEmitenti",
                                .copy = {{"comisionar", "emitent"}},
                                .request = [agents](const QSqlRecord&) {
                                    return PickRequest{.restrictions = {agents}};
                                }};
    QList<Lookup> allLookups = workPointLookups();
    allLookups << pick("partener", "TfrmPartener", "partener");
    QList<ColumnSpec> allColumns = workPointColumns();
    allColumns.prepend({.field = "partener", .caption = "Partener", .width = 100});
    allColumns.insert(allColumns.size() - 1, {.field = "orar_receptie_marfa", .caption = "OrarReceptieMarfa"});

    QList<Definition> members{
        {
            .className = "TfrmPartener_Punct_Lucru_Partener",
            .caption = "frmPartener_Punct_Lucru_Partener",
            .dataset = "dsPartener_punct_lucru",
            .sql = "select * from partener_punct_lucru where partener = :partener order by partener_punct_lucru",
            .table = "partener_punct_lucru",
            .params = {{"partener", QVariant(QMetaType::fromType<QString>())}},
            .columns = workPointColumns(),
            .inactiveFilter = true,
            .enterNextCell = true,
            .lookups = onePartnerLookups,
            .hooks = rowsOf<PartnerRowsHooks>(),
        },
        {
            .className = "TfrmPartener_punct_lucru",
            .caption = "frmPartener_punct_lucru",
            .dataset = "dsPartener_punct_lucru",
            .sql = "select * from partener_punct_lucru order by partener, partener_punct_lucru",
            .table = "partener_punct_lucru",
            .columns = allColumns,
            .inactiveFilter = true,
            .filterRow = true,
            .lookups = allLookups,
        },
        {
            .className = "TfrmPartenerContact",
            .caption = "frmPartenerContact",
            .dataset = "dsPartenerContact",
            .sql = "select * from partener_contact where partener = :partener order by scv",
            .table = "partener_contact",
            .params = {{"partener", QVariant(QMetaType::fromType<QString>())}},
            .columns = {{.field = "scv", .caption = "scv"},
                        {.field = "persoana_contact", .caption = "persoana_contact", .width = 100},
                        {.field = "functie", .caption = "functie", .width = 20},
                        {.field = "telefon", .caption = "telefon", .width = 50},
                        {.field = "email_adr", .caption = "email_adr", .width = 50},
                        {.field = "partener_punct_lucru", .caption = "partener_punct_lucru", .width = 50},
                        {.field = "data_ins", .caption = "data_ins", .editor = CellEditor::date()},
                        {.field = "discontinued", .caption = "inactiv", .editor = CellEditor::check()}},
            .inactiveFilter = true,
            .guard = CloseGuard::None,
            .translated = false,
            .lookups = {pick("partener_punct_lucru", "TfrmPartener_punct_lucru", "partener_punct_lucru")},
            .hooks = rowsOf<ContactHooks>(),
        },
        {
            .className = "TfrmPartener_Banca",
            .caption = "frmPartener_Banca",
            .dataset = "dsPartener_Banca",
            .sql = "select * from partener_banca where partener = :pPartener order by partener",
            .table = "partener_banca",
            .params = {{"pPartener", QVariant(QMetaType::fromType<QString>())}},
            .columns = {{.field = "banca", .caption = "Banca", .width = 100},
                        {.field = "cont_banca", .caption = "ContBanca", .width = 28},
                        {.field = "moneda", .caption = "Moneda", .width = 3},
                        {.field = "da_nu_implicit", .caption = "Implicit", .editor = CellEditor::check()},
                        {.field = "discontinued", .caption = "Inactiv", .editor = CellEditor::check()}},
            .inactiveFilter = true,
            .guard = CloseGuard::Procedures,
            .defaults = {{"discontinued", NewValue::False}, {"da_nu_implicit", NewValue::False}},
            .lookups = {pick("banca", "TfrmBanca", "banca"), pick("moneda", "TfrmMoneda", "moneda")},
            .hooks = rowsOf<BancaHooks>("pPartener"),
        },
        {
            .className = "TfrmPartenerConta",
            .caption = "frmPartenerConta",
            .dataset = "dsPartenerConta",
            .sql = "select * from part_mon_conta where partener = :partener",
            .table = "part_mon_conta",
            .params = {{"partener", QVariant(QMetaType::fromType<QString>())}},
            .columns = {{.field = "moneda", .width = 3},
                        {.field = "conts_client", .width = 7},
                        {.field = "conta_client", .width = 25},
                        {.field = "conts_furn", .width = 7},
                        {.field = "conta_furn", .width = 25},
                        {.field = "conts_avzf", .width = 7},
                        {.field = "conta_avzf", .width = 25}},
            .guard = CloseGuard::None,
            .translated = false,
            .okButton = false,
            .lookups = {pick("moneda", "TfrmMoneda", "moneda"),
                        accountPair("conts_client", "conta_client", "411%"),
                        accountPair("conts_furn", "conta_furn", "40%"),
                        accountPair("conts_avzf", "conta_avzf", "40%")},
            .hooks = rowsOf<PartnerRowsHooks>(),
        },
        {
            .className = "TfrmClienti_Nesolvabili",
            .caption = "Bonitate",
            .dataset = "dsClienti_Nesolvabili",
            .sql = "select * from clienti_nesolvabili where partener = :partener order by data_ins, "
                   "id_clienti_nesolvabili",
            .table = "clienti_nesolvabili",
            .params = {{"partener", QVariant(QMetaType::fromType<QString>())}},
            .columns = {{.field = "obs", .caption = "Observatii", .width = 100},
                        {.field = "emitent", .caption = "Emitent", .width = 100, .readOnly = true},
                        {.field = "data_ins", .caption = "DataInserarii", .readOnly = true}},
            .guard = CloseGuard::None,
            .hooks = rowsOf<NesolvabiliHooks>(),
        },
        {
            .className = "TfrmPartener_Eu_Banca",
            .caption = "Banca mea la Partener",
            .dataset = "dsPartener_Eu_Banca",
            .sql = "select * from partener_eu_banca where partener = :partener order by partener",
            .table = "partener_eu_banca",
            .params = {{"partener", QVariant(QMetaType::fromType<QString>())}},
            .columns = {{.field = "banca", .caption = "Banca", .width = 100},
                        {.field = "cont_banca", .caption = "ContBanca", .width = 28}},
            .okButton = false,
            .lookups = {{.columns = {"banca", "cont_banca"},
                         .picker = "TfrmEu_Banca",
                         .copy = {{"banca", "banca"}, {"cont_banca", "cont_banca"}}}},
            .hooks = rowsOf<PartnerRowsHooks>(),
        },
        {
            .className = "TfrmPartener_delegat_Partener",
            .caption = "frmPartener_delegat_Partener",
            .dataset = "dsPartener_delegat",
            .sql = "select * from partener_delegat where partener = :partener order by nume",
            .table = "partener_delegat",
            .params = {{"partener", QVariant(QMetaType::fromType<QString>())}},
            .columns = {{.field = "nume", .width = 50},
                        {.field = "ci_serie", .width = 3},
                        {.field = "ci_nr", .width = 25},
                        {.field = "ci_elib", .width = 25},
                        {.field = "transport_mijloc", .width = 25},
                        {.field = "transport_nr", .width = 25},
                        {.field = "parola", .width = 20}},
            .okButton = false,
            .enterNextCell = true,
            .hooks = rowsOf<PartnerRowsHooks>(),
        },
        {
            .className = "TfrmPartenerFtpUser",
            .caption = "frmPartenerFtpUser",
            .dataset = "dsPartenerFtpUser",
            .sql = "select * from partener_ftp_user where partener = :partener order by user_name",
            .table = "partener_ftp_user",
            .params = {{"partener", QVariant(QMetaType::fromType<QString>())}},
            .columns = {{.field = "user_name", .width = 50}, {.field = "user_pass", .width = 50}},
            .guard = CloseGuard::None,
            .translated = false,
            .hooks = rowsOf<PartnerRowsHooks>(),
        },
        {
            .className = "TfrmPartenerCifraAfaceri",
            .caption = "frmPartenerCifraAfaceri",
            .dataset = "dsPartenerCifraAfaceri",
            .sql = "select * from partener_cifra_afaceri where partener = :partener order by data_schimbare_plafon",
            .table = "partener_cifra_afaceri",
            .params = {{"partener", QVariant(QMetaType::fromType<QString>())}},
            .columns = {{.field = "data_schimbare_plafon", .editor = CellEditor::date()},
                        {.field = "da_nu_tva_la_incasare", .editor = CellEditor::check()},
                        {.field = "cifra_afaceri"}},
            .guard = CloseGuard::None,
            .translated = false,
            .okButton = false,
            .hooks = rowsOf<CifraAfaceriPartenerHooks>(),
        },
    };
    // every grid has the export pair
    for (Definition& d : members)
        d.exportButtons = true;
    return members;
}

bool isPartnerDetail(const QString& className)
{
    return opening(className) != nullptr;
}

void openPartnerDetail(const QString& className, const QVariant& partener)
{
    const DetailOpening* o = opening(className);
    if (!o)
        throw Error(QStringLiteral("Fereastra %1 nu este o fereastra a partenerului.").arg(className));
    const QVariant key = partener.isNull() || partener.toString().isEmpty()
        ? QVariant(QMetaType::fromType<QString>())
        : QVariant(partener.toString());
    PickRequest request{.params = {{QString::fromLatin1(o->param), key}}};
    WindowRegistry& r = WindowRegistry::instance();
    if (o->modal)
        r.pick(className, request);
    else
        r.show(className, request);
}

void showOver(QWidget* window, QWidget* parent)
{
    // a window of the opener's own: not blocked by it when the opener is
    // modal, and kept above it
    if (!window || !parent || window->isVisible() || window->parentWidget() == parent->window())
        return;
    window->setParent(parent->window(), window->windowFlags() | Qt::Window);
}

}  // namespace kwr::masterdata
