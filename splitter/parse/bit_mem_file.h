// CBitMemFile: a bit reader on the MFC memory file over a caller's buffer
// (it owns nothing of it). A short read of the memory file gives 0.
#pragma once

#include "mfc/memfile.h"

class CBitMemFile : public CMemFile {
 public:
  CBitMemFile(const BYTE* buffer, int size, int growBytes = 0);
  // The next n bits (n up to 32), most significant first; peek leaves them in place.
  DWORD GetBits(int n, bool peek = false);
  int BytesRead() const { return m_bytesRead; }
  int Size() const { return m_size; }

 private:
  int m_bytesRead = 0;
  int m_size;
  ULONGLONG m_cache = 0;
  int m_cachedBits = 0;
};

// First i with data[i] = 0xFF and (data[i+1] & 0xF0) = 0xF0, or -1.
int AdtsFindSync(const BYTE* data, int length);
