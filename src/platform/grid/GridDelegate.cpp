#include "GridDelegate.h"

#include "ClientGridModel.h"
#include "EditorLimits.h"
#include "data/Dataset.h"
#include "data/FieldLimits.h"
#include "data/Messages.h"
#include "data/grid/TypedNumber.h"
#include "platform/DateEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QToolButton>

#include <type_traits>

namespace kwr {

namespace {

const char* const kOpenedText = "openedText";
const char* const kOpenedDate = "openedDate";  // the value a date editor opened on

// What a cell's editor keeps to of its column.
struct CellColumn {
    bool number = false;
    bool whole = false;
    bool date = false;
    bool dateTime = false;
    int maxLength = -1;
    QString caption;
};

CellColumn columnOf(const QModelIndex& index)
{
    CellColumn c;
    // cells are edited in grids over a dataset only
    const auto* m = qobject_cast<const ClientGridModel*>(index.model());
    if (!m || !m->dataset())
        return c;
    const Dataset& ds = *m->dataset();
    c.number = isNumericType(m->fieldType(index.column()));
    c.date = m->fieldType(index.column()).id() == QMetaType::QDate;
    c.dateTime = m->fieldType(index.column()).id() == QMetaType::QDateTime;
    c.whole = c.number && isWholeNumberField(ds, index.column());
    c.maxLength = declaredLength(ds, index.column());
    c.caption = m->caption(m->fieldNames().value(index.column()));
    return c;
}

void openText(QLineEdit* line, const QString& text)
{
    line->setText(text);
    line->setProperty(kOpenedText, text);
}

// The number typed into a cell: refused with a message, the cell keeps its
// value (and the editor its opening text, so leaving it asks no more).
void commitNumber(QLineEdit* line, const CellColumn& col, QAbstractItemModel* model, const QModelIndex& index)
{
    const QString opened = line->property(kOpenedText).toString();
    if (line->text() == opened)
        return;  // unchanged: the stored value stays exactly as it was
    try {
        model->setData(index, typedNumber(line->text(), col.caption, col.whole));
    } catch (const Error& e) {
        line->setText(opened);
        showError(e.message());
    }
}

// A date cell's editor, or a date-and-time cell's: what is typed into the
// cell replaces its value. An empty cell's shows blank: the day before the
// earliest date it takes (the box's own earliest, 14.09.1752), whatever the
// zone; that day is never a typed date.
QWidget* dateEditor(QWidget* parent, bool withTime)
{
    auto setUp = [](auto* d) {
        d->setCalendarPopup(true);
        d->setSelectsAllOnFocus(true);
        d->setMinimumDateTime(QDateTime(QDate(1752, 9, 13), QTime(0, 0), d->timeSpec()));
        d->setSpecialValueText(QStringLiteral(" "));
        return d;
    };
    if (withTime)
        return setUp(new DateTimeEdit(parent));
    return setUp(new DateEdit(parent));
}

// An empty cell opens blank: nothing is written unless a date is typed or
// picked.
bool openDate(QWidget* editor, const QVariant& stored)
{
    if (auto* d = qobject_cast<DateEdit*>(editor)) {
        d->setDate(stored.toDate().isValid() ? stored.toDate() : d->minimumDate());
        editor->setProperty(kOpenedDate, d->dateTime());
    } else if (auto* dt = qobject_cast<DateTimeEdit*>(editor)) {
        if (stored.toDateTime().isValid())
            dt->setWallTime(stored.toDateTime());
        else
            dt->setDateTime(dt->minimumDateTime());
        editor->setProperty(kOpenedDate, dt->dateTime());
    } else
        return false;
    return true;
}

// A date typed or chosen in a cell; a refused one, a cell left as it opened
// or left blank keeps the cell's value. (Enter in the box announces its date
// again, changed or not: the value itself is compared.)
template <class Box>
void commitDate(Box* editor, QAbstractItemModel* model, const QModelIndex& index)
{
    const bool typed = editor->isTyping();
    // a refusal's message box runs an event loop: the editor and the row
    // may be gone after it
    const QPointer<Box> alive(editor);
    const QPersistentModelIndex cell(index);
    if (!editor->finishTyping() || !alive || !cell.isValid()
        || editor->dateTime() == editor->minimumDateTime()
        || !(typed || editor->dateTime() != editor->property(kOpenedDate).toDateTime()))
        return;
    if constexpr (std::is_same_v<Box, DateEdit>)
        model->setData(cell, editor->date());
    else
        model->setData(cell, editor->dateTime());  // the wall-clock time, as UTC
}

bool commitDate(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index)
{
    if (auto* d = qobject_cast<DateEdit*>(editor))
        commitDate(d, model, index);
    else if (auto* dt = qobject_cast<DateTimeEdit*>(editor))
        commitDate(dt, model, index);
    else
        return false;
    return true;
}

// The keys of a "..." cell's line: Tab and Shift+Tab end the cell as in any
// other (not a step to its button, whose focus would lose what is typed
// next); Alt+Down opens the picker.
class EllipsisKeys : public QObject {
public:
    EllipsisKeys(QWidget* editor, QToolButton* button) : QObject(editor), editor_(editor), button_(button) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier) {
            button_->click();
            return true;
        }
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // to the cell's editor, where the grid's delegate ends the cell
            QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(editor_, &copy);
            return true;
        }
        return false;
    }

private:
    QWidget* editor_;
    QToolButton* button_;
};

}  // namespace

