#include "DateEdit.h"

#include "data/Error.h"
#include "data/Messages.h"
#include "data/grid/TypedDate.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace kwr {

namespace {

bool isDateChar(const QKeyEvent* e)
{
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString t = e->text();
    return t.size() == 1 && ((t[0] >= QLatin1Char('0') && t[0] <= QLatin1Char('9')) || t[0] == QLatin1Char('.'));
}

}  // namespace

DateEdit::DateEdit(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
}

DateEdit::DateEdit(const QDate& date, QWidget* parent) : QDateEdit(date, parent)
{
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
}

bool DateEdit::isBlank() const
{
    return !specialValueText().isEmpty() && date() == minimumDate();
}

bool DateEdit::wholeTextSelected() const
{
    const QLineEdit* line = lineEdit();
    return line->hasSelectedText() && line->selectedText() == line->text();
}

void DateEdit::showTyped()
{
    // the box's own reading of its text part by part would put its date back
    const QSignalBlocker block(lineEdit());
    lineEdit()->setText(typed_);
    lineEdit()->setCursorPosition(int(typed_.size()));
}

bool DateEdit::finishTyping()
{
    if (!typing_)
        return true;
    typing_ = false;
    const QString text = std::exchange(typed_, QString());
    const QDate kept = date();
    try {
        const QDate d = typedDate(text);
        if (d.isValid() && (d < minimumDate() || d > maximumDate()))
            throw Error(QStringLiteral("'%1' nu este o data valida (zz.ll.aaaa).").arg(text.trimmed()));
        setDate(d.isValid() ? d : kept);  // nothing typed: the box shows its date again
        return true;
    } catch (const Error& e) {
        setDate(kept);
        showError(e.message());
        return false;
    }
}

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    if (!typing_) {
        // a date typed over the whole text, or into the blank box, is taken whole
        if (!isReadOnly() && isDateChar(event) && (isBlank() || wholeTextSelected())) {
            typing_ = true;
            typed_ = event->text();
            showTyped();
            event->accept();
            return;
        }
        QDateEdit::keyPressEvent(event);
        return;
    }
    if (isDateChar(event)) {
        typed_ += event->text();
        showTyped();
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        typed_.chop(1);
        showTyped();
        event->accept();
        return;
    case Qt::Key_Escape:
        typing_ = false;
        typed_.clear();
        setDate(date());
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!finishTyping()) {
            event->accept();
            return;
        }
        break;
    default:
        if (event->text().isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            finishTyping();  // moving or a shortcut: what was typed is taken first
        else {
            event->accept();  // nothing else belongs in a date
            return;
        }
    }
    QDateEdit::keyPressEvent(event);
}

bool DateEdit::event(QEvent* event)
{
    // a shortcut reaches its action without a key press here: what was
    // typed is taken before it acts
    if (event->type() == QEvent::ShortcutOverride && typing_) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            || (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F35))
            finishTyping();
    }
    return QDateEdit::event(event);
}

void DateEdit::mousePressEvent(QMouseEvent* event)
{
    // the calendar or the arrows go on from what was typed
    finishTyping();
    QDateEdit::mousePressEvent(event);
}

void DateEdit::focusInEvent(QFocusEvent* event)
{
    QDateEdit::focusInEvent(event);
    if (selectsAll_)
        lineEdit()->selectAll();
}

void DateEdit::focusOutEvent(QFocusEvent* event)
{
    finishTyping();
    QDateEdit::focusOutEvent(event);
}

QValidator::State DateEdit::validate(QString& input, int& pos) const
{
    // a typed date is read whole when it is finished, not part by part
    return typing_ ? QValidator::Intermediate : QDateEdit::validate(input, pos);
}

void DateEdit::fixup(QString& input) const
{
    if (!typing_)
        QDateEdit::fixup(input);
}

}  // namespace kwr
