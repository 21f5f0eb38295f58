// The tables that tell the time: TOT/TDT carry the current time and EIT
// present/following the programmes on air now, so that a looping file looks
// like today's broadcast. The file's own programmes are repeated back to back
// from their first start; whenever the present programme changes, the EIT
// gets a new version number.
#pragma once

#include <cstdint>
#include <vector>

#include "base/wintypes.h"

class PelkoTsLoop;

class PELKO_API PelkoBroadcastTables {
 public:
  // Collects the programmes of the file's EIT present/following sections.
  void Learn(const PelkoTsLoop& loop);
  // Rewrites a TOT, TDT or EIT present/following packet for `wallNs`
  // (nanoseconds since 1970 UTC); other packets stay as they are.
  void Rewrite(BYTE packet[188], int64_t wallNs) const;

  size_t ProgrammeCount() const { return events_.size(); }

 private:
  struct Event {
    WORD id = 0;
    int64_t start = 0;     // JST seconds since 1970
    int64_t duration = 0;  // seconds
    std::vector<BYTE> descriptors;
  };
  void RewriteTime(BYTE* section, int64_t jst) const;
  bool RewriteEit(BYTE* section, size_t room, int64_t jst) const;

  std::vector<Event> events_;  // by start time
  int64_t cycle_ = 0;          // seconds from the first start to the end of the last programme
};

// CRC-32 of MPEG-2 sections (polynomial 0x04C11DB7, no reflection).
PELKO_API DWORD PelkoSectionCrc32(const BYTE* data, size_t size);
