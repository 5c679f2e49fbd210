#include "TfrmMultiSelect.h"

#include "MultiSelect.h"
#include "masterdata/MasterData.h"
#include "platform/grid/KwrGrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kwr::masterdata {

TfrmMultiSelect::TfrmMultiSelect(MultiSelectList* list, QWidget* parent) : KwrWindow(parent), list_(list)
{
    const PickerSetup& setup = list->setup();
    setObjectName(setup.className);
    setWindowTitle(setup.caption);
    setTranslatedOnActivation(setup.translated);
    setModal(true);

    auto* lay = new QVBoxLayout(this);
    if (!setup.searchItems.isEmpty()) {
        auto* row = new QHBoxLayout;
        cxComboBox1 = new QComboBox(this);
        cxComboBox1->setObjectName(QStringLiteral("cxComboBox1"));
        cxComboBox1->addItems(setup.searchItems);
        row->addWidget(cxComboBox1);
        cxTextEdit1 = new QLineEdit(this);
        cxTextEdit1->setObjectName(QStringLiteral("cxTextEdit1"));
        row->addWidget(cxTextEdit1, 1);
        connect(cxTextEdit1, &QLineEdit::textChanged, this, [this] { cxTextEdit1PropertiesChange(); });
        connect(cxComboBox1, &QComboBox::currentIndexChanged, this, [this] { cxTextEdit1PropertiesChange(); });
        if (setup.multipleButton) {
            btnSelectieMultipla = new QPushButton(QStringLiteral("Selectie multipla"), this);
            btnSelectieMultipla->setObjectName(QStringLiteral("btnSelectieMultipla"));
            connect(btnSelectieMultipla, &QPushButton::clicked, this,
                    [this] { guarded([this] { btnSelectieMultiplaClick(); }); });
            row->addWidget(btnSelectieMultipla);
        }
        lay->addLayout(row);
    }

    cxGrid1 = new KwrGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setDataset(list->list());
    cxGrid1->applyStyleSheet(setup.style);
    cxGrid1->setColumn({.field = QStringLiteral("da_nu_listare"), .editor = CellEditor::check()});
    cxGrid1->setFilterRowVisible(setup.kind == PickerKind::Partner);
    // rows are ticked, never added or removed
    cxGrid1->setRowsFixed();
    lay->addWidget(cxGrid1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnAccepta = new QPushButton(QStringLiteral("Accepta"), this);
    btnAccepta->setObjectName(QStringLiteral("btnAccepta"));
    btnAccepta->setDefault(setup.acceptDefault);
    btnAccepta->setAutoDefault(setup.acceptDefault);
    connect(btnAccepta, &QPushButton::clicked, this, [this] { guarded([this] { btnAcceptaClick(); }); });
    buttons->addWidget(btnAccepta);
    lay->addLayout(buttons);
    resize(setup.size);
}

void TfrmMultiSelect::FormShow()
{
    // every column but the tick is read only
    for (const QString& f : list_->list()->fieldNames())
        cxGrid1->setReadOnlyColumn(f, f != QLatin1String("da_nu_listare"));
    if (cxTextEdit1) {
        cxTextEdit1->clear();
        cxTextEdit1->setFocus();
    }
}

void TfrmMultiSelect::cxTextEdit1PropertiesChange()
{
    if (!cxTextEdit1)
        return;
    const PickerSetup& setup = list_->setup();
    const QString column = setup.searchColumns.value(cxComboBox1 ? cxComboBox1->currentIndex() : 0);
    try {
        filterId_ = cxGrid1->replaceCondition(filterId_, MasterData::textFilter(column, cxTextEdit1->text().trimmed()));
    } catch (...) {
        // a text the filter cannot take leaves the list as it is
    }
}

void TfrmMultiSelect::btnSelectieMultiplaClick()
{
    if (!cxGrid1->view()->commitOpenEditor())
        return;
    list_->selectMultiple(cxTextEdit1 ? cxTextEdit1->text() : QString());
}

void TfrmMultiSelect::btnAcceptaClick()
{
    if (!cxGrid1->view()->commitOpenEditor())
        return;
    list_->accept();
    accept();
}

void TfrmMultiSelect::FormClose()
{
    if (filterId_)
        cxGrid1->removeCondition(filterId_);
    filterId_ = 0;
}

}  // namespace kwr::masterdata
