// CString: MFC's UTF-16 string, and a small CStringA for narrow text.
// Positions and lengths are in UTF-16 units. The text is owned, never shared,
// so LockBuffer has nothing to prevent and the buffer is always the string's own.
#pragma once

#include <compare>
#include <cstdarg>
#include <string>
#include <type_traits>

#include "base/wintypes.h"

class CStringA;

class PELKO_API CStringW {
 public:
  typedef WCHAR XCHAR;
  typedef WCHAR* PXSTR;
  typedef const WCHAR* PCXSTR;

  CStringW() = default;
  CStringW(const CStringW&) = default;
  CStringW(CStringW&&) noexcept = default;
  CStringW(PCXSTR text);
  CStringW(PCXSTR text, int length);
  // Narrow text is read in the ANSI code page.
  CStringW(const char* text);
  CStringW(const char* text, int length);
  explicit CStringW(WCHAR ch, int repeat = 1);
  CStringW& operator=(const CStringW&) = default;
  CStringW& operator=(CStringW&&) noexcept = default;
  CStringW& operator=(PCXSTR text);
  CStringW& operator=(const char* text);
  CStringW& operator=(WCHAR ch);

  operator PCXSTR() const { return text_.c_str(); }
  PCXSTR GetString() const { return text_.c_str(); }
  int GetLength() const { return static_cast<int>(text_.size()); }
  bool IsEmpty() const { return text_.empty(); }
  void Empty() { text_.clear(); }
  // An index outside the string throws std::out_of_range, as MFC throws on it.
  WCHAR GetAt(int index) const;
  void SetAt(int index, WCHAR ch);
  WCHAR operator[](int index) const { return GetAt(index); }
  void SetString(PCXSTR text);
  void SetString(PCXSTR text, int length);
  void Append(PCXSTR text);
  void Append(PCXSTR text, int length);
  void Append(const CStringW& other) { text_ += other.text_; }
  void AppendChar(WCHAR ch) { text_.push_back(ch); }

  CStringW& operator+=(const CStringW& other);
  CStringW& operator+=(PCXSTR text);
  CStringW& operator+=(const char* text);
  CStringW& operator+=(WCHAR ch);
  friend CStringW operator+(const CStringW& a, const CStringW& b);
  friend CStringW operator+(const CStringW& a, PCXSTR b);
  friend CStringW operator+(PCXSTR a, const CStringW& b);
  friend CStringW operator+(const CStringW& a, WCHAR b);
  friend CStringW operator+(WCHAR a, const CStringW& b);

  // Ordinal comparisons; the NoCase forms fold ASCII, Latin-1 and full-width Latin.
  int Compare(PCXSTR other) const;
  int CompareNoCase(PCXSTR other) const;
  int Collate(PCXSTR other) const { return Compare(other); }
  int CollateNoCase(PCXSTR other) const { return CompareNoCase(other); }
  friend bool operator==(const CStringW& a, const CStringW& b) { return a.text_ == b.text_; }
  friend bool operator==(const CStringW& a, PCXSTR b) { return a.Compare(b) == 0; }
  friend std::strong_ordering operator<=>(const CStringW& a, const CStringW& b) { return a.Compare(b) <=> 0; }
  friend std::strong_ordering operator<=>(const CStringW& a, PCXSTR b) { return a.Compare(b) <=> 0; }

  // Searches answer a position or -1.
  int Find(WCHAR ch, int start = 0) const;
  int Find(PCXSTR sub, int start = 0) const;
  int ReverseFind(WCHAR ch) const;
  int FindOneOf(PCXSTR chars) const;

  // Slices clamp their arguments to the string.
  CStringW Mid(int first) const;
  CStringW Mid(int first, int count) const;
  CStringW Left(int count) const;
  CStringW Right(int count) const;
  CStringW SpanIncluding(PCXSTR chars) const;
  CStringW SpanExcluding(PCXSTR chars) const;
  // The next token after position `start` (moved past it), or an empty string and start -1 at the end.
  CStringW Tokenize(PCXSTR delimiters, int& start) const;

  CStringW& MakeUpper();
  CStringW& MakeLower();
  CStringW& MakeReverse();
  // White space includes the ideographic space U+3000.
  CStringW& Trim();
  CStringW& Trim(WCHAR ch);
  CStringW& Trim(PCXSTR chars);
  CStringW& TrimLeft();
  CStringW& TrimLeft(WCHAR ch);
  CStringW& TrimLeft(PCXSTR chars);
  CStringW& TrimRight();
  CStringW& TrimRight(WCHAR ch);
  CStringW& TrimRight(PCXSTR chars);

  // Edits answer the number of replacements/removals, or the new length.
  int Replace(WCHAR from, WCHAR to);
  int Replace(PCXSTR from, PCXSTR to);
  int Remove(WCHAR ch);
  int Insert(int index, WCHAR ch);
  int Insert(int index, PCXSTR text);
  int Delete(int index, int count = 1);
  void Truncate(int length);

  // Format and AppendFormat take a CString argument as its text, as MFC's do.
  // A malformed format throws std::invalid_argument.
  template <typename... Args>
  void Format(PCXSTR format, const Args&... args) {
    FormatVariadic(format, PassArgument(args)...);
  }
  template <typename... Args>
  void AppendFormat(PCXSTR format, const Args&... args) {
    AppendFormatVariadic(format, PassArgument(args)...);
  }
  void FormatV(PCXSTR format, va_list args);
  void AppendFormatV(PCXSTR format, va_list args);

  // A writable buffer of at least minLength characters plus a terminator; after
  // writing, ReleaseBuffer sets the length (-1: up to the first NUL).
  PXSTR GetBuffer();
  PXSTR GetBuffer(int minLength);
  PXSTR GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);
  void ReleaseBufferSetLength(int newLength) { ReleaseBuffer(newLength); }
  PXSTR LockBuffer() { return text_.data(); }
  void UnlockBuffer() {}
  void Preallocate(int length);
  void FreeExtra() { text_.shrink_to_fit(); }
  int GetAllocLength() const { return static_cast<int>(text_.capacity()); }

 private:
  template <typename T>
  static const T& PassArgument(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>,
                  "an object passed to Format: pass its text as a pointer (GetString(), c_str())");
    return value;
  }
  static PCXSTR PassArgument(const CStringW& value) { return value.GetString(); }
  static const char* PassArgument(const CStringA& value);
  void FormatVariadic(PCXSTR format, ...);
  void AppendFormatVariadic(PCXSTR format, ...);
  void AppendFormatted(PCXSTR format, va_list args);

  std::u16string text_;
};

typedef CStringW CString;

// Narrow text; wide text given to it is converted through the ANSI code page.
class PELKO_API CStringA {
 public:
  CStringA() = default;
  CStringA(const char* text);
  CStringA(const char* text, int length);
  explicit CStringA(const WCHAR* text);
  explicit CStringA(const CStringW& text) : CStringA(text.GetString()) {}

  operator const char*() const { return text_.c_str(); }
  const char* GetString() const { return text_.c_str(); }
  int GetLength() const { return static_cast<int>(text_.size()); }
  bool IsEmpty() const { return text_.empty(); }
  char* GetBuffer();
  char* GetBuffer(int minLength);
  void ReleaseBuffer(int newLength = -1);
  friend bool operator==(const CStringA& a, const CStringA& b) { return a.text_ == b.text_; }

 private:
  std::string text_;
};

inline const char* CStringW::PassArgument(const CStringA& value) { return value.GetString(); }
