#include "RowBinder.h"

#include "core/window/KwrWindow.h"
#include "platform/Dataset.h"
#include "platform/Error.h"
#include "platform/Messages.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kwr::admin {

RowBinder::RowBinder(Dataset* ds, QObject* parent) : QObject(parent), ds_(ds)
{
    connect(ds_, &Dataset::stateChanged, this, [this] { updateButtons(); });
    connect(ds_, &Dataset::rowsReset, this, [this] { load(); });
    connect(ds_, &Dataset::closed, this, [this] { load(); });
}

void RowBinder::bind(QCheckBox* box, const QString& field)
{
    bindings_.append({box, field, Binding::Check});
    connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
        if (loading_)
            return;
        beginEdit();
        ds_->setValue(field, on);
    });
}

void RowBinder::bindInt(QLineEdit* edit, const QString& field)
{
    bindings_.append({edit, field, Binding::Int});
    edit->setValidator(new QIntValidator(0, 1000000, edit));
    connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& t) {
        if (loading_)
            return;
        beginEdit();
        ds_->setValue(field, t.trimmed().isEmpty() ? QVariant(QMetaType::fromType<int>()) : QVariant(t.toInt()));
    });
}

void RowBinder::bindText(QPlainTextEdit* edit, const QString& field)
{
    bindings_.append({edit, field, Binding::Text});
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, field] {
        if (loading_)
            return;
        beginEdit();
        ds_->setValue(field, edit->toPlainText());
    });
}

QWidget* RowBinder::navigator(QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* lay = new QHBoxLayout(w);
    lay->setContentsMargins(0, 0, 0, 0);
    btnPost = new QPushButton(QStringLiteral("Salveaza"), w);
    btnPost->setToolTip(QStringLiteral("Post"));
    btnCancel = new QPushButton(QStringLiteral("Renunta"), w);
    btnCancel->setToolTip(QStringLiteral("Cancel"));
    btnRefresh = new QPushButton(QStringLiteral("Reincarca"), w);
    btnRefresh->setToolTip(QStringLiteral("Refresh"));
    lay->addWidget(btnPost);
    lay->addWidget(btnCancel);
    lay->addWidget(btnRefresh);
    lay->addStretch();
    auto guardedSlot = [](const std::function<void()>& f) { return [f] { guarded(f); }; };
    connect(btnPost, &QPushButton::clicked, this, guardedSlot([this] { post(); }));
    connect(btnCancel, &QPushButton::clicked, this, guardedSlot([this] { cancel(); }));
    connect(btnRefresh, &QPushButton::clicked, this, guardedSlot([this] { refresh(); }));
    updateButtons();
    return w;
}

void RowBinder::beginEdit()
{
    if (ds_->state() != Dataset::State::Browse)
        return;
    if (ds_->isEmpty())
        ds_->append();
    else
        ds_->edit();
}

void RowBinder::load()
{
    loading_ = true;
    const bool has = (ds_->isOpen() && !ds_->isEmpty()) || ds_->state() == Dataset::State::Insert;
    for (const Binding& b : bindings_) {
        const QVariant v = has ? ds_->value(b.field) : QVariant();
        switch (b.kind) {
        case Binding::Check: static_cast<QCheckBox*>(b.widget)->setChecked(v.toBool()); break;
        case Binding::Int: static_cast<QLineEdit*>(b.widget)->setText(v.isNull() ? QString() : v.toString()); break;
        case Binding::Text: static_cast<QPlainTextEdit*>(b.widget)->setPlainText(v.toString()); break;
        }
    }
    loading_ = false;
    updateButtons();
}

void RowBinder::post()
{
    if (ds_->state() == Dataset::State::Edit || ds_->state() == Dataset::State::Insert)
        ds_->post();
    load();
}

void RowBinder::cancel()
{
    ds_->cancel();
    load();
}

void RowBinder::refresh()
{
    ds_->cancel();
    ds_->refresh();
    load();
}

void RowBinder::updateButtons()
{
    const bool editing = ds_->state() == Dataset::State::Edit || ds_->state() == Dataset::State::Insert;
    if (btnPost) {
        btnPost->setEnabled(editing);
        btnCancel->setEnabled(editing);
        btnRefresh->setEnabled(ds_->isOpen());
    }
}

}  // namespace kwr::admin
