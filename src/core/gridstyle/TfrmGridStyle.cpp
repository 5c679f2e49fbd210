#include "TfrmGridStyle.h"

#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "core/window/WindowOwner.h"
#include "core/window/WindowPlacement.h"
#include "data/Messages.h"
#include "platform/Seams.h"
#include "platform/grid/KwrGrid.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kwr {

namespace {

// id gives posting a key; the rest is the list as the window has always read it
const char* kStyleSql = R"(select id,
       grid_name,
       style_name,
       data_creare,
       emitent,
       grid_style_string,
       discontinued,
       grid_style_bytea,
       grid_Style_lo
from grid_style
where grid_name = :pGrid
order by style_name
;)";

QPointer<TfrmGridStyle> g_instance;

}  // namespace

TfrmGridStyle::TfrmGridStyle(QWidget* parent) : KwrWindow(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("frmGridStyle"));
    setCentredOnScreen(this);
    setWindowTitle(QStringLiteral("frmGridStyle"));
    resize(540, 193);
    setTranslatedOnActivation(true);

    ds_style = new Dataset(dmKWR ? dmKWR->pgConn : nullptr, QString::fromUtf8(kStyleSql), this);
    ds_style->setObjectName(QStringLiteral("ds_style"));
    ds_style->setUpdateTable(QStringLiteral("grid_style"));
    ds_style->onNewRecord = [this](Dataset& d) {
        d.setValue(QStringLiteral("grid_name"), v_grid_name);
        d.setValue(QStringLiteral("data_creare"), clock().now().date());
        d.setValue(QStringLiteral("emitent"), vEmitent);
    };
    // only the author of an entry changes or deletes it
    ds_style->beforePost = [](Dataset& d) {
        if (d.value(QStringLiteral("emitent")).isNull() || d.text(QStringLiteral("emitent")) != vEmitent)
            throw Error(QStringLiteral("Nu puteti modifica o inregistare creata de alt emitent!"));
        // a layout is found again by its name
        if (d.text(QStringLiteral("style_name")).trimmed().isEmpty())
            throw Error(QStringLiteral("Completati numele stilului (style_name) inainte de salvare!"));
    };
    ds_style->checkDelete = [](Dataset& d) {
        if (d.value(QStringLiteral("emitent")).isNull() || d.text(QStringLiteral("emitent")) != vEmitent)
            throw Error(QStringLiteral("Nu puteti sterge o inregistare creata de alt emitent!"));
    };

    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Grid"), this));
    lblGridName = new QLabel(this);
    lblGridName->setObjectName(QStringLiteral("lblGridName"));
    top->addWidget(lblGridName, 1);
    lay->addLayout(top);

    cxGrid1 = new KwrGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setFilterRowVisible(false);
    cxGrid1->setNavigatorButtonVisible(KwrGrid::NavButton::Post, false);
    cxGrid1->applyStyleSheet(QStringLiteral("StandardKWR"));
    cxGrid1->setCaption(QStringLiteral("discontinued"), QStringLiteral("inactiv"));
    for (const char* hidden : {"id", "grid_name", "grid_style_string", "grid_style_bytea", "grid_style_lo"})
        cxGrid1->setColumnVisible(QString::fromLatin1(hidden), false);
    cxGrid1->setReadOnlyColumn(QStringLiteral("data_creare"));
    cxGrid1->setReadOnlyColumn(QStringLiteral("emitent"));
    cxGrid1->setDataset(ds_style);
    cxGrid1->layoutAction()->setVisible(false);  // the store does not store itself
    lay->addWidget(cxGrid1, 1);

    auto* bottom = new QHBoxLayout;
    auto* box = new QGroupBox(QStringLiteral(" Filtru "), this);
    auto* boxLay = new QHBoxLayout(box);
    cxRadioGroup1 = new QButtonGroup(this);
    const char* items[] = {"active", "inactive", "toate"};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(QString::fromLatin1(items[i]), box);
        cxRadioGroup1->addButton(r, i);
        boxLay->addWidget(r);
    }
    cxRadioGroup1->button(2)->setChecked(true);
    connect(cxRadioGroup1, &QButtonGroup::idClicked, this, [this](int id) { setFilterKind(id); });
    bottom->addWidget(box);
    bottom->addStretch(1);
    btnSalveaza = new QPushButton(QStringLiteral("Salveaza"), this);
    btnRestaureaza = new QPushButton(QStringLiteral("Restaureaza"), this);
    bottom->addWidget(btnSalveaza);
    bottom->addWidget(btnRestaureaza);
    lay->addLayout(bottom);
    connect(btnSalveaza, &QPushButton::clicked, this, [this] { guarded([this] { Salveaza(); }); });
    connect(btnRestaureaza, &QPushButton::clicked, this, [this] { guarded([this] { Restaureaza(); }); });
}

