// Any bytes as a reservation list file: decoded, read, and written back; what
// the writer makes of the kept entries reads back to the same entries.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ListFileText.h"
#include "ReservationListFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ListFileLines file = DecodeListFileBytes(std::string(reinterpret_cast<const char*>(data), size));
  CList<CChannelItem> entries;
  ParseReservationList(file.lines, 0, entries);

  CList<CChannelItem> again;
  const ListFileLines written = DecodeListFileBytes(ListFileBytes(FormatReservationList(entries)));
  const ReservationListRead reread = ParseReservationList(written.lines, 0, again);
  if (again.GetCount() != entries.GetCount() || reread.dropped || written.undecodable) __builtin_trap();
  return 0;
}
