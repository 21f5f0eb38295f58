// JPEG snapshot files (colour, the snapshot quality) through the foundation's
// writer; a JPEG cannot go to the clipboard.
#pragma once

#include "TimgFilterGrab.h"

class TimgFilterGrab::TimgExportJPG : public TimgFilterGrab::TimgExport {
 public:
  uint32_t wantedCsp() const override;
  uint32_t writeFile(const CString& path, const Tpicture& picture, std::vector<uint8_t>& buffer,
                     int quality) override;
  // Leaves the clipboard as it is and reports success.
  bool toClipboard(const Tpicture&, std::vector<uint8_t>&) override { return true; }
};
