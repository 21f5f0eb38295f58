// CDLSItem: one caption statement waiting in the main window's queue until
// the decoder's picture time reaches it. The item owns a copy of the data.
#pragma once

#include <afx.h>

#include <memory>

class CDLSItem {
 public:
  CDLSItem() = default;
  CDLSItem(LONGLONG time, const BYTE* data, int length);
  CDLSItem(const CDLSItem& other) : CDLSItem(other.time, other.data.get(), other.length) {}
  CDLSItem(CDLSItem&&) = default;
  CDLSItem& operator=(const CDLSItem& other);
  CDLSItem& operator=(CDLSItem&&) = default;

  int length = 0;
  LONGLONG time = 0;  // 100 ns, on the decoder's picture time line
  std::unique_ptr<BYTE[]> data;
};
