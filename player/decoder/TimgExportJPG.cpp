/*
 * Writes a snapshot as a JPEG by gathering its rows into one gapless top-down buffer and passing
 * that to the shared writer.
 */
#include "TimgExportJPG.h"

#include <cstring>

#include "ColorSpace.h"
#include "JpegImages.h"

uint32_t TimgFilterGrab::TimgExportJPG::wantedCsp() const { return CSP_BGR24; }

uint32_t TimgFilterGrab::TimgExportJPG::writeFile(const CString& path, const Tpicture& picture,
                                                  std::vector<uint8_t>& buffer, int quality) {
  const size_t width = size_t(picture.rectFull.dx), height = size_t(picture.rectFull.dy);
  const size_t rowBytes = width * 3;
  buffer.resize(rowBytes * height);
  // Copying row by row drops whatever the stride holds beyond width * 3 bytes.
  for (size_t y = 0; y < height; ++y)
    std::memcpy(buffer.data() + y * rowBytes, picture.data[0] + picture.stride[0] * ptrdiff_t(y), rowBytes);
  return WriteRgbAsJpeg(path, buffer.data(), UINT(width), UINT(height), TRUE, quality) ? 1u : uint32_t(GRAB_FILE_EXPORT_FAILED);
}
