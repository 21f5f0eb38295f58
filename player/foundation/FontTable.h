// The installed faces, face name -> CFontObj*, filled once by the font
// thread while the user interface runs. The map may be read only after
// MapIfReady answers it: the thread publishes it (release) after its last
// entry and never touches it again.
#pragma once

#include <afxwin.h>

#include <atomic>

#include "FontObj.h"

class CFontTable {
 public:
  CFontTable() = default;
  ~CFontTable();
  CFontTable(const CFontTable&) = delete;
  CFontTable& operator=(const CFontTable&) = delete;

  // The complete map, or null while the font thread is still filling it.
  const CMapStringToPtr* MapIfReady() const;
  // Deletes every record and makes the table not ready; only once the font
  // thread has ended (or never started).
  void Clear();

 private:
  friend class CThreadFont;
  CMapStringToPtr m_map;  // owns its CFontObj records
  std::atomic<bool> m_bReady{false};
};
