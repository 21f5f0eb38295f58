// UniqueHandle: owns one kernel handle and closes it when it goes. Both
// nullptr and INVALID_HANDLE_VALUE count as no handle, since CreateFileW and
// CreateEventW fail with different ones.
#pragma once

#include <utility>

#include "kernel/handles.h"

class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : m_handle(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : m_handle(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { Reset(); }

  HANDLE Get() const { return m_handle; }
  explicit operator bool() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }

  // Closes the handle held and takes handle instead.
  void Reset(HANDLE handle = nullptr) {
    HANDLE old = std::exchange(m_handle, handle);
    if (old != nullptr && old != INVALID_HANDLE_VALUE && old != handle) CloseHandle(old);
  }
  // Gives the handle up without closing it.
  HANDLE Release() { return std::exchange(m_handle, nullptr); }

 private:
  HANDLE m_handle = nullptr;
};
