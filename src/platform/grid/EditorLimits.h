#pragma once

#include <QString>

class QLineEdit;

namespace kwr {

// Typing and pasting into a text editor stop at the column's declared
// length (maxLength; -1: none, any text goes). Opening a stored value never
// shortens it.
void limitTextLength(QLineEdit* line, int maxLength, const QString& stored);

}  // namespace kwr
