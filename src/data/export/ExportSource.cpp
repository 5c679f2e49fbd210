#include "ExportSource.h"

namespace kwr {

CellKind cellKindFor(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return CellKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        // numeric columns arrive as text (high precision) but keep this type
        return CellKind::Number;
    case QMetaType::QDate:
        return CellKind::Date;
    case QMetaType::QDateTime:
        return CellKind::DateTime;
    case QMetaType::QTime:
        return CellKind::Time;
    case QMetaType::Bool:
        return CellKind::Boolean;
    default:
        return CellKind::Text;
    }
}

}  // namespace kwr
