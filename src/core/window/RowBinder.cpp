#include "RowBinder.h"

#include "core/window/KwrWindow.h"
#include "data/Dataset.h"
#include "data/Error.h"
#include "data/FieldLimits.h"
#include "data/Messages.h"
#include "data/grid/TypedDate.h"
#include "data/grid/TypedNumber.h"
#include "platform/grid/DatasetModel.h"
#include "platform/grid/EditorLimits.h"

#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

namespace kwr {

namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

QString shown(const QVariant& v, bool date)
{
    if (v.isNull())
        return {};
    if (date)
        return v.toDate().toString(kDateFormat);
    return v.toString();
}

void setLineText(QLineEdit* edit, const QString& text)
{
    // an unchanged text keeps the cursor where the user left it
    if (edit->text() != text)
        edit->setText(text);
    edit->setModified(false);
}

}  // namespace

RowBinder::RowBinder(Dataset* ds, QObject* parent) : QObject(parent), ds_(ds)
{
    connect(ds_, &Dataset::stateChanged, this, [this] {
        updateButtons();
        if (!writing_)
            load();  // posted, cancelled or begun elsewhere
    });
    for (auto signal : {&Dataset::rowsReset, &Dataset::closed, &Dataset::opened})
        connect(ds_, signal, this, [this] { load(); });
    for (auto signal : {&Dataset::currentChanged, &Dataset::rowChanged})
        connect(ds_, signal, this, [this] {
            if (!writing_)
                load();
        });
}

void RowBinder::add(QWidget* widget, const QString& field, Binding::Kind kind)
{
    bindings_.append({widget, field, kind});
}

void RowBinder::bind(QCheckBox* box, const QString& field)
{
    add(box, field, Binding::Check);
    // the state, not toggled: an empty box turns ticked without its checked flag changing
    connect(box, &QCheckBox::stateChanged, this, [this, box, field](int state) {
        if (loading_ || state == Qt::PartiallyChecked)
            return;
        // once chosen, the box is ticked or not: no way back to empty
        box->setTristate(false);
        change(box, [&] { setValue(field, state == Qt::Checked); });
    });
}

void RowBinder::bindInt(QLineEdit* edit, const QString& field)
{
    bindNumber(edit, field, Binding::Int);
}

void RowBinder::bindText(QLineEdit* edit, const QString& field)
{
    add(edit, field, Binding::Text);
    connect(edit, &QLineEdit::textEdited, this, [this, edit, field](const QString& t) {
        if (!loading_)
            change(edit, [&] { setValue(field, t); });
    });
}

void RowBinder::bindText(QPlainTextEdit* edit, const QString& field)
{
    add(edit, field, Binding::Memo);
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, field] {
        if (loading_)
            return;
        keepToLength(edit, field);
        change(edit, [&] { setValue(field, edit->toPlainText()); });
    });
}

void RowBinder::keepToLength(QPlainTextEdit* edit, const QString& field)
{
    // as a line editor does: what was typed or pasted past the column's
    // declared length is dropped; a longer stored value stays whole
    const int limit = declaredLength(*ds_, ds_->fieldIndex(field));
    QString text = edit->toPlainText();
    const int over = int(text.size()) - qMax(limit, int(rowValue(field).toString().size()));
    if (limit < 0 || over <= 0)
        return;
    QTextCursor cursor = edit->textCursor();
    const int end = qMax(int(cursor.position()), over);
    text.remove(end - over, over);
    loading_ = true;
    edit->setPlainText(text);
    cursor = edit->textCursor();
    cursor.setPosition(end - over);
    edit->setTextCursor(cursor);
    loading_ = false;
}

void RowBinder::bindDate(QLineEdit* edit, const QString& field)
{
    edit->setPlaceholderText(QStringLiteral("zz.ll.aaaa"));
    bindTaken(edit, field, Binding::Date);
}

void RowBinder::bindDouble(QLineEdit* edit, const QString& field)
{
    bindNumber(edit, field, Binding::Double);
}

void RowBinder::bindNumber(QLineEdit* edit, const QString& field, Binding::Kind kind)
{
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bindTaken(edit, field, kind);
}

void RowBinder::bindTaken(QLineEdit* edit, const QString& field, Binding::Kind kind)
{
    add(edit, field, kind);
    // typing starts the edit; the value is taken once it is whole
    connect(edit, &QLineEdit::textEdited, this, [this, edit] {
        if (!loading_)
            change(edit, [this] { beginEdit(); });
    });
    const Binding b = bindings_.last();
    connect(edit, &QLineEdit::editingFinished, this, [this, b] { takeText(b); });
}

bool RowBinder::takeText(const Binding& b)
{
    auto* edit = static_cast<QLineEdit*>(b.widget);
    if (loading_ || !edit->isModified())
        return true;
    const QString text = edit->text().trimmed();
    return change(edit, [&] {
        if (b.kind == Binding::Date) {
            const QDate d = typedDate(text);
            setValue(b.field, text.isEmpty() ? QVariant(QMetaType::fromType<QDate>()) : QVariant(d));
        } else {
            const bool whole = b.kind == Binding::Int || isWholeNumberField(*ds_, ds_->fieldIndex(b.field));
            setValue(b.field, typedNumber(text, b.field, whole));
        }
        setLineText(edit, shownText(b));
    });
}

