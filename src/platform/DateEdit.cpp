#include "DateEdit.h"

#include "data/Error.h"
#include "data/Messages.h"
#include "data/grid/TypedDate.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTimer>

#include <type_traits>

namespace kwr {

namespace {

bool isDigit(const QKeyEvent* e)
{
    const QString t = e->text();
    return t.size() == 1 && t[0] >= QLatin1Char('0') && t[0] <= QLatin1Char('9');
}

// Shift, Ctrl, Alt and the like pressed alone: the start of a shortcut
bool isModifierKey(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

bool isShortcutKey(const QKeyEvent* e)
{
    if (isModifierKey(e))
        return false;
    return (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
           || (e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F35);
}

// The digit runs of a box's text: its parts.
struct Part {
    int start;
    int length;
    int end() const { return start + length; }
};

QList<Part> partsOf(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    QList<Part> parts;
    for (auto it = digits.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        parts.append({int(m.capturedStart()), int(m.capturedLength())});
    }
    return parts;
}

int partAt(const QList<Part>& parts, int pos)
{
    for (int i = 0; i < parts.size(); ++i)
        if (pos <= parts[i].end())
            return i;
    return int(parts.size()) - 1;
}

const QRegularExpression& separators()
{
    static const QRegularExpression re(QStringLiteral("[.: ]"));
    return re;
}

// The click that took the focus from a box that refused its value: it does
// not reach what was clicked.
class ClickStop : public QObject {
public:
    explicit ClickStop(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            // the press on its way up the widgets; another press: the
            // release went elsewhere (a modal message blocked it)
            const quint64 at = static_cast<QMouseEvent*>(e)->timestamp();
            if (pressed_ && at != pressedAt_)
                return done(false);
            pressed_ = true;
            pressedAt_ = at;
            return true;
        }
        case QEvent::MouseButtonRelease:
            return done(pressed_);
        case QEvent::KeyPress:
            return done(false);
        default:
            return false;
        }
    }

private:
    bool done(bool eaten)
    {
        qApp->removeEventFilter(this);
        deleteLater();
        return eaten;
    }

    bool pressed_ = false;
    quint64 pressedAt_ = 0;
};

}  // namespace

void stopClickInProgress(QObject* owner)
{
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        new ClickStop(owner);
}

template <class Box>
TypedBox<Box>::TypedBox(QWidget* parent) : Box(parent)
{
}

template <class Box>
bool TypedBox<Box>::isBlank() const
{
    return !this->specialValueText().isEmpty() && this->dateTime() == this->minimumDateTime();
}

template <class Box>
bool TypedBox<Box>::blankable() const
{
    return !this->specialValueText().isEmpty();
}

template <class Box>
void TypedBox<Box>::dropTyping()
{
    typing_ = false;
    typed_.clear();
    cursor_ = -1;
    showValue();
}

template <class Box>
bool TypedBox<Box>::wholeTextSelected() const
{
    const QLineEdit* line = this->lineEdit();
    return line->hasSelectedText() && line->selectedText() == line->text();
}

template <class Box>
bool TypedBox<Box>::isValueChar(const QKeyEvent* e) const
{
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString t = e->text();
    if (t.size() != 1)
        return false;
    if (isDigit(e) || t[0] == QLatin1Char('.'))
        return true;
    return std::is_same_v<Box, QDateTimeEdit> && (t[0] == QLatin1Char(' ') || t[0] == QLatin1Char(':'));
}

template <class Box>
bool TypedBox<Box>::typedWhole() const
{
    return whole_ || typed_.count(QLatin1Char('.')) >= 2;
}

template <class Box>
QString TypedBox<Box>::typedText(int* cursor) const
{
    const QList<Part> parts = partsOf(base_);
    const QStringList typed = typed_.split(separators());
    // a whole date typed over a later part starts the value afresh; from the
    // first part on, the parts after it (a time) stay
    const bool afresh = whole_ || (section_ > 0 && typed_.count(QLatin1Char('.')) >= 2);
    if (afresh || parts.isEmpty() || section_ + typed.size() > parts.size()) {
        if (cursor)
            *cursor = cursor_ >= 0 ? cursor_ : int(typed_.size());
        return typed_;
    }
    // the typed parts replace the box's from the one typing began in; a
    // part only begun (nothing after its separator yet) keeps the box's
    QString out = base_.left(parts[section_].start);
    int at = int(out.size());
    for (int j = 0; j < typed.size(); ++j) {
        const Part& p = parts[section_ + j];
        if (j > 0)
            out += base_.mid(parts[section_ + j - 1].end(), p.start - parts[section_ + j - 1].end());
        at = int(out.size());
        if (j > 0 && j == typed.size() - 1 && typed[j].isEmpty())
            out += base_.mid(p.start, p.length);
        else {
            out += typed[j];
            at = int(out.size());
        }
    }
    out += base_.mid(parts[section_ + typed.size() - 1].end());
    if (cursor)
        *cursor = at;
    return out;
}

template <class Box>
void TypedBox<Box>::showTyped()
{
    // the box's own reading of its text part by part would put its value back
    int cursor = 0;
    const QString text = typedText(&cursor);
    const QSignalBlocker block(this->lineEdit());
    this->lineEdit()->setText(text);
    this->lineEdit()->setCursorPosition(cursor);
}

template <class Box>
void TypedBox<Box>::showValue()
{
    const QString text = isBlank() ? this->specialValueText() : this->dateTime().toString(this->displayFormat());
    if (this->lineEdit()->text() != text) {
        const QSignalBlocker block(this->lineEdit());
        this->lineEdit()->setText(text);
    }
}

template <class Box>
bool TypedBox<Box>::takeTyped(const QString& text)
{
    if constexpr (std::is_same_v<Box, QDateEdit>) {
        const QDate d = typedDate(text);
        // a blank box's minimum stands for blank, not for a date
        if (d.isValid() && (d < this->minimumDate() || d > this->maximumDate() || (blankable() && d == this->minimumDate())))
            throw Error(QStringLiteral("'%1' nu este o data valida (zz.ll.aaaa).").arg(text.trimmed()));
        if (!d.isValid())
            return false;
        this->setDate(d);
    } else {
        const QDateTime dt = typedDateTime(text);
        if (!dt.isValid())
            return false;
        if (dt < this->minimumDateTime() || dt > this->maximumDateTime()
            || (blankable() && dt.date() == this->minimumDate()))
            throw Error(QStringLiteral("'%1' nu este o data si ora valida (zz.ll.aaaa hh:mm:ss).").arg(text.trimmed()));
        this->setDateTime(dt);
    }
    return true;
}

template <class Box>
bool TypedBox<Box>::finishTyping()
{
    if (!typing_)
        return true;
    const QString text = typedText();
    typing_ = false;
    typed_.clear();
    cursor_ = -1;
    const QDateTime kept = this->dateTime();
    try {
        takeTyped(text);  // nothing typed: the box shows its value again
        showValue();
        return true;
    } catch (const Error& e) {
        this->setDateTime(kept);
        showValue();
        showError(e.message());
        return false;
    }
}

template <class Box>
void TypedBox<Box>::keyPressEvent(QKeyEvent* event)
{
    QLineEdit* line = this->lineEdit();
    if (!isValueChar(event) && !event->text().isEmpty() && event->text()[0].isPrint()
        && !(event->modifiers() & Qt::ControlModifier)) {
        // a letter (or a key with Alt no shortcut took) is no part of a date,
        // blank box or not; with Alt it goes on to the window
        if (event->modifiers() & (Qt::AltModifier | Qt::MetaModifier))
            event->ignore();
        else
            event->accept();
        return;
    }
    const bool editsText = isValueChar(event) || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    if (!typing_ && !this->isReadOnly() && editsText && !line->hasSelectedText() && !isBlank()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // no part selected: the key edits the text shown, as in any text box
        typing_ = true;
        whole_ = true;
        base_ = line->text();
        section_ = 0;
        typed_ = base_;
        cursor_ = line->cursorPosition();
    }
    if (typing_ && cursor_ >= 0 && editsText) {
        if (isValueChar(event))
            typed_.insert(cursor_++, event->text());
        else if (event->key() == Qt::Key_Backspace && cursor_ > 0)
            typed_.remove(--cursor_, 1);
        else if (event->key() == Qt::Key_Delete)
            typed_.remove(cursor_, 1);
        showTyped();
        event->accept();
        return;
    }
    if (typing_ && cursor_ >= 0 && event->modifiers() == Qt::NoModifier
        && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right || event->key() == Qt::Key_Home
            || event->key() == Qt::Key_End)) {
        const int to = event->key() == Qt::Key_Left    ? cursor_ - 1
                       : event->key() == Qt::Key_Right ? cursor_ + 1
                       : event->key() == Qt::Key_Home  ? 0
                                                       : int(typed_.size());
        cursor_ = qBound(0, to, int(typed_.size()));
        showTyped();
        event->accept();
        return;
    }
    if (!typing_) {
        if (!this->isReadOnly() && isValueChar(event)) {
            // typed over the whole text or into the blank box: the value; over
            // a part (a digit first): that part and the ones after it
            const bool whole = isBlank() || wholeTextSelected();
            const QList<Part> parts = partsOf(line->text());
            if (whole || (isDigit(event) && !parts.isEmpty())) {
                typing_ = true;
                whole_ = whole;
                cursor_ = -1;
                base_ = line->text();
                section_ = whole ? 0 : partAt(parts, line->hasSelectedText() ? line->selectionStart()
                                                                               : line->cursorPosition());
                typed_ = event->text();
                showTyped();
                event->accept();
                return;
            }
        }
        Box::keyPressEvent(event);
        showMonthIfBlank();
        return;
    }
    if (isValueChar(event)) {
        if (!typedWhole() && isDigit(event)) {
            // a full part goes on into the next one, as the box's own editing does
            const QList<Part> parts = partsOf(base_);
            const QStringList typed = typed_.split(separators());
            const int p = section_ + int(typed.size()) - 1;
            if (p + 1 < parts.size() && typed.last().size() >= parts[p].length)
                typed_ += base_.mid(parts[p].end(), parts[p + 1].start - parts[p].end());
        }
        typed_ += event->text();
        showTyped();
        event->accept();
        return;
    }
    if (isModifierKey(event)) {
        event->ignore();  // the shortcut it begins takes what was typed
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        typed_.chop(1);
        if (typed_.isEmpty()) {
            typing_ = false;
            const QSignalBlocker block(line);
            line->setText(base_);
        } else
            showTyped();
        event->accept();
        return;
    case Qt::Key_Escape:
        typing_ = false;
        typed_.clear();
        cursor_ = -1;
        showValue();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!finishTyping()) {
            event->accept();
            return;
        }
        break;
    default:
        if (event->text().isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // moving or a shortcut: what was typed is taken first
            const QPointer<QObject> alive(this);
            finishTyping();
            if (!alive)
                return;
        } else {
            event->accept();  // nothing else belongs in a date
            return;
        }
    }
    Box::keyPressEvent(event);
    showMonthIfBlank();
}

