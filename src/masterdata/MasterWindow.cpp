#include "MasterWindow.h"

#include "core/menu/WindowRegistry.h"
#include "core/report/GridReport.h"
#include "data/Messages.h"
#include "platform/grid/KwrGrid.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kwr::masterdata {

MasterWindow::MasterWindow(const Definition& definition, QWidget* parent)
    : KwrWindow(parent), data_(std::make_unique<MasterData>(definition, connectionFor(definition.db)))
{
    const Definition& def = data_->definition();
    setObjectName(def.className);
    setWindowTitle(def.caption);
    setTranslatedOnActivation(def.translated);

    auto* lay = new QVBoxLayout(this);
    topBar_ = new QHBoxLayout;
    lay->addLayout(topBar_);

    if (def.filter != FilterBox::None) {
        cxGroupBox1 = new QGroupBox(def.filterCaption, this);
        cxGroupBox1->setObjectName(QStringLiteral("cxGroupBox1"));
        auto* row = new QHBoxLayout(cxGroupBox1);
        if (def.filter == FilterBox::Combo) {
            cxComboBox1 = new QComboBox(cxGroupBox1);
            cxComboBox1->setObjectName(QStringLiteral("cxComboBox1"));
            cxComboBox1->addItems(def.filterColumns);
            row->addWidget(cxComboBox1);
            connect(cxComboBox1, &QComboBox::currentTextChanged, this, [this] { cxComboBox1PropertiesChange(); });
        }
        cxTextEdit1 = new QLineEdit(cxGroupBox1);
        cxTextEdit1->setObjectName(QStringLiteral("cxTextEdit1"));
        row->addWidget(cxTextEdit1, 1);
        connect(cxTextEdit1, &QLineEdit::textChanged, this, [this] { cxTextEdit1PropertiesChange(); });
        topBar_->addWidget(cxGroupBox1, 1);
    }

    cxGrid1 = new KwrGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setDataset(dataset());
    cxGrid1->applyStyleSheet(def.style);
    QList<ColumnSpec> columns = def.columns;
    for (ColumnSpec& c : columns)
        if (data_->lookupFor(c.field) && c.editor.kind == CellEditor::Kind::Text)
            c.editor = CellEditor::ellipsis();
    cxGrid1->setColumns(columns);
    cxGrid1->setUndefinedColumnsHidden(true);
    cxGrid1->setFilterRowVisible(def.filterRow);
    if (def.table.isEmpty())
        report::hideEditButtons(*cxGrid1);
    if (!def.insertDelete)
        cxGrid1->setRowsFixed();
    cxGrid1->setEnterMovesToNextCell(def.enterNextCell);
    if (!def.sort.isEmpty())
        cxGrid1->setSort(def.sort);
    if (def.inactiveFilter)
        setInactiveFilter();
    connect(cxGrid1, &KwrGrid::ellipsisClicked, this,
            [this](const QString& field) { guarded([&] { lookupButtonClick(field); }); });
    lay->addWidget(cxGrid1, 1);
    extraArea_ = new QVBoxLayout;
    lay->addLayout(extraArea_);

    buttonBar_ = new QHBoxLayout;
    if (def.exportButtons) {
        exportButtons = new report::GridButtons(cxGrid1, def.className, report::OpenTexts::Audit, false,
                                                QStringLiteral("Ultimul fisier exportat:"), this);
        buttonBar_->addWidget(exportButtons, 1);
    } else {
        buttonBar_->addStretch(1);
    }
    if (def.okButton) {
        okButton = new QPushButton(def.okText, this);
        okButton->setObjectName(def.okName);
        okButton->setDefault(true);
        connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
        buttonBar_->addWidget(okButton);
    }
    lay->addLayout(buttonBar_);
    resize(760, 460);

    if (def.hooks) {
        hooks_ = def.hooks();
        hooks_->created(*this);
    }
}

MasterWindow::~MasterWindow() = default;

QString MasterWindow::filterColumn() const
{
    const Definition& def = definition();
    if (cxComboBox1)
        return cxComboBox1->currentText();
    return def.filterColumns.value(0);
}

void MasterWindow::readList()
{
    data_->read(request_.params);
    for (int id : std::as_const(restrictionIds_))
        cxGrid1->removeCondition(id);
    restrictionIds_.clear();
    for (const FilterCondition& c : request_.restrictions)
        restrictionIds_ << cxGrid1->addCondition(c);
    // a restriction may hide the current row: the first row shown becomes it
    ClientGridModel* m = cxGrid1->clientModel();
    if (m && !currentRowShown()) {
        const QList<QModelIndex> shown = m->dataRowsInViewOrder();
        if (!shown.isEmpty() && m->sourceRow(shown.first()) >= 0)
            dataset()->setRecNo(m->sourceRow(shown.first()));
    }
}

bool MasterWindow::currentRowShown() const
{
    ClientGridModel* m = cxGrid1->clientModel();
    const int row = dataset()->recNo();
    return !m || (row >= 0 && m->indexOfSourceRow(row).isValid());
}

