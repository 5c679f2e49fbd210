#pragma once

// The byte stream kwr-xls-reader writes on its standard output, read by the
// console's .xls workbook. Numbers in the machine's own byte order (the two
// programs run on one machine). Shared by both sides; no Qt here.
//
//   'B' u8 password u32 sheets { u32 length, UTF-8 name }   workbook summary
//   'D' u32 rows u32 columns                                  sheet dimensions
//   'R' u32 row u16 cells { cell }                            a row with a value
//   'E'                                                       end of the sheet
//   'X' u32 length, UTF-8 text                                the file is unreadable
//
// A cell: u8 kind, then an i64 (Int), an f64 (Double), or u32 length and
// UTF-8 bytes (Text, and Date "yyyy-MM-dd", DateTime "yyyy-MM-dd hh:mm:ss",
// Time "hh:mm:ss"); nothing for Empty. Rows without values are not sent.

#include <cstdint>

namespace kwr::xlsstream {

enum Kind : std::uint8_t { Empty = 0, Int = 1, Double = 2, Text = 3, Date = 4, DateTime = 5, Time = 6 };

// What the format can hold: a sheet declaring more is refused.
constexpr std::uint32_t kMaxRows = 65536;
constexpr std::uint32_t kMaxColumns = 256;

}  // namespace kwr::xlsstream