template <class Box>
bool TypedBox<Box>::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (std::exchange(swallowKey_, 0) == key->key() && key->key()) {
            event->accept();
            return true;
        }
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (typing_ && tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Tab takes what was typed; a whole value then leaves the box, a
            // part goes on to the next part; a refused one stays
            const bool whole = typedWhole();
            const int section = section_;
            const QPointer<QObject> alive(this);
            if (!finishTyping() || !alive) {
                event->accept();
                return true;
            }
            if (whole) {
                QWidget::focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
                event->accept();
                return true;
            }
            this->setCurrentSectionIndex(section);
        }
    }
    // a shortcut reaches its action without a key press here: what was
    // typed is taken before it acts, and a refusal stops it
    if (event->type() == QEvent::ShortcutOverride && typing_) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isShortcutKey(key)) {
            const QPointer<QObject> alive(this);
            const bool taken = finishTyping();
            if (!alive) {
                event->accept();
                return true;
            }
            if (!taken) {
                swallowKey_ = key->key();
                event->accept();
                return true;
            }
        }
    }
    return Box::event(event);
}

template <class Box>
void TypedBox<Box>::mousePressEvent(QMouseEvent* event)
{
    // the calendar or the arrows go on from what was typed
    const QPointer<QObject> alive(this);
    if (!finishTyping() || !alive) {
        event->accept();
        return;
    }
    Box::mousePressEvent(event);
    showMonthIfBlank();
}

