// How long the thread that opens the input waits for an input of the live
// length that gives no bytes: such an input may still grow, but a connect
// must end.
#pragma once

#include "base/wintypes.h"

class CSplitterReader;

class CInputPatience {
 public:
  static constexpr ULONGLONG kPatienceMs = 3000;
  static constexpr DWORD kPollMs = 20;

  explicit CInputPatience(CSplitterReader* reader) : m_reader(reader) {}

  // Bytes came: the patience starts anew.
  void Progress() { m_waitingSince = 0; }
  // Sleeps one poll interval. False, without sleeping, once the patience
  // is used up or when the input cannot grow (a stored file).
  bool WaitForMore();
  // Waits until `bytes` bytes are there from the start; false when they
  // do not come within the patience.
  bool WaitForBytes(LONGLONG bytes);

 private:
  CSplitterReader* m_reader;
  ULONGLONG m_waitingSince = 0;
};
