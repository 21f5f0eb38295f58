// Any bytes as a play list file: decoded and read; every entry the writer can
// store survives a write and a second read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ListFileText.h"
#include "PlaylistFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ListFileLines file = DecodeListFileBytes(std::string(reinterpret_cast<const char*>(data), size));
  CList<CListItem> entries;
  ParsePlaylist(file.lines, entries);
  INT_PTR storable = 0;
  for (POSITION pos = entries.GetHeadPosition(); pos != nullptr;) storable += HasLineEnd(entries.GetNext(pos).text) ? 0 : 1;

  CList<CListItem> again;
  const ListFileLines written = DecodeListFileBytes(ListFileBytes(FormatPlaylist(entries)));
  if (ParsePlaylist(written.lines, again) || written.undecodable || again.GetCount() != storable) __builtin_trap();
  return 0;
}
