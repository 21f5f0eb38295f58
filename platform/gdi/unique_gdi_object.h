// UniqueGdiObject<T>: owns one GDI object (HBITMAP, HBRUSH, HFONT, HPEN,
// HRGN) and deletes it when it goes. The owner deselects it from any DC
// first, as DeleteObject requires.
#pragma once

#include <utility>

#include "gdi/gdiobj.h"

template <class T = HGDIOBJ>
class UniqueGdiObject {
 public:
  UniqueGdiObject() = default;
  explicit UniqueGdiObject(T object) : m_object(object) {}
  UniqueGdiObject(UniqueGdiObject&& other) noexcept : m_object(other.Release()) {}
  UniqueGdiObject& operator=(UniqueGdiObject&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  UniqueGdiObject(const UniqueGdiObject&) = delete;
  UniqueGdiObject& operator=(const UniqueGdiObject&) = delete;
  ~UniqueGdiObject() { Reset(); }

  T Get() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }

  // Deletes the object held and takes object instead.
  void Reset(T object = nullptr) {
    T old = std::exchange(m_object, object);
    if (old != nullptr && old != object) DeleteObject(old);
  }
  // Gives the object up without deleting it.
  T Release() { return std::exchange(m_object, nullptr); }

 private:
  T m_object = nullptr;
};
