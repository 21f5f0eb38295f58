/*
 * Converts text between UTF-16 and byte code pages, and steps through UTF-16 text or changes its
 * case. Both conversion calls take the same path: check the arguments, resolve a symbolic code
 * page to a real one, try a shortcut for pure ASCII, and otherwise build the whole result in a
 * string, with the UTF-8 routines here or with iconv, before copying it out. A failure returns 0
 * and sets the last error. The default code page comes from the PELKO_ACP environment variable,
 * looked up at each use, and is 932 without a usable setting.
 */
#include "base/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/wstring.h"

namespace {

constexpr UINT kDefaultAnsiCodePage = 932;
constexpr WCHAR kJapaneseDefaultChar = 0x30FB;  // KATAKANA MIDDLE DOT, what Windows puts for bytes it cannot read

bool IsJapaneseCodePage(UINT cp) { return cp == 932 || cp == 20932 || cp == CP_SHIFT_JISX0213; }

// Code pages whose bytes below 0x80 are ASCII. Shift_JISX0213 is not: 0x5C is the yen sign there.
bool KeepsAscii(UINT cp) {
  // Being listed here only opens the ASCII shortcut. A page left out still converts, through
  // iconv, but a page listed wrongly would have its differing characters copied unchanged.
  return cp == 932 || cp == 20932 || cp == CP_UTF8 || cp == 936 || cp == 949 || cp == 950 || cp == 874 ||
         (cp >= 1250 && cp <= 1258);
}

// iconv's name for a code page; any other number is tried as iconv's "CPnnn".
std::string IconvName(UINT cp) {
  switch (cp) {
    case 932: return "CP932";
    case 20932: return "EUC-JP";
    case CP_SHIFT_JISX0213: return "SHIFT_JISX0213";
    default: return "CP" + std::to_string(cp);
  }
}

// iconv descriptors are not shareable between threads: each thread keeps its own, opened once.
class IconvCache {
 public:
  ~IconvCache() {
    for (const Entry& e : entries_) {
      // A failed open is kept as an entry too and is no descriptor, so it must not be closed.
      if (e.cd != kFailed) iconv_close(e.cd);
    }
  }

  // A descriptor reset to its initial state, or nullptr when iconv lacks the code page.
  iconv_t Get(UINT cp, bool toWide) {
    for (const Entry& e : entries_) {
      if (e.cp == cp && e.toWide == toWide) return Reset(e.cd);
    }
    const std::string name = IconvName(cp);
    // iconv_open takes the target first. The byte order is named because plain "UTF-16" may make
    // iconv write a byte order mark into the output.
    iconv_t cd = toWide ? iconv_open("UTF-16LE", name.c_str()) : iconv_open(name.c_str(), "UTF-16LE");
    // Failures are stored as well, so a code page iconv lacks costs one attempt per thread and
    // direction.
    entries_.push_back({cp, toWide, cd});
    return Reset(cd);
  }