TfrmGridStyle::~TfrmGridStyle() = default;

TfrmGridStyle* TfrmGridStyle::instance()
{
    if (!g_instance)
        g_instance = new TfrmGridStyle;
    return g_instance;
}

void TfrmGridStyle::install()
{
    KwrGrid::setLayoutHandler([](KwrGrid* grid) { guarded([grid] { showFor(grid, grid->layoutKey()); }); });
}

TfrmGridStyle* TfrmGridStyle::showFor(KwrGrid* grid, const QString& gridName)
{
    TfrmGridStyle* w = instance();
    // the window of the grid that asked owns it: above it and taking input
    // while that window waits modally
    if (QWidget* asker = grid ? grid->window() : nullptr; asker && asker != w && asker->isVisible())
        setOwner(w, asker, false);
    w->v_grid = grid;
    w->v_grid_name = gridName;
    // read again even when already open for another grid: never a stale list
    w->FormShow();
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

bool TfrmGridStyle::keepsShownState() const
{
    return ds_style->isOpen() && ds_style->param(QStringLiteral("pGrid")) == v_grid_name;
}

void TfrmGridStyle::FormShow()
{
    if (!ds_style->connection() && dmKWR)
        ds_style->setConnection(dmKWR->pgConn);
    if (ds_style->state() == Dataset::State::Edit || ds_style->state() == Dataset::State::Insert)
        ds_style->cancel();
    ds_style->close();
    ds_style->setParam(QStringLiteral("pGrid"), v_grid_name);
    ds_style->open();
    lblGridName->setText(v_grid_name);
}

void TfrmGridStyle::FormClose()
{
    if (ds_style->state() == Dataset::State::Edit || ds_style->state() == Dataset::State::Insert)
        ds_style->cancel();
    ds_style->close();
}

void TfrmGridStyle::setFilterKind(int kind)
{
    if (cxRadioGroup1->checkedId() != kind)
        if (QAbstractButton* b = cxRadioGroup1->button(kind))
            b->setChecked(true);
    cxGrid1->clearConditions();
    if (kind == 0)
        cxGrid1->addEqualCondition(QStringLiteral("discontinued"), false, QStringLiteral("False"));
    else if (kind == 1)
        cxGrid1->addEqualCondition(QStringLiteral("discontinued"), true, QStringLiteral("True"));
}

void TfrmGridStyle::Salveaza()
{
    if (!v_grid)
        throw Error(QStringLiteral("Style invalid!"));
    WaitCursor wait;
    const QByteArray layout = v_grid->saveLayout();
    if (!ds_style->isOpen())
        FormShow();
    ds_style->edit();  // an empty list starts a new entry
    ds_style->setValue(QStringLiteral("grid_style_string"), QStringLiteral(" "));
    ds_style->setValue(QStringLiteral("discontinued"), false);
    ds_style->setValue(QStringLiteral("grid_style_bytea"), layout);
    ds_style->post();  // the author rule applies; a refusal leaves the entry in edit
}

void TfrmGridStyle::Restaureaza()
{
    if (!ds_style->isOpen() || ds_style->isEmpty() || !v_grid)
        return;
    const QByteArray bytes = ds_style->value(QStringLiteral("grid_style_bytea")).toByteArray();
    if (bytes.isEmpty()) {
        const QString text = ds_style->text(QStringLiteral("grid_style_string"));
        if (text.trimmed().isEmpty()) {
            showMessage(QStringLiteral("Style invalid!"));
            return;
        }
        // an older text layout: apply it, then keep it in this console's form
        WaitCursor wait;
        v_grid->applyLayout(GridLayout::fromIniText(text, v_grid->fieldNames()));
        v_grid->setGroupFootersVisible(true);
        ds_style->edit();
        ds_style->setValue(QStringLiteral("grid_style_string"), QStringLiteral(" "));
        ds_style->setValue(QStringLiteral("discontinued"), false);
        ds_style->setValue(QStringLiteral("grid_style_bytea"), v_grid->saveLayout());
        ds_style->post();
        return;
    }
    if (GridLayout::looksLikeBinary(bytes))
        v_grid->applyLayout(GridLayout::fromBytes(bytes));
    else  // the earlier console stored its layout file's bytes
        v_grid->applyLayout(GridLayout::fromIniText(QString::fromUtf8(bytes), v_grid->fieldNames()));
    v_grid->setGroupFootersVisible(true);
}

}  // namespace kwr
