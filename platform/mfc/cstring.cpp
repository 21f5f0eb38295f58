/*
 * Implements the UTF-16 and ANSI string classes over standard strings held in text_. The editing
 * methods change text_ in place, while the extracting ones build a new string through Mid.
 * Positions and counts outside the text are clamped, except that GetAt and SetAt throw and the
 * searches return -1; null source text is taken as empty. The GetBuffer calls hand out the storage
 * itself, and ReleaseBuffer sets the final length after the caller has written to it.
 */
#include "mfc/cstring.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "base/codepage.h"
#include "base/wprintf.h"
#include "base/wstring.h"

namespace {

std::u16string FromAnsi(const char* text, int length) {
  // A negative length means the text runs to its terminator; a positive one is used as given, so
  // the caller must supply that many bytes.
  if (text == nullptr || length == 0) return {};
  const size_t size = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
  if (size == 0) return {};
  // Sized at one UTF-16 unit per input byte; a 4-byte UTF-8 sequence, for example, needs only 2
  // units. The resize below cuts the surplus, or empties the string when the conversion returns 0.
  std::u16string out(size, u'\0');
  const int n = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(size), out.data(), static_cast<int>(size));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

std::string ToAnsi(const WCHAR* text) {
  if (text == nullptr || *text == 0) return {};
  const int size = static_cast<int>(wcslen(text));
  // Room for four bytes per UTF-16 unit, cut back afterwards to the count written.
  std::string out(static_cast<size_t>(size) * 4, '\0');
  const int n = WideCharToMultiByte(CP_ACP, 0, text, size, out.data(), size * 4, nullptr, nullptr);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

bool IsWhiteSpace(WCHAR c) {
  return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// wcschr finds the terminator when asked for 0, so zero is excluded by hand: an embedded zero
// belongs to no set.
bool InSet(const WCHAR* set, WCHAR c) { return c != 0 && set != nullptr && wcschr(set, c) != nullptr; }

// Maps a signed argument into 0..limit: with limit 5, -2 gives 0 and 9 gives 5. The sign test
// comes first because the cast would turn a negative value into a huge one.
size_t Clamp(int value, size_t limit) {
  if (value < 0) return 0;
  return std::min(static_cast<size_t>(value), limit);
}

const WCHAR* OrEmpty(const WCHAR* text) { return text != nullptr ? text : u""; }

// trim answers true for the characters to pass over; the result is s.size() when all of them
// qualify.
template <typename Keep>
size_t LeadingCount(const std::u16string& s, Keep trim) {
  size_t i = 0;
  while (i < s.size() && trim(s[i])) ++i;
  return i;
}

// Returns the length left once the trailing characters accepted by trim are cut, which is what
// TrimRight passes to resize.
template <typename Keep>
size_t TrailingStart(const std::u16string& s, Keep trim) {
  size_t end = s.size();
  while (end > 0 && trim(s[end - 1])) --end;
  return end;
}

}  // namespace

CStringW::CStringW(PCXSTR text) : text_(OrEmpty(text)) {}

CStringW::CStringW(PCXSTR text, int length) {
  if (text != nullptr && length > 0) text_.assign(text, static_cast<size_t>(length));
}

CStringW::CStringW(const char* text) : text_(FromAnsi(text, -1)) {}

// The length is tested here because FromAnsi reads a negative one as "up to the terminator",
// whereas this constructor makes an empty string of it.
CStringW::CStringW(const char* text, int length) : text_(length > 0 ? FromAnsi(text, length) : std::u16string()) {}

CStringW::CStringW(WCHAR ch, int repeat) : text_(repeat > 0 ? static_cast<size_t>(repeat) : 0, ch) {}

CStringW& CStringW::operator=(PCXSTR text) {
  SetString(text);
  return *this;
}

CStringW& CStringW::operator=(const char* text) {
  text_ = FromAnsi(text, -1);
  return *this;
}

CStringW& CStringW::operator=(WCHAR ch) {
  text_.assign(1, ch);
  return *this;
}

WCHAR CStringW::GetAt(int index) const {
  // An index equal to the length is refused too, so the terminator can be neither read nor
  // replaced here.
  if (index < 0 || static_cast<size_t>(index) >= text_.size()) throw std::out_of_range("CString index");
  return text_[static_cast<size_t>(index)];
}

void CStringW::SetAt(int index, WCHAR ch) {
  if (index < 0 || static_cast<size_t>(index) >= text_.size()) throw std::out_of_range("CString index");
  text_[static_cast<size_t>(index)] = ch;
}

// The source may point into this string itself.
void CStringW::SetString(PCXSTR text) { text_ = std::u16string(OrEmpty(text)); }

void CStringW::SetString(PCXSTR text, int length) {
  text_ = (text != nullptr && length > 0) ? std::u16string(text, static_cast<size_t>(length)) : std::u16string();
}

// The temporary keeps the source intact when text points into text_, whose storage may be replaced
// as it grows.
void CStringW::Append(PCXSTR text) { text_ += std::u16string(OrEmpty(text)); }

void CStringW::Append(PCXSTR text, int length) {
  if (text != nullptr && length > 0) text_ += std::u16string(text, static_cast<size_t>(length));
}

CStringW& CStringW::operator+=(const CStringW& other) {
  text_ += other.text_;
  return *this;
}

CStringW& CStringW::operator+=(PCXSTR text) {
  Append(text);
  return *this;
}

CStringW& CStringW::operator+=(const char* text) {
  text_ += FromAnsi(text, -1);
  return *this;
}

CStringW& CStringW::operator+=(WCHAR ch) {
  text_.push_back(ch);
  return *this;
}

CStringW operator+(const CStringW& a, const CStringW& b) {
  CStringW r;
  r.text_.reserve(a.text_.size() + b.text_.size());
  r.text_ = a.text_;
  r.text_ += b.text_;
  return r;
}

CStringW operator+(const CStringW& a, CStringW::PCXSTR b) {
  CStringW r(a);
  r.Append(b);
  return r;
}

CStringW operator+(CStringW::PCXSTR a, const CStringW& b) {
  CStringW r(a);
  r.text_ += b.text_;
  return r;
}

CStringW operator+(const CStringW& a, WCHAR b) {
  CStringW r(a);
  r.text_.push_back(b);
  return r;
}

CStringW operator+(WCHAR a, const CStringW& b) {
  CStringW r(a);
  r.text_ += b.text_;
  return r;
}

// Both sides are read as C strings, so whatever follows an embedded zero has no effect on the
// result.
int CStringW::Compare(PCXSTR other) const { return wcscmp(text_.c_str(), OrEmpty(other)); }

int CStringW::CompareNoCase(PCXSTR other) const { return _wcsicmp(text_.c_str(), OrEmpty(other)); }

int CStringW::Find(WCHAR ch, int start) const {
  if (start < 0 || static_cast<size_t>(start) >= text_.size()) return -1;
  const size_t at = text_.find(ch, static_cast<size_t>(start));
  return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CStringW::Find(PCXSTR sub, int start) const {
  // A start equal to the length is allowed here, unlike in the character search, so an empty sub
  // is found at the very end.
  if (sub == nullptr || start < 0 || static_cast<size_t>(start) > text_.size()) return -1;
  const size_t at = text_.find(sub, static_cast<size_t>(start));
  return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CStringW::ReverseFind(WCHAR ch) const {
  const size_t at = text_.rfind(ch);
  return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CStringW::FindOneOf(PCXSTR chars) const {
  for (size_t i = 0; i < text_.size(); ++i) {
    if (InSet(chars, text_[i])) return static_cast<int>(i);
  }
  return -1;
}

CStringW CStringW::Mid(int first) const { return Mid(first, GetLength()); }

CStringW CStringW::Mid(int first, int count) const {
  const size_t from = Clamp(first, text_.size());
  // The count is limited to what remains after the start: Mid(3, 10) on "abcde" gives from 3, n 2
  // and the text "de".
  const size_t n = Clamp(count, text_.size() - from);
  CStringW r;
  r.text_.assign(text_, from, n);
  return r;
}

CStringW CStringW::Left(int count) const { return Mid(0, count); }

CStringW CStringW::Right(int count) const {
  const size_t n = Clamp(count, text_.size());
  return Mid(static_cast<int>(text_.size() - n), static_cast<int>(n));
}

CStringW CStringW::SpanIncluding(PCXSTR chars) const {
  return Left(static_cast<int>(LeadingCount(text_, [chars](WCHAR c) { return InSet(chars, c); })));
}

// With a null or empty set InSet is false throughout, so the whole string comes back.
CStringW CStringW::SpanExcluding(PCXSTR chars) const {
  return Left(static_cast<int>(LeadingCount(text_, [chars](WCHAR c) { return !InSet(chars, c); })));
}

// Returns the next token and moves start past it and one delimiter; start becomes -1 once no token
// is left, which is the caller's signal to stop. On "a,,b" split at commas, calls from 0 give "a"
// (start 2), "b" (start 4), then an empty string with start -1.
CStringW CStringW::Tokenize(PCXSTR delimiters, int& start) const {
  if (start < 0 || static_cast<size_t>(start) >= text_.size()) {
    start = -1;
    return CStringW();
  }
  // Without delimiters the rest is a single token; start then equals the length, so the following
  // call reports the end.
  if (delimiters == nullptr || *delimiters == 0) {
    CStringW rest = Mid(start);
    start = GetLength();
    return rest;
  }
  size_t from = static_cast<size_t>(start);
  while (from < text_.size() && InSet(delimiters, text_[from])) ++from;
  if (from >= text_.size()) {
    start = -1;
    return CStringW();
  }
  size_t end = from;
  while (end < text_.size() && !InSet(delimiters, text_[end])) ++end;
  start = static_cast<int>(std::min(end + 1, text_.size()));
  return Mid(static_cast<int>(from), static_cast<int>(end - from));
}

CStringW& CStringW::MakeUpper() {
  // Maps unit by unit, so the length stays the same and surrogate halves are not joined into one
  // character.
  for (WCHAR& c : text_) c = towupper(c);
  return *this;
}

CStringW& CStringW::MakeLower() {
  for (WCHAR& c : text_) c = towlower(c);
  return *this;
}

// Surrogate pairs stay in order so that the reversed text is still valid UTF-16.
CStringW& CStringW::MakeReverse() {
  std::reverse(text_.begin(), text_.end());
  for (size_t i = 0; i + 1 < text_.size(); ++i) {
    // After the reversal a pair stands low half first. The swap puts the high half back in front,
    // and the extra ++i steps over the repaired pair.
    if (text_[i] >= 0xDC00 && text_[i] <= 0xDFFF && text_[i + 1] >= 0xD800 && text_[i + 1] <= 0xDBFF) {
      std::swap(text_[i], text_[i + 1]);
      ++i;
    }
  }
  return *this;
}

// Cutting the right end first leaves fewer characters for TrimLeft to shift down.
CStringW& CStringW::Trim() { return TrimRight().TrimLeft(); }
CStringW& CStringW::Trim(WCHAR ch) { return TrimRight(ch).TrimLeft(ch); }
CStringW& CStringW::Trim(PCXSTR chars) { return TrimRight(chars).TrimLeft(chars); }

CStringW& CStringW::TrimLeft() {
  text_.erase(0, LeadingCount(text_, IsWhiteSpace));
  return *this;
}

CStringW& CStringW::TrimLeft(WCHAR ch) {
  text_.erase(0, LeadingCount(text_, [ch](WCHAR c) { return c == ch; }));
  return *this;
}

CStringW& CStringW::TrimLeft(PCXSTR chars) {
  text_.erase(0, LeadingCount(text_, [chars](WCHAR c) { return InSet(chars, c); }));
  return *this;
}

CStringW& CStringW::TrimRight() {
  text_.resize(TrailingStart(text_, IsWhiteSpace));
  return *this;
}

CStringW& CStringW::TrimRight(WCHAR ch) {
  text_.resize(TrailingStart(text_, [ch](WCHAR c) { return c == ch; }));
  return *this;
}

CStringW& CStringW::TrimRight(PCXSTR chars) {
  text_.resize(TrailingStart(text_, [chars](WCHAR c) { return InSet(chars, c); }));
  return *this;
}

int CStringW::Replace(WCHAR from, WCHAR to) {
  int count = 0;
  for (WCHAR& c : text_) {
    if (c == from) {
      c = to;
      ++count;
    }
  }
  return count;
}

int CStringW::Replace(PCXSTR from, PCXSTR to) {
  if (from == nullptr || *from == 0) return 0;
  // A view is enough, even one into this string, because text_ stays unchanged until the final
  // swap.
  const std::u16string_view pattern(from);
  const std::u16string replacement(OrEmpty(to));
  std::u16string out;
  int count = 0;
  size_t pos = 0;
  // The search resumes after each match in the old text, so inserted text is not searched again:
  // replacing "a" with "aa" in "aba" gives "aabaa" and a count of 2.
  for (size_t at; (at = text_.find(pattern, pos)) != std::u16string::npos; pos = at + pattern.size()) {
    out.append(text_, pos, at - pos);
    out += replacement;
    ++count;
  }
  if (count > 0) {
    out.append(text_, pos, std::u16string::npos);
    text_.swap(out);
  }
  return count;
}

int CStringW::Remove(WCHAR ch) {
  const size_t before = text_.size();
  // remove packs the kept characters at the front and erase cuts the leftover tail; without the
  // second step the length would not change.
  text_.erase(std::remove(text_.begin(), text_.end(), ch), text_.end());
  return static_cast<int>(before - text_.size());
}

int CStringW::Insert(int index, WCHAR ch) {
  // A negative index inserts at the front and one past the end appends.
  text_.insert(Clamp(index, text_.size()), 1, ch);
  return GetLength();
}

int CStringW::Insert(int index, PCXSTR text) {
  text_.insert(Clamp(index, text_.size()), std::u16string(OrEmpty(text)));
  return GetLength();
}

int CStringW::Delete(int index, int count) {
  const size_t from = Clamp(index, text_.size());
  // The count is clamped against what lies after from, so the pair stays inside the text; a
  // negative count deletes nothing.
  text_.erase(from, Clamp(count, text_.size() - from));
  return GetLength();
}

// Can only shorten: a length beyond the end leaves the text as it is.
void CStringW::Truncate(int length) { text_.resize(Clamp(length, text_.size())); }

void CStringW::FormatV(PCXSTR format, va_list args) {
  text_.clear();
  AppendFormatted(format, args);
}

void CStringW::AppendFormatV(PCXSTR format, va_list args) { AppendFormatted(format, args); }

void CStringW::FormatVariadic(PCXSTR format, ...) {
  va_list args;
  va_start(args, format);
  text_.clear();
  // va_end has to run on the throwing path as well, so the exception is caught, the list closed
  // and the exception passed on.
  try {
    AppendFormatted(format, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
}

void CStringW::AppendFormatVariadic(PCXSTR format, ...) {
  va_list args;
  va_start(args, format);
  try {
    AppendFormatted(format, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
}

// Most texts fit the stack buffer and cost one pass; longer ones are formatted
// a second time straight into the string.
void CStringW::AppendFormatted(PCXSTR format, va_list args) {
  WCHAR stack[512];
  va_list again;
  // The first pass uses up args, so the copy for a possible second pass must be taken before it.
  va_copy(again, args);
  const int n = PelkoFormatV(stack, std::size(stack), format, args);
  if (n < 0) {
    va_end(again);
    throw std::invalid_argument("CString::Format: malformed format");
  }
  // n is the full length needed, even when it exceeds the buffer: 512 units are taken from the
  // stack, 513 go to the second pass.
  if (static_cast<size_t>(n) <= std::size(stack)) {
    text_.append(stack, static_cast<size_t>(n));
  } else {
    // The new part is written behind the existing text, which the append forms rely on; FormatV
    // has emptied it beforehand.
    const size_t old = text_.size();
    text_.resize(old + static_cast<size_t>(n));
    PelkoFormatV(text_.data() + old, static_cast<size_t>(n), format, again);
  }
  va_end(again);
}

CStringW::PXSTR CStringW::GetBuffer() { return text_.data(); }

CStringW::PXSTR CStringW::GetBuffer(int minLength) {
  // Only ever grows the text, which stays padded with zeros until ReleaseBuffer cuts it back.
  if (minLength > GetLength()) text_.resize(static_cast<size_t>(minLength));
  return text_.data();
}

CStringW::PXSTR CStringW::GetBufferSetLength(int length) {
  text_.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return text_.data();
}

void CStringW::ReleaseBuffer(int newLength) {
  // A negative length means up to the first zero, looking no further than the current size. After
  // GetBuffer(10) on an empty string and writing "abc", -1 leaves 3 units.
  const size_t length = newLength < 0 ? wcsnlen(text_.data(), text_.size()) : Clamp(newLength, text_.size());
  text_.resize(length);
}

void CStringW::Preallocate(int length) {
  // Changes the capacity alone; the text and its length stay as they are.
  if (length > 0) text_.reserve(static_cast<size_t>(length));
}

CStringA::CStringA(const char* text) : text_(text != nullptr ? text : "") {}

CStringA::CStringA(const char* text, int length) {
  if (text != nullptr && length > 0) text_.assign(text, static_cast<size_t>(length));
}

// Converts to the ANSI code page, so the byte count may differ from the number of UTF-16 units
// passed in.
CStringA::CStringA(const WCHAR* text) : text_(ToAnsi(text)) {}

char* CStringA::GetBuffer() { return text_.data(); }

char* CStringA::GetBuffer(int minLength) {
  if (minLength > GetLength()) text_.resize(static_cast<size_t>(minLength));
  return text_.data();
}

void CStringA::ReleaseBuffer(int newLength) {
  // Lengths count bytes here, so for text with multi-byte characters newLength must be the byte
  // count.
  const size_t length = newLength < 0 ? strnlen(text_.data(), text_.size()) : Clamp(newLength, text_.size());
  text_.resize(length);
}
