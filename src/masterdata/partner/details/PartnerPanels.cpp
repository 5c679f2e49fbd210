#include "PartnerPanels.h"

#include "core/menu/WindowRegistry.h"
#include "data/grid/TypedDate.h"
#include "data/grid/TypedNumber.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace kwr::masterdata {

namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

}  // namespace

PartnerPanel::PartnerPanel(Dataset& card, const QString& name, const QString& caption, QWidget* parent)
    : KwrWindow(parent), card_(card)
{
    setObjectName(name);
    setWindowTitle(caption);
    form_ = new QFormLayout(this);
    // the edits follow the card's row
    for (auto signal : {&Dataset::opened, &Dataset::closed, &Dataset::rowsReset})
        connect(&card_, signal, this, [this] { load(); });
    connect(&card_, &Dataset::currentChanged, this, [this] { load(); });
    connect(&card_, &Dataset::rowChanged, this, [this] { load(); });
    connect(&card_, &Dataset::stateChanged, this, [this](Dataset::State s) {
        if (s == Dataset::State::Browse || s == Dataset::State::Insert)
            load();
    });
}

QLineEdit* PartnerPanel::edit(const QString& field) const
{
    for (const Bound& b : fields_)
        if (b.field == field)
            return b.edit;
    return nullptr;
}

QLineEdit* PartnerPanel::addField(const QString& field, const QString& caption, Kind kind, int width)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QStringLiteral("edt_") + field);
    if (width > 0)
        e->setMaxLength(width);
    if (kind == Kind::Date)
        e->setPlaceholderText(QStringLiteral("zz.ll.aaaa"));
    fields_.append({field, kind, e});
    form_->addRow(caption, e);
    connect(e, &QLineEdit::editingFinished, this, [this, field, e] {
        // a refused text goes back to the row's value
        if (!loading_ && isVisible() && !guarded([&] { store(field, e->text()); }))
            load();
    });
    return e;
}

QPushButton* PartnerPanel::addPicker(const QString& field, const QString& picker, const QString& pickerField)
{
    QLineEdit* e = edit(field);
    auto* button = new QPushButton(QStringLiteral("..."), this);
    button->setObjectName(QStringLiteral("btn_") + field);
    button->setAutoDefault(false);
    // the edit and its button on one row
    int row = -1;
    QFormLayout::ItemRole role;
    form_->getWidgetPosition(e, &row, &role);
    auto* box = new QHBoxLayout;
    form_->removeWidget(e);
    box->addWidget(e, 1);
    box->addWidget(button);
    form_->setLayout(row, QFormLayout::FieldRole, box);
    connect(button, &QPushButton::clicked, this, [this, field, picker, pickerField] {
        guarded([&] {
            // the card's row goes into edit first: a read-only card refuses here
            if (!card_.isEditing())
                card_.edit();
            const std::optional<QSqlRecord> chosen = WindowRegistry::instance().pick(picker);
            if (!chosen)
                return;
            card_.setValue(field, chosen->value(pickerField));
            load();
        });
    });
    return button;
}

QString PartnerPanel::textOf(const Bound& b) const
{
    if (!card_.isOpen() || (card_.recNo() < 0 && !card_.isEditing()))
        return {};
    const QVariant v = card_.value(b.field);
    if (v.isNull())
        return {};
    switch (b.kind) {
    case Kind::Date: return v.toDate().toString(kDateFormat);
    case Kind::Number:
    case Kind::Integer: return numberEditText(v);
    case Kind::Text: break;
    }
    return v.toString();
}

QVariant PartnerPanel::valueOf(const Bound& b, const QString& text) const
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    switch (b.kind) {
    case Kind::Text: return text;
    case Kind::Date: return typedDate(t);
    case Kind::Number: return typedNumber(t, b.field);
    case Kind::Integer: return typedNumber(t, b.field, true);
    }
    return text;
}

void PartnerPanel::store(const QString& field, const QString& text)
{
    for (const Bound& b : fields_) {
        if (b.field != field)
            continue;
        if (text == textOf(b))
            return;  // nothing changed: the row stays as it is
        const QVariant v = valueOf(b, text);
        if (!card_.isEditing())
            card_.edit();
        card_.setValue(field, v);
        return;
    }
}

void PartnerPanel::load()
{
    loading_ = true;
    for (const Bound& b : fields_)
        b.edit->setText(textOf(b));
    loading_ = false;
}

TfrmPartener_LimitaCreditare::TfrmPartener_LimitaCreditare(Dataset& card, QWidget* parent)
    : PartnerPanel(card, QStringLiteral("TfrmPartener_LimitaCreditare"), QStringLiteral("frmPartener_LimitaCreditare"),
                   parent)
{
    setTranslatedOnActivation(true);
    addField(QStringLiteral("limita_creditare_de_la_furnizor"), QStringLiteral("LimitaCreditareFurnizor"), Kind::Number);
    addField(QStringLiteral("limita_creditare_la_client"), QStringLiteral("LimitaCreditareClient"), Kind::Number);
    addField(QStringLiteral("nr_zile_intirz_admise"), QStringLiteral("NrZileIntarziereAdmise"), Kind::Integer);
    addField(QStringLiteral("val_asig_neplata"), QStringLiteral("ValoareAsigurareNeplata"), Kind::Number);
}

Tfrmpartener_AlteInformatii::Tfrmpartener_AlteInformatii(Dataset& card, QWidget* parent)
    : PartnerPanel(card, QStringLiteral("Tfrmpartener_AlteInformatii"), QStringLiteral("frmpartener_AlteInformatii"),
                   parent)
{
    addField(QStringLiteral("data_nastere_autor"), QStringLiteral("Data  Nastere"), Kind::Date);
    addField(QStringLiteral("data_moarte_autor"), QStringLiteral("Data  Deces"), Kind::Date);
    addField(QStringLiteral("cod_incasare_non_cash"), QStringLiteral("Cod non cash"), Kind::Text, 20);
    addField(QStringLiteral("tip_benef_taxe"), QStringLiteral("Tip benef taxe"), Kind::Text, 20);
    addField(QStringLiteral("gr_art_contare_client_default"), QStringLiteral("Gr_art_contare_cl"), Kind::Text, 30);
    addField(QStringLiteral("gr_art_contare_furnizor_default"), QStringLiteral("Gr_art_contare_furn"), Kind::Text,
             30);
    addField(QStringLiteral("partener_corect"), QStringLiteral("Partener Corect"), Kind::Text);
    btnTipBenefTaxe = addPicker(QStringLiteral("tip_benef_taxe"), QStringLiteral("TfrmTip_Benef_taxe"),
                                QStringLiteral("tip_benef_taxe"));
    btnGrArtContareCl = addPicker(QStringLiteral("gr_art_contare_client_default"),
                                  QStringLiteral("TfrmGr_art_contare"), QStringLiteral("gr_art_contare"));
    btnGrArtContareFurn = addPicker(QStringLiteral("gr_art_contare_furnizor_default"),
                                    QStringLiteral("TfrmGr_art_contare"), QStringLiteral("gr_art_contare"));
}

TfrmPartenerRaportare::TfrmPartenerRaportare(Dataset& card, QWidget* parent)
    : PartnerPanel(card, QStringLiteral("TfrmPartenerRaportare"), QStringLiteral("frmPartenerRaportare"), parent)
{
    addField(QStringLiteral("partener_corect"), QStringLiteral("PartenerRaportare"), Kind::Text);
}

}  // namespace kwr::masterdata
