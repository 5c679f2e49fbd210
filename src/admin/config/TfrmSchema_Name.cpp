#include "TfrmSchema_Name.h"

#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "platform/Error.h"
#include "platform/Messages.h"
#include "platform/grid/DatasetModel.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace kwr {

TfrmSchema_Name::TfrmSchema_Name(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmSchema_Name");
    setWindowTitle(QStringLiteral("Schema Name"));
    dsFirme = new Dataset(dmKWR->pgConnMgm, "select * from schema_name", this);
    dsFirme->setObjectName("dsFirme");
    dsFirme->setReadOnly(true);
    model_ = new DatasetModel(dsFirme, this);
    proxy_ = new QSortFilterProxyModel(this);
    proxy_->setSourceModel(model_);
    proxy_->setFilterKeyColumn(-1);
    proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    edFilter = new QLineEdit(this);
    edFilter->setPlaceholderText(QStringLiteral("Filtru"));
    edFilter->setClearButtonEnabled(true);
    connect(edFilter, &QLineEdit::textChanged, proxy_, &QSortFilterProxyModel::setFilterFixedString);
    cxGrid1 = new QTableView(this);
    cxGrid1->setModel(proxy_);
    cxGrid1->setSortingEnabled(true);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(edFilter);
    lay->addWidget(cxGrid1, 1);
    resize(900, 450);
}

void TfrmSchema_Name::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (e->spontaneous())
        return;
    try {
        FormShow();
    } catch (const Error& ex) {
        showError(ex.message());
    }
}

void TfrmSchema_Name::FormShow() { dsFirme->requery(); }

}  // namespace kwr
