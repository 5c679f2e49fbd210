#pragma once

#include "Workbook.h"

namespace kwr {

// Reads a sheet ahead in a thread of its own, so unpacking and parsing the
// file overlap with what the caller does with the rows (a bulk load sends
// them to the server meanwhile). Errors reach the caller from next().
std::unique_ptr<SheetReader> prefetch(std::unique_ptr<SheetReader> reader);

}  // namespace kwr
