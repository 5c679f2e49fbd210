#include "GridDelegate.h"

#include "data/Dataset.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace kwr {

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
    case CellEditor::Kind::Date: {
        auto* d = new QDateEdit(parent);
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        return d;
    }
    case CellEditor::Kind::Password: {
        auto* line = new QLineEdit(parent);
        line->setEchoMode(QLineEdit::Password);
        return line;
    }
    case CellEditor::Kind::Check:  // toggled through the check state
    case CellEditor::Kind::Text:
        break;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const CellEditor e = editors_.value(index.column());
    const QVariant v = index.data(Qt::EditRole);
    switch (e.kind) {
    case CellEditor::Kind::Ellipsis:
        if (auto* line = editor->findChild<QLineEdit*>(QStringLiteral("text")))
            line->setText(v.toString());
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
        static_cast<QDateEdit*>(editor)->setDate(v.toDate().isValid() ? v.toDate() : QDate::currentDate());
        return;
    case CellEditor::Kind::Password:
        static_cast<QLineEdit*>(editor)->setText(v.toString());
        return;
    default:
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
            if (line->text() != index.data(Qt::EditRole).toString())
                model->setData(index, line->text().isEmpty() ? QVariant() : QVariant(line->text()));
        }
        return;
    case CellEditor::Kind::List: {
        auto* box = static_cast<QComboBox*>(editor);
        model->setData(index, box->currentData());
        return;
    }
    case CellEditor::Kind::Date:
        model->setData(index, static_cast<QDateEdit*>(editor)->date());
        return;
    case CellEditor::Kind::Password:
        model->setData(index, static_cast<QLineEdit*>(editor)->text());
        return;
    default:
        QStyledItemDelegate::setModelData(editor, model, index);
    }
}

}  // namespace kwr