QVariant RowBinder::rowValue(const QString& field) const
{
    const bool has = (ds_->isOpen() && !ds_->isEmpty()) || ds_->state() == Dataset::State::Insert;
    return has ? ds_->value(field) : QVariant();
}

QString RowBinder::shownText(const Binding& b) const
{
    const QVariant v = rowValue(b.field);
    if (b.kind == Binding::Int || b.kind == Binding::Double)
        return numberEditText(v);
    return shown(v, b.kind == Binding::Date);
}

bool RowBinder::change(QWidget* source, const std::function<void()>& work)
{
    const Dataset::State before = ds_->state();
    // the editor being typed in keeps its text; the others follow the row
    typing_ = source;
    writing_ = true;
    const bool ok = guarded([&] {
        if (beforeChange)
            beforeChange();
        work();
    });
    writing_ = false;
    if (!ok)
        typing_ = nullptr;
    if (!ok || ds_->state() != before)
        load();  // back to the row's values, or a new row's defaults
    typing_ = nullptr;
    return ok;
}

void RowBinder::setValue(const QString& field, const QVariant& value)
{
    beginEdit();
    ds_->setValue(field, value);
}

QWidget* RowBinder::navigator(QWidget* parent, bool rows)
{
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("navigator"));
    auto* lay = new QHBoxLayout(w);
    lay->setContentsMargins(0, 0, 0, 0);
    auto button = [&](const char* text, const char* tip, const std::function<void()>& f) {
        auto* b = new QPushButton(QString::fromUtf8(text), w);
        b->setToolTip(QString::fromLatin1(tip));
        b->setAutoDefault(false);
        lay->addWidget(b);
        connect(b, &QPushButton::clicked, this, [f] { guarded(f); });
        return b;
    };
    if (rows) {
        btnInsert = button("Adauga", "Insert", [this] { insert(); });
        btnDelete = button("Sterge", "Delete", [this] { remove(); });
        btnEdit = button("Modifica", "Edit", [this] { edit(); });
    }
    btnPost = button("Salveaza", "Post", [this] { post(); });
    btnCancel = button("Renunta", "Cancel", [this] { cancel(); });
    btnRefresh = button("Reincarca", "Refresh", [this] { refresh(); });
    lay->addStretch();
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
    for (const Binding& b : std::as_const(bindings_)) {
        if (b.widget == typing_)
            continue;
        const QVariant v = rowValue(b.field);
        switch (b.kind) {
        case Binding::Check: {
            // an empty value is neither ticked nor unticked; a click sets it
            auto* box = static_cast<QCheckBox*>(b.widget);
            box->setTristate(v.isNull());
            box->setCheckState(DatasetModel::checkState(v).value<Qt::CheckState>());
            break;
        }
        case Binding::Text:
            limitTextLength(static_cast<QLineEdit*>(b.widget), declaredLength(*ds_, ds_->fieldIndex(b.field)),
                            v.toString());
            [[fallthrough]];
        case Binding::Int:
        case Binding::Double:
        case Binding::Date:
            setLineText(static_cast<QLineEdit*>(b.widget), shownText(b));
            break;
        case Binding::Memo: {
            auto* memo = static_cast<QPlainTextEdit*>(b.widget);
            if (memo->toPlainText() != v.toString())
                memo->setPlainText(v.toString());
            break;
        }
        }
    }
    loading_ = false;
    updateButtons();
}

bool RowBinder::post()
{
    // a date or number still in its editor counts; a refused one stops the post
    for (const Binding& b : std::as_const(bindings_))
        if ((b.kind == Binding::Date || b.kind == Binding::Double || b.kind == Binding::Int) && !takeText(b))
            return false;
    if (ds_->state() == Dataset::State::Edit || ds_->state() == Dataset::State::Insert)
        ds_->post();
    load();
    return true;
}

void RowBinder::cancel()
{
    ds_->cancel();
    load();
}

void RowBinder::refresh()
{
    // what was typed is stored first, never dropped by the re-read
    if (!post())
        return;
    ds_->refresh();
    load();
}

void RowBinder::insert()
{
    if (beforeChange)
        beforeChange();
    ds_->append();
    load();
}

void RowBinder::edit()
{
    if (beforeChange)
        beforeChange();
    ds_->edit();
    load();
}

bool RowBinder::remove()
{
    if (beforeChange)
        beforeChange();
    if (!ds_->isOpen() || (ds_->isEmpty() && ds_->state() != Dataset::State::Insert))
        return false;
    // a delete that would be refused is refused before it is asked about
    ds_->checkRemove();
    if (!messages().ask(QStringLiteral("Stergeti inregistrarea?")))
        return false;
    ds_->remove();
    load();
    return true;
}

void RowBinder::updateButtons()
{
    const bool editing = ds_->state() == Dataset::State::Edit || ds_->state() == Dataset::State::Insert;
    if (btnPost) {
        btnPost->setEnabled(editing);
        btnCancel->setEnabled(editing);
        btnRefresh->setEnabled(ds_->isOpen());
    }
    if (btnInsert) {
        btnInsert->setEnabled(ds_->isOpen());
        btnDelete->setEnabled(ds_->isOpen() && (!ds_->isEmpty() || editing));
        btnEdit->setEnabled(ds_->isOpen() && !editing);
    }
}

}  // namespace kwr