bool GridDelegate::eventFilter(QObject* object, QEvent* event)
{
    // Escape throws the typing away before the cell closes: nothing is read,
    // nothing refused, the row keeps its value
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (auto* d = qobject_cast<DateEdit*>(object))
            d->dropTyping();
        else if (auto* dt = qobject_cast<DateTimeEdit*>(object))
            dt->dropTyping();
    }
    // the focus taken by a message box (a value refused while it is typed)
    // does not end the cell: the editor stays open, not deleted under the
    // code that shows the box, and has the focus back after it
    if (event->type() == QEvent::FocusOut && qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        return false;
    if (event->type() != QEvent::FocusOut)
        return QStyledItemDelegate::eventFilter(object, event);
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    const QPointer<QObject> editor(object);
    object->setProperty(kKeptOpenAfterRefusal, QVariant());  // a refused Enter's, before
    const bool eaten = QStyledItemDelegate::eventFilter(object, event);
    // a value refused as the focus left keeps the cell open (the view); the
    // click that took the focus does not act either
    if (editor && editor->property(kKeptOpenAfterRefusal).toBool()) {
        editor->setProperty(kKeptOpenAfterRefusal, QVariant());
        if (reason == Qt::MouseFocusReason)
            stopClickInProgress(editor);
    }
    return eaten;
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    const CellEditor e = editors_.value(index.column());
    switch (e.kind) {
    case CellEditor::Kind::Ellipsis: {
        auto* w = new QWidget(parent);
        w->setObjectName(QStringLiteral("ellipsisEditor"));
        auto* lay = new QHBoxLayout(w);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        auto* line = new QLineEdit(w);
        line->setObjectName(QStringLiteral("text"));
        auto* button = new QToolButton(w);
        button->setObjectName(QStringLiteral("ellipsis"));
        button->setText(QStringLiteral("..."));
        lay->addWidget(line);
        lay->addWidget(button);
        w->setFocusProxy(line);
        line->installEventFilter(new EllipsisKeys(w, button));
        const QPersistentModelIndex pi(index);
        connect(button, &QToolButton::clicked, this, [this, pi] { emit ellipsisClicked(pi); });
        return w;
    }
    case CellEditor::Kind::List: {
        auto* box = new QComboBox(parent);
        if (e.lookup && e.lookup->isOpen()) {
            const int d = e.lookup->fieldIndex(e.lookupDisplayField);
            const int s = e.lookup->fieldIndex(e.lookupStoreField.isEmpty() ? e.lookupDisplayField
                                                                              : e.lookupStoreField);
            box->addItem(QString(), QVariant());
            for (int r = 0; r < e.lookup->recordCount(); ++r)
                box->addItem(e.lookup->value(r, d).toString(), e.lookup->value(r, s));
        } else {
            box->setEditable(false);
            box->addItem(QString(), QVariant());
            for (const QString& v : e.values)
                box->addItem(v, v);
        }
        return box;
    }
    case CellEditor::Kind::Date:
        return dateEditor(parent, columnOf(index).dateTime);
    case CellEditor::Kind::Password: {
        auto* line = new QLineEdit(parent);
        line->setEchoMode(QLineEdit::Password);
        return line;
    }
    case CellEditor::Kind::Check:  // toggled through the check state
        break;
    case CellEditor::Kind::Text:
        if (columnOf(index).date || columnOf(index).dateTime)
            return dateEditor(parent, columnOf(index).dateTime);
        if (columnOf(index).number) {
            // a line, not a spin box: a spin box reads the locale's group separator
            auto* line = new QLineEdit(parent);
            line->setObjectName(QStringLiteral("number"));
            line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return line;
        }
        break;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const CellEditor e = editors_.value(index.column());
    const QVariant v = index.data(Qt::EditRole);
    const CellColumn col = columnOf(index);
    switch (e.kind) {
    case CellEditor::Kind::Ellipsis:
        if (auto* line = editor->findChild<QLineEdit*>(QStringLiteral("text"))) {
            const QString text = col.number ? numberEditText(v) : v.toString();
            limitTextLength(line, col.maxLength, text);
            openText(line, text);
        }
        return;
    case CellEditor::Kind::List: {
        auto* box = static_cast<QComboBox*>(editor);
        int i = box->findData(v);
        if (i < 0)
            i = box->findText(v.toString());
        box->setCurrentIndex(qMax(0, i));
        return;
    }
    case CellEditor::Kind::Date:
        openDate(editor, v);
        return;
    case CellEditor::Kind::Password:
        limitTextLength(static_cast<QLineEdit*>(editor), col.maxLength, v.toString());
        static_cast<QLineEdit*>(editor)->setText(v.toString());
        return;
    default:
        if (openDate(editor, v))
            return;
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            if (col.number) {
                openText(line, numberEditText(v));
                return;
            }
            limitTextLength(line, col.maxLength, v.toString());
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const CellEditor e = editors_.value(index.column());
    switch (e.kind) {
    case CellEditor::Kind::Ellipsis:
        if (auto* line = editor->findChild<QLineEdit*>(QStringLiteral("text"))) {
            // unchanged text leaves the value a picker may have set
            if (line->text() == line->property(kOpenedText).toString()
                || line->text() == index.data(Qt::EditRole).toString())
                return;
            const CellColumn col = columnOf(index);
            if (col.number)
                commitNumber(line, col, model, index);
            else
                model->setData(index, line->text().isEmpty() ? QVariant() : QVariant(line->text()));
        }
        return;
    case CellEditor::Kind::List: {
        auto* box = static_cast<QComboBox*>(editor);
        model->setData(index, box->currentData());
        return;
    }
    case CellEditor::Kind::Date:
        commitDate(editor, model, index);
        return;
    case CellEditor::Kind::Password:
        model->setData(index, static_cast<QLineEdit*>(editor)->text());
        return;
    default:
        if (commitDate(editor, model, index))
            return;
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && line->objectName() == QLatin1String("number")) {
            commitNumber(line, columnOf(index), model, index);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
}

}  // namespace kwr
