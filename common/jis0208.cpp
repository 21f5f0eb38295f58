#include "jis0208.h"

#include <iterator>

namespace {

// Generated at build time from iconv's EUC-JP decoder (tablegen/):
// kJisNonKanjiRows covers rows 0x21-0x28 up to 0x2840 (690 entries),
// kJisKanjiRows rows 0x30-0x74 up to 0x7426 (6398 entries); 0 = unmapped.
#include "Jis0208Table.inc"

constexpr int kCellsPerRow = 94;

}  // namespace

WCHAR Jisx0208ToUnicode(BYTE row, BYTE cell) {
  if (cell < 0x21 || cell > 0x7E) return 0;
  const int cellIndex = cell - 0x21;
  if (row >= 0x21 && row <= 0x28) {
    const int index = (row - 0x21) * kCellsPerRow + cellIndex;
    return index < static_cast<int>(std::size(kJisNonKanjiRows)) ? kJisNonKanjiRows[index] : 0;
  }
  if (row >= 0x30 && row <= 0x74) {
    const int index = (row - 0x30) * kCellsPerRow + cellIndex;
    return index < static_cast<int>(std::size(kJisKanjiRows)) ? kJisKanjiRows[index] : 0;
  }
  return 0;
}
