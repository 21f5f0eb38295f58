// Payloads of PID 0x0010 as a broken or hostile broadcast may send them: the
// first byte splits the input into packets and marks unit starts.
#include <cstddef>
#include <cstdint>

#include "AribName.h"
#include "NitParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  NitParser nit;
  const uint8_t pattern = data[0];
  size_t at = 1;
  for (int packet = 0; at < size; ++packet) {
    size_t length = size - at < 184 ? size - at : 184;
    bool unitStart = (pattern >> (packet % 8)) & 1;
    if (nit.Feed(unitStart, data + at, length)) {
      AribStringToUnicode(nit.NameBytes().data(), nit.NameBytes().size());
    }
    at += length;
  }
  AribStringToUnicode(data, size);
  return 0;
}
