// BMP files (a 12-byte core header, 24-bit rows bottom-up) and clipboard
// bitmaps of a snapshot.
#pragma once

#include "TimgFilterGrab.h"

class TimgFilterGrab::TimgExportBMP : public TimgFilterGrab::TimgExport {
 public:
  uint32_t wantedCsp() const override;
  uint32_t writeFile(const CString& path, const Tpicture& picture, std::vector<uint8_t>& buffer,
                     int quality) override;
  bool toClipboard(const Tpicture& picture, std::vector<uint8_t>& buffer) override;

  static constexpr int kHeaderSize = 26;
  // Rows bottom-up, each padded to four bytes; false when the size overflows.
  static bool packRows(const Tpicture& picture, std::vector<uint8_t>& buffer, size_t offset, size_t* rowBytes);
};
