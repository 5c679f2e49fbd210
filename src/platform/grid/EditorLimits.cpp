#include "EditorLimits.h"

#include <QLineEdit>
#include <limits>

namespace kwr {

void limitTextLength(QLineEdit* line, int maxLength, const QString& stored)
{
    line->setMaxLength(qMax(maxLength > 0 ? maxLength : std::numeric_limits<int>::max(), int(stored.size())));
}

}  // namespace kwr