template <class Box>
void TypedBox<Box>::showMonthIfBlank()
{
    // a blank box's calendar opens on the current month, no day chosen
    if (this->calendarPopup() && isBlank() && QApplication::activePopupWidget()) {
        const QDate today = QDate::currentDate();
        this->calendarWidget()->setCurrentPage(today.year(), today.month());
    }
}

template <class Box>
void TypedBox<Box>::focusInEvent(QFocusEvent* event)
{
    Box::focusInEvent(event);
    if (selectsAll_)
        this->lineEdit()->selectAll();
}

template <class Box>
void TypedBox<Box>::focusOutEvent(QFocusEvent* event)
{
    const QPointer<QObject> alive(this);
    const bool taken = finishTyping();
    if (!alive)
        return;
    if (!taken && event->reason() == Qt::MouseFocusReason && QGuiApplication::mouseButtons() != Qt::NoButton) {
        // the click that took the focus does not act; the box keeps it
        new ClickStop(this);
        QTimer::singleShot(0, this, [this] { this->setFocus(Qt::OtherFocusReason); });
    }
    Box::focusOutEvent(event);
}

template <class Box>
QValidator::State TypedBox<Box>::validate(QString& input, int& pos) const
{
    // a typed value is read whole when it is finished, not part by part
    return typing_ ? QValidator::Intermediate : Box::validate(input, pos);
}

template <class Box>
void TypedBox<Box>::fixup(QString& input) const
{
    if (!typing_)
        Box::fixup(input);
}

template class TypedBox<QDateEdit>;
template class TypedBox<QDateTimeEdit>;

DateEdit::DateEdit(QWidget* parent) : TypedBox<QDateEdit>(parent)
{
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
}

DateEdit::DateEdit(const QDate& date, QWidget* parent) : TypedBox<QDateEdit>(parent)
{
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setDate(date);
}

DateTimeEdit::DateTimeEdit(QWidget* parent) : TypedBox<QDateTimeEdit>(parent)
{
    setTimeSpec(Qt::UTC);
    setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

void DateTimeEdit::setWallTime(const QDateTime& value)
{
    setDateTime(QDateTime(value.date(), value.time(), Qt::UTC));
}

}  // namespace kwr
