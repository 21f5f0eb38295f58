/*
 * Polls a live input for new bytes, sleeping briefly between looks, and gives up once the patience
 * has run since the first wait after the last progress.
 */
#include "parse/input_patience.h"

#include "kernel/kernel.h"
#include "parse/splitter_reader.h"

bool CInputPatience::WaitForMore() {
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  // Fuzzed input lies whole in memory: it never grows.
  return false;
#else
  if (!m_reader->IsLive()) return false;
  const ULONGLONG now = GetTickCount64();
  // Zero means that no wait is running, so this call starts the clock.
  if (m_waitingSince == 0) m_waitingSince = now;
  if (now - m_waitingSince >= kPatienceMs) return false;
  Sleep(kPollMs);
  return true;
#endif
}

bool CInputPatience::WaitForBytes(LONGLONG bytes) {
  while (m_reader->GetRemaining() < bytes) {
    if (!WaitForMore()) return false;
  }
  return true;
}
