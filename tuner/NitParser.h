// Gathers NIT sections from TS packet payloads and takes the station's name
// and remote-control key from the first TS information descriptor (else the
// network name). Every length read from the section is checked against it.
#pragma once

#include <vector>

#include "base/wintypes.h"

class NitParser {
 public:
  static constexpr size_t kSectionBufferSize = 4352;

  // Feeds one payload of PID 0x0010; true when a whole NIT (actual network) was parsed.
  bool Feed(bool unitStart, const BYTE* payload, size_t length);

  const std::vector<BYTE>& NameBytes() const { return name_; }
  int KeyId() const { return keyId_; }

 private:
  // Offset of the section in the buffer once it is complete, else -1.
  long AssembleSection(bool unitStart, const BYTE* payload, size_t length);
  void ParseNit(const BYTE* section, size_t length);

  std::vector<BYTE> buffer_;
  size_t fill_ = 0;
  std::vector<BYTE> name_;
  int keyId_ = 0;
};
