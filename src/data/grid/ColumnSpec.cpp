#include "ColumnSpec.h"

#include "data/PasswordColumns.h"

namespace kwr {

bool ColumnSpec::isMasked(QMetaType type) const
{
    return masked.value_or(isPasswordColumn(field, type));
}

CellEditor ColumnSpec::cellEditor(QMetaType type) const
{
    if (isMasked(type) && editor.kind == CellEditor::Kind::Text)
        return CellEditor::password();
    return editor;
}

ColumnSpec ColumnSet::column(const QString& field) const
{
    const auto it = byField_.constFind(field.toLower());
    if (it != byField_.constEnd())
        return *it;
    return ColumnSpec{.field = field};
}

ColumnSpec& ColumnSet::operator[](const QString& field)
{
    const QString key = field.toLower();
    auto it = byField_.find(key);
    if (it == byField_.end()) {
        it = byField_.insert(key, ColumnSpec{.field = field});
        order_ << key;
    }
    return *it;
}

void ColumnSet::set(const ColumnSpec& colDef)
{
    (*this)[colDef.field] = colDef;
}

QList<ColumnSpec> ColumnSet::defined() const
{
    QList<ColumnSpec> out;
    for (const QString& k : order_)
        out << byField_.value(k);
    return out;
}

}  // namespace kwr
