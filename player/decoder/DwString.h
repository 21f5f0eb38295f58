// A reference-counted wide string: a view (start, length) on a shared
// buffer. Copies and substrings share; a write first makes the buffer unique.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "base/wintypes.h"

class DwString {
 public:
  DwString();
  explicit DwString(const WCHAR* text);
  DwString(const WCHAR* text, size_t length);
  // The clamped range [position, position + count) of `source`, sharing its buffer.
  DwString(const DwString& source, size_t position, size_t count);
  DwString(const DwString& other);
  DwString& operator=(const DwString& other);
  virtual ~DwString();
  virtual const char* className() const { return "DwString"; }

  // Copies the view into a buffer of its own when the buffer is shared; on
  // allocation failure the string becomes empty.
  void makeUnique();
  // Replaces [position, position + count) (clamped) with `text`.
  DwString& replace(size_t position, size_t count, const WCHAR* text, size_t textLength);

  size_t length() const { return m_length; }
  const WCHAR* data() const;
  std::u16string str() const { return std::u16string(data(), m_length); }
  bool sharesBufferWith(const DwString& other) const { return m_rep == other.m_rep; }
  bool isSharedEmpty() const;
  size_t capacity() const;

 private:
  struct Rep {
    size_t capacity;
    WCHAR* chars;
    std::atomic<int> refs;
  };
  static Rep* emptyRep();
  static Rep* newRep(size_t needed);
  static void release(Rep* rep);
  void assignRep(Rep* rep, size_t start, size_t length);

  Rep* m_rep;
  size_t m_start;
  size_t m_length;
};