void MasterWindow::afterShowing()
{
    // the right is the running user's, read again at each showing
    const bool right = hasWorkPointRight();
    for (const Lookup& l : definition().lookups)
        if (l.workPointRight)
            for (const auto& [ours, theirs] : l.copy)
                cxGrid1->setReadOnlyColumn(ours, !right);
    if (definition().focusFilter && cxTextEdit1)
        cxTextEdit1->setFocus();
    if (hooks_)
        hooks_->shown(*this);
}

void MasterWindow::FormShow()
{
    if (!listRead_)
        readList();
    listRead_ = false;
    afterShowing();
}

bool MasterWindow::keepsShownState() const
{
    // a row being edited is never read over
    return dataset()->isEditing();
}

std::optional<QSqlRecord> MasterWindow::pick(const PickRequest& request)
{
    if (isVisible() && isModal())
        throw Error(QStringLiteral("Fereastra %1 este deja deschisa pentru o alegere.").arg(windowTitle()));
    if (isVisible()) {
        // open as an editor: it becomes the picker, its row stored first
        if (!data_->mayClose())
            return std::nullopt;
        hide();
    }
    request_ = request;
    if (!guarded([this] { readList(); })) {
        request_ = {};
        return std::nullopt;
    }
    listRead_ = true;
    picking_ = true;
    const int result = exec();
    picking_ = false;
    listRead_ = false;
    if (result != QDialog::Accepted)
        return std::nullopt;
    return data_->chosen();
}

void MasterWindow::showWith(const PickRequest& request)
{
    if (isVisible()) {
        // already open: the list of the values asked for now; a row being
        // edited is never read over, the window comes to the front with it
        if (!keepsShownState()) {
            request_ = request;
            if (guarded([this] { readList(); }))
                afterShowing();
        }
    } else {
        request_ = request;
        if (!guarded([this] { readList(); }))
            return;
        listRead_ = true;
        show();
        listRead_ = false;
    }
    raise();
    activateWindow();
}

bool MasterWindow::FormCloseQuery()
{
    if (!cxGrid1->view()->commitOpenEditor())
        return false;
    if (hooks_ && !hooks_->mayClose(*this))
        return false;
    return data_->mayClose();
}

void MasterWindow::done(int result)
{
    // what was typed into an open cell counts on Ok, not on Cancel
    if (!cxGrid1->view()->commitOpenEditor(result == QDialog::Accepted))
        return;
    // a new row asked for and left empty is no choice of the row before it:
    // the caller gets nothing; without a guard to say so the empty row goes
    // and that row is current again, to be chosen knowingly
    if (result == QDialog::Accepted && picking_ && dataset()->isUntouchedNewRow()) {
        if (definition().guard == CloseGuard::None)
            dataset()->cancel();
        else
            showMessage(data_->guardText());
        return;
    }
    bool may = false;
    guarded([&] { may = (!hooks_ || hooks_->mayClose(*this)) && data_->mayClose(); });
    if (!may)
        return;
    // a pick hands over a row the list shows, never one its filter hides
    if (result == QDialog::Accepted && picking_ && !currentRowShown()) {
        showMessage(QStringLiteral("Alegeti un rand din lista."));
        return;
    }
    // a showing's restrictions end with it
    for (int id : std::as_const(restrictionIds_))
        cxGrid1->removeCondition(id);
    restrictionIds_.clear();
    request_ = {};
    QDialog::done(result);
}

void MasterWindow::setInactiveFilter()
{
    FilterCondition c;
    c.field = QStringLiteral("discontinued");
    c.op = FilterOp::Equal;
    c.value = false;
    c.displayText = QStringLiteral("False");
    inactiveId_ = cxGrid1->replaceCondition(inactiveId_, c);
}

void MasterWindow::cxTextEdit1PropertiesChange()
{
    const QString column = filterColumn();
    if (column.isEmpty() || !cxTextEdit1)
        return;
    try {
        // one condition, replaced in place as the text changes
        fci1 = cxGrid1->replaceCondition(fci1, MasterData::textFilter(column, cxTextEdit1->text()));
    } catch (...) {
        // a text the filter cannot take leaves the list as it is
    }
}

void MasterWindow::cxComboBox1PropertiesChange()
{
    {
        const QSignalBlocker block(cxTextEdit1);
        cxTextEdit1->clear();
    }
    cxTextEdit1PropertiesChange();
}

void MasterWindow::lookupButtonClick(const QString& column)
{
    const Lookup* lookup = data_->lookupFor(column);
    if (!lookup)
        return;
    const PickRequest request = data_->requestFor(*lookup);
    cxGrid1->view()->commitOpenEditor(false);
    const std::optional<QSqlRecord> chosen = WindowRegistry::instance().pick(lookup->picker, request);
    if (chosen)
        data_->applyPick(*lookup, *chosen);
}

}  // namespace kwr::masterdata