 private:
  static inline const iconv_t kFailed = reinterpret_cast<iconv_t>(-1);
  struct Entry {
    UINT cp;
    bool toWide;
    iconv_t cd;
  };
  static iconv_t Reset(iconv_t cd) {
    if (cd == kFailed) return nullptr;
    // A conversion abandoned in the middle can leave shift state in the descriptor, which would
    // otherwise leak into the next text.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return cd;
  }
  std::vector<Entry> entries_;
};

IconvCache& Iconvs() {
  thread_local IconvCache cache;
  return cache;
}

// The concrete code page behind CP_ACP and friends; 0 when there is none.
UINT ResolveCodePage(UINT cp) {
  switch (cp) {
    case CP_ACP:
    // One step is enough, because GetACP refuses the symbolic numbers and so returns a concrete
    // page.
    case CP_THREAD_ACP: return GetACP();
    case CP_OEMCP: return GetOEMCP();
    case CP_MACCP:
    case CP_UTF7: return 0;
    default: return cp;
  }
}

// UTF-8 is handled without iconv. For other pages the check opens and caches the decoding
// descriptor, and 0, the mark for an unresolved page, is refused first.
bool Supported(UINT cp) { return cp == CP_UTF8 || (cp != 0 && Iconvs().Get(cp, true) != nullptr); }

// Bytes in a UTF-8 sequence that starts with `lead`; 0 for a byte that starts none.
size_t Utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 could only begin overlong forms of ASCII, and 0xF5 upwards only values past
  // U+10FFFF, so they start no sequence.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The second byte's narrower ranges exclude overlong forms, surrogates and values past U+10FFFF.
bool Utf8ContinuationFits(unsigned char lead, size_t index, unsigned char c) {
  if (index == 1) {
    switch (lead) {
      case 0xE0: return c >= 0xA0 && c <= 0xBF;
      case 0xED: return c >= 0x80 && c <= 0x9F;
      case 0xF0: return c >= 0x90 && c <= 0xBF;
      case 0xF4: return c >= 0x80 && c <= 0x8F;
      default: break;
    }
  }
  return (c & 0xC0) == 0x80;
}

// UTF-8 decoding; each broken sequence (its longest valid start, or one byte) becomes one U+FFFD.
bool DecodeUtf8(const unsigned char* in, size_t size, bool strict, std::u16string* out) {
  size_t i = 0;
  while (i < size) {
    const unsigned char lead = in[i];
    if (lead < 0x80) {
      out->push_back(lead);
      ++i;
      continue;
    }
    const size_t length = Utf8SequenceLength(lead);
    size_t k = 1;
    while (k < length && i + k < size && Utf8ContinuationFits(lead, k, in[i + k])) ++k;
    // Here k counts the valid bytes and is at least 1, so the loop always advances. For E3 81 41
    // it stops at 2: the first two bytes give one U+FFFD and 41 is then read as "A".
    if (length == 0 || k < length) {
      if (strict) return false;
      out->push_back(0xFFFD);
      i += k;
      continue;
    }
    // The mask drops the length bits of the lead byte: for three bytes 0x7F >> 3 is 0x0F. E3 82 AB
    // thus gives 3, then 0xC2, then 0x30AB.
    uint32_t c = lead & (0x7F >> length);
    for (k = 1; k < length; ++k) c = (c << 6) | (in[i + k] & 0x3F);
    if (c >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give D83D and its lower ten,
      // 0x200, give DE00.
      out->push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(c));
    }
    i += length;
  }
  return true;
}

