/*
 * Guards and frees the font records. Clear withdraws the ready flag before it deletes anything,
 * and the destructor goes through it.
 */
#include "FontTable.h"

CFontTable::~CFontTable() { Clear(); }

void CFontTable::Clear() {
  m_bReady.store(false, std::memory_order_release);
  POSITION position = m_map.GetStartPosition();
  // RemoveAll drops only the pointers, so the records are deleted first.
  while (position != nullptr) {
    CString face;
    void* record = nullptr;
    m_map.GetNextAssoc(position, face, record);
    delete static_cast<CFontObj*>(record);
  }
  m_map.RemoveAll();
}

const CMapStringToPtr* CFontTable::MapIfReady() const {
  return m_bReady.load(std::memory_order_acquire) ? &m_map : nullptr;
}
