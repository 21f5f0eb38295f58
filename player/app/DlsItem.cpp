/*
 * Gives caption items deep copies, so no two share a buffer.
 */
#include "DlsItem.h"

#include <cstring>

CDLSItem::CDLSItem(LONGLONG time, const BYTE* bytes, int count) : length(count > 0 ? count : 0), time(time) {
  data = std::make_unique<BYTE[]>((size_t)length);
  if (length > 0 && bytes != nullptr) std::memcpy(data.get(), bytes, (size_t)length);
}

CDLSItem& CDLSItem::operator=(const CDLSItem& other) {
  // Copies first, then moves the copy in.
  if (this != &other) *this = CDLSItem(other);
  return *this;
}