// UTF-8 encoding; an unpaired surrogate becomes U+FFFD.
bool EncodeUtf8(const WCHAR* in, size_t size, bool strict, std::string* out) {
  for (size_t i = 0; i < size; ++i) {
    uint32_t c = in[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < size && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      // The reverse of the split in DecodeUtf8: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600. The extra step of i then consumes the low half.
      c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      if (strict) return false;
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out->push_back(static_cast<char>(0xC0 | (c >> 6)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out->push_back(static_cast<char>(0xE0 | (c >> 12)));
      out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xF0 | (c >> 18)));
      out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return true;
}

// Bytes of a code page to UTF-16 through iconv. Without `strict`, a byte iconv
// cannot read becomes the code page's default character and is skipped.
bool DecodeIconv(iconv_t cd, UINT cp, const char* in, size_t size, bool strict, std::u16string* out) {
  const WCHAR defaultChar = IsJapaneseCodePage(cp) ? kJapaneseDefaultChar : u'?';
  // The size is only an estimate, since a full buffer just leads to another round. The extra 16
  // bytes leave room for progress even on the shortest input.
  std::vector<char> buffer(size * 2 + 16);
  char* src = const_cast<char*>(in);
  size_t srcLeft = size;
  while (true) {
    char* dst = buffer.data();
    size_t dstLeft = buffer.size();
    // Once the input is consumed, one more call flushes what the converter holds back.
    const bool flushing = srcLeft == 0;
    const size_t r = flushing ? iconv(cd, nullptr, nullptr, &dst, &dstLeft) : iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    // Saved at once, because the append below may allocate and change errno.
    const int err = errno;
    // Taken even when the call failed: iconv has already written what precedes the bad byte and
    // has moved src up to that byte.
    out->append(reinterpret_cast<const char16_t*>(buffer.data()), (buffer.size() - dstLeft) / 2);
    if (r != static_cast<size_t>(-1)) {
      if (flushing) return true;
      continue;
    }
    if (err == E2BIG) continue;
    if (strict) return false;
    out->push_back(defaultChar);
    // Only one byte is skipped, so the byte after a stray lead byte is read afresh. A character
    // cut off at the end of the input also comes through here.
    ++src;
    --srcLeft;
  }
}

// UTF-16 to a code page through iconv. Without `strict`, a character the code
// page lacks becomes `defaultChar` and *usedDefault is set.
bool EncodeIconv(iconv_t cd, const WCHAR* in, size_t size, bool strict, const std::string& defaultChar,
                 bool* usedDefault, std::string* out) {
  std::vector<char> buffer(size * 4 + 16);
  char* src = reinterpret_cast<char*>(const_cast<WCHAR*>(in));
  size_t srcLeft = size * sizeof(WCHAR);
  while (true) {
    char* dst = buffer.data();
    size_t dstLeft = buffer.size();
    const bool flushing = srcLeft == 0;
    const size_t r = flushing ? iconv(cd, nullptr, nullptr, &dst, &dstLeft) : iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    const int err = errno;
    out->append(buffer.data(), buffer.size() - dstLeft);
    if (r != static_cast<size_t>(-1)) {
      if (flushing) return true;
      continue;
    }
    if (err == E2BIG) continue;
    if (strict) return false;
    *usedDefault = true;
    // Added as raw bytes without passing through iconv, so it must already be in the target code
    // page.
    out->append(defaultChar);
    // A surrogate pair the code page lacks is one character.
    const WCHAR* unit = reinterpret_cast<const WCHAR*>(src);
    // The length test comes first, so that unit[1] is not read past the end. An emoji in code page
    // 932 therefore gives one default character, not two.
    const size_t skip = (srcLeft >= 4 && unit[0] >= 0xD800 && unit[0] <= 0xDBFF && unit[1] >= 0xDC00 && unit[1] <= 0xDFFF) ? 4 : 2;
    src += skip < srcLeft ? skip : srcLeft;
    srcLeft -= skip < srcLeft ? skip : srcLeft;
  }
}

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// Hands a converted text to the caller: the size alone when capacity is 0.
template <typename Ch>
int Deliver(const Ch* text, size_t size, Ch* out, int capacity) {
  // Callers get the size as an int, so a longer result cannot be reported. A buffer that is too
  // small is left untouched rather than filled in part, and no terminator is added beyond what the
  // source text counted.
  if (size > static_cast<size_t>(INT32_MAX)) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  if (capacity == 0) return static_cast<int>(size);
  if (size > static_cast<size_t>(capacity)) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(out, text, size * sizeof(Ch));
  return static_cast<int>(size);
}

}  // namespace

extern "C" UINT WINAPI GetACP(void) {
  const char* setting = std::getenv("PELKO_ACP");
  if (setting == nullptr || *setting == 0) return kDefaultAnsiCodePage;
  char* end = nullptr;
  const unsigned long cp = std::strtoul(setting, &end, 10);
  // The whole setting must be a number: "1252x" stops at the x and falls back to the default. The
  // symbolic numbers up to CP_THREAD_ACP are refused, which keeps ResolveCodePage from getting one
  // back, and the range is checked before the cast.
  if (*end != 0 || cp <= CP_THREAD_ACP || cp > 65535 || !Supported(static_cast<UINT>(cp))) return kDefaultAnsiCodePage;
  return static_cast<UINT>(cp);
}

extern "C" UINT WINAPI GetOEMCP(void) { return GetACP(); }

extern "C" BOOL WINAPI IsValidCodePage(UINT codePage) {
  // Symbolic numbers such as CP_ACP are not valid here, although the conversion calls accept some
  // of them. UTF-7 is named because IconvName would otherwise offer its number to iconv.
  return codePage > CP_THREAD_ACP && codePage != CP_UTF7 && Supported(codePage);
}

extern "C" int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte,
                                          LPWSTR wideChar, int cchWideChar) {
  // A length of -1 means zero-terminated; other negative lengths are refused. Input and output may
  // not start at the same address, since writing two-byte units would overwrite bytes not yet
  // read.
  if (multiByte == nullptr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
      (cchWideChar > 0 && wideChar == nullptr) || static_cast<const void*>(multiByte) == static_cast<void*>(wideChar)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const UINT cp = ResolveCodePage(codePage);
  if (!Supported(cp)) return Fail(ERROR_INVALID_PARAMETER);
  // With -1 the terminator is converted and counted too: "ab" gives 3. With an explicit length the
  // output is terminated only if the input included the zero.
  const size_t size = cbMultiByte == -1 ? std::strlen(multiByte) + 1 : static_cast<size_t>(cbMultiByte);
  const auto* bytes = reinterpret_cast<const unsigned char*>(multiByte);

  if (KeepsAscii(cp)) {
    size_t ascii = 0;
    while (ascii < size && bytes[ascii] < 0x80) ++ascii;
    // ASCII maps one unit to one, so the size is known without converting. A single byte from 0x80
    // up sends the whole text down the full path.
    if (ascii == size) {
      if (cchWideChar == 0) return static_cast<int>(size);
      if (size > static_cast<size_t>(cchWideChar)) return Fail(ERROR_INSUFFICIENT_BUFFER);
      for (size_t i = 0; i < size; ++i) wideChar[i] = bytes[i];
      return static_cast<int>(size);
    }
  }

  const bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
  std::u16string text;
  text.reserve(size);
  const bool ok = cp == CP_UTF8 ? DecodeUtf8(bytes, size, strict, &text)
                                : DecodeIconv(Iconvs().Get(cp, true), cp, multiByte, size, strict, &text);
  if (!ok) return Fail(ERROR_NO_UNICODE_TRANSLATION);
  return Deliver(text.data(), text.size(), wideChar, cchWideChar);
}

extern "C" int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int cchWideChar,
                                          LPSTR multiByte, int cbMultiByte, LPCSTR defaultChar,
                                          LPBOOL usedDefaultChar) {
  if (wideChar == nullptr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
      (cbMultiByte > 0 && multiByte == nullptr) || static_cast<const void*>(wideChar) == static_cast<void*>(multiByte)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const UINT cp = ResolveCodePage(codePage);
  if (!Supported(cp)) return Fail(ERROR_INVALID_PARAMETER);
  // UTF-8 can encode everything: a default character makes no sense there.
  if (cp == CP_UTF8 && (defaultChar != nullptr || usedDefaultChar != nullptr)) return Fail(ERROR_INVALID_PARAMETER);
  const size_t size = cchWideChar == -1 ? wcslen(wideChar) + 1 : static_cast<size_t>(cchWideChar);
  // Cleared before the shortcut and the failure returns below, so the caller finds a defined value
  // after each of them.
  if (usedDefaultChar != nullptr) *usedDefaultChar = FALSE;

  if (KeepsAscii(cp)) {
    size_t ascii = 0;
    while (ascii < size && wideChar[ascii] < 0x80) ++ascii;
    if (ascii == size) {
      if (cbMultiByte == 0) return static_cast<int>(size);
      if (size > static_cast<size_t>(cbMultiByte)) return Fail(ERROR_INSUFFICIENT_BUFFER);
      for (size_t i = 0; i < size; ++i) multiByte[i] = static_cast<char>(wideChar[i]);
      return static_cast<int>(size);
    }
  }

  const bool strict = (flags & WC_ERR_INVALID_CHARS) != 0;
  std::string text;
  text.reserve(size * 2);
  bool usedDefault = false;
  bool ok = false;
  if (cp == CP_UTF8) {
    ok = EncodeUtf8(wideChar, size, strict, &text);
  } else {
    // The replacement may be one double-byte character, so at most two bytes are taken, and
    // reading stops there even without a terminator.
    const std::string fallback = defaultChar != nullptr ? std::string(defaultChar, strnlen(defaultChar, 2)) : "?";
    ok = EncodeIconv(Iconvs().Get(cp, false), wideChar, size, strict, fallback, &usedDefault, &text);
  }
  if (!ok) return Fail(ERROR_NO_UNICODE_TRANSLATION);
  if (usedDefaultChar != nullptr) *usedDefaultChar = usedDefault ? TRUE : FALSE;
  return Deliver(text.data(), text.size(), multiByte, cbMultiByte);
}

extern "C" BOOL WINAPI IsDBCSLeadByteEx(UINT codePage, BYTE testChar) {
  const UINT cp = ResolveCodePage(codePage);
  switch (cp) {
    case 932:
    // The gap from 0xA0 to 0xDF holds the single-byte half-width katakana.
    case CP_SHIFT_JISX0213: return (testChar >= 0x81 && testChar <= 0x9F) || (testChar >= 0xE0 && testChar <= 0xFC);
    // In EUC-JP, 0x8E introduces half-width katakana and 0x8F a three-byte character.
    case 20932: return testChar == 0x8E || testChar == 0x8F || (testChar >= 0xA1 && testChar <= 0xFE);
    case 936:
    case 949:
    case 950: return testChar >= 0x81 && testChar <= 0xFE;
    default:
      // FALSE is also the normal answer for UTF-8 and single-byte pages; the last error is set
      // only when the page is unsupported.
      if (!Supported(cp)) SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}

extern "C" BOOL WINAPI IsDBCSLeadByte(BYTE testChar) { return IsDBCSLeadByteEx(CP_ACP, testChar); }

namespace {
bool IsHighSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(WCHAR c) { return c >= 0xDC00 && c <= 0xDFFF; }
// By Windows convention a pointer whose value fits in 16 bits is not an address but a character
// passed in its place.
bool IsOneCharacter(const void* p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }
}  // namespace

extern "C" LPWSTR WINAPI CharNextW(LPCWSTR current) {
  // Staying on the terminator keeps a stepping loop inside the string. Past this test current[1]
  // is readable, being at worst the terminator.
  if (*current == 0) return const_cast<LPWSTR>(current);
  if (IsHighSurrogate(current[0]) && IsLowSurrogate(current[1])) return const_cast<LPWSTR>(current + 2);
  return const_cast<LPWSTR>(current + 1);
}

extern "C" LPWSTR WINAPI CharPrevW(LPCWSTR start, LPCWSTR current) {
  if (current <= start) return const_cast<LPWSTR>(start);
  // The distance test comes first, so that nothing before start is read; a lone surrogate counts
  // as one character.
  if (current - start >= 2 && IsLowSurrogate(current[-1]) && IsHighSurrogate(current[-2])) return const_cast<LPWSTR>(current - 2);
  return const_cast<LPWSTR>(current - 1);
}

extern "C" LPWSTR WINAPI CharUpperW(LPWSTR text) {
  if (IsOneCharacter(text)) {
    // The result goes back in the same form, as a character in the pointer's low bits, so the
    // caller must not dereference it.
    return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(towupper(static_cast<WCHAR>(reinterpret_cast<uintptr_t>(text)))));
  }
  return _wcsupr(text);
}

extern "C" LPWSTR WINAPI CharLowerW(LPWSTR text) {
  if (IsOneCharacter(text)) {
    return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(towlower(static_cast<WCHAR>(reinterpret_cast<uintptr_t>(text)))));
  }
  return _wcslwr(text);
}

extern "C" DWORD WINAPI CharUpperBuffW(LPWSTR text, DWORD length) {
  if (text == nullptr) return 0;
  // The count alone decides the end: zeros inside the text do not stop it, and no terminator is
  // needed.
  for (DWORD i = 0; i < length; ++i) text[i] = towupper(text[i]);
  return length;
}

extern "C" DWORD WINAPI CharLowerBuffW(LPWSTR text, DWORD length) {
  if (text == nullptr) return 0;
  for (DWORD i = 0; i < length; ++i) text[i] = towlower(text[i]);
  return length;
}
