/*
 * A reference-counted UTF-16 string whose copies and substrings share one buffer, each object
 * viewing it through its own start and length. replace does all the editing: it works in place
 * only when the buffer has a single owner and otherwise builds a new one, so other holders never
 * see a change. Empty strings share one permanent buffer that is neither counted nor freed. A
 * failed buffer allocation leaves the string empty instead of throwing.
 */
#include "DwString.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
constexpr size_t kEmptyCapacity = 4;
constexpr size_t kMinimumCapacity = 32;
}  // namespace

DwString::Rep* DwString::emptyRep() {
  // Never freed: every empty string of the process points here.
  static Rep* empty = [] {
    static WCHAR chars[kEmptyCapacity] = {};
    Rep* r = new Rep{kEmptyCapacity, chars, {1}};
    return r;
  }();
  return empty;
}

// The extra unit is for the terminating zero: 31 characters fit in 32 units, 32 characters already
// take 64. The returned buffer has one reference, owned by the caller.
DwString::Rep* DwString::newRep(size_t needed) {
  size_t capacity = kMinimumCapacity;
  while (capacity < needed + 1) capacity *= 2;
  WCHAR* chars = new (std::nothrow) WCHAR[capacity];
  if (!chars) return nullptr;
  Rep* r = new (std::nothrow) Rep{capacity, chars, {1}};
  if (!r) delete[] chars;
  return r;
}

void DwString::release(Rep* rep) {
  if (rep == emptyRep()) return;
  if (rep->refs.fetch_sub(1) == 1) {
    delete[] rep->chars;
    delete rep;
  }
}

void DwString::assignRep(Rep* rep, size_t start, size_t length) {
  // The new reference is taken before the old one is dropped; when both are the same buffer, the
  // reverse order could free it in between. Constructors arrive with a null m_rep, hence the test
  // on old.
  if (rep != emptyRep()) rep->refs.fetch_add(1);
  Rep* old = m_rep;
  m_rep = rep;
  m_start = start;
  m_length = length;
  if (old) release(old);
}

DwString::DwString() : m_rep(emptyRep()), m_start(0), m_length(0) {}

DwString::DwString(const WCHAR* text) : DwString() {
  size_t n = 0;
  if (text)
    while (text[n]) ++n;
  replace(0, 0, text, n);
}

DwString::DwString(const WCHAR* text, size_t length) : DwString() { replace(0, 0, text, text ? length : 0); }

// A substring copies no characters. It keeps the whole source buffer alive, and the unit after its
// last character need not be zero.
DwString::DwString(const DwString& source, size_t position, size_t count) : m_rep(nullptr), m_start(0), m_length(0) {
  const size_t pos = std::min(position, source.m_length);
  const size_t n = std::min(count, source.m_length - pos);
  if (n == 0)
    assignRep(emptyRep(), 0, 0);
  else
    assignRep(source.m_rep, source.m_start + pos, n);
}

DwString::DwString(const DwString& other) : m_rep(nullptr), m_start(0), m_length(0) {
  assignRep(other.m_rep, other.m_start, other.m_length);
}

DwString& DwString::operator=(const DwString& other) {
  if (this != &other) assignRep(other.m_rep, other.m_start, other.m_length);
  return *this;
}

DwString::~DwString() { release(m_rep); }

const WCHAR* DwString::data() const { return m_rep->chars + m_start; }
bool DwString::isSharedEmpty() const { return m_rep == emptyRep(); }
size_t DwString::capacity() const { return m_rep->capacity; }

void DwString::makeUnique() {
  if (m_rep == emptyRep() || m_rep->refs.load() < 2) return;
  Rep* r = newRep(m_length);
  if (!r) {
    assignRep(emptyRep(), 0, 0);
    return;
  }
  std::memcpy(r->chars, data(), m_length * sizeof(WCHAR));
  r->chars[m_length] = 0;
  Rep* old = m_rep;
  m_rep = r;
  m_start = 0;
  release(old);
}

DwString& DwString::replace(size_t position, size_t count, const WCHAR* text, size_t textLength) {
  // Out-of-range positions and counts are clamped, and null text means plain removal. Replacing 3
  // characters at 2 of "abcdef" by "X" gives length 6 - 3 + 1 = 4, "abXf".
  if (!text) textLength = 0;
  const size_t pos = std::min(position, m_length);
  const size_t n = std::min(count, m_length - pos);
  const size_t newLength = m_length - n + textLength;
  if (newLength == 0) {
    assignRep(emptyRep(), 0, 0);
    return *this;
  }
  // Text that lies in this very buffer is copied before the buffer moves.
  std::u16string own;
  if (text && text >= m_rep->chars && text < m_rep->chars + m_rep->capacity) {
    own.assign(text, textLength);
    text = own.data();
  }
  const bool alone = m_rep != emptyRep() && m_rep->refs.load() == 1;
  // Room is counted from m_start, as space before a substring's start is not reclaimed here.
  if (alone && m_start + newLength + 1 <= m_rep->capacity) {
    WCHAR* base = m_rep->chars + m_start;
    std::memmove(base + pos + textLength, base + pos + n, (m_length - pos - n) * sizeof(WCHAR));
    if (textLength) std::memcpy(base + pos, text, textLength * sizeof(WCHAR));
    base[newLength] = 0;
    m_length = newLength;
    return *this;
  }
  Rep* r = newRep(newLength);
  if (!r) {
    assignRep(emptyRep(), 0, 0);
    return *this;
  }
  // The old buffer is released only after its head and tail have been copied from it.
  const WCHAR* old = data();
  std::memcpy(r->chars, old, pos * sizeof(WCHAR));
  if (textLength) std::memcpy(r->chars + pos, text, textLength * sizeof(WCHAR));
  std::memcpy(r->chars + pos + textLength, old + pos + n, (m_length - pos - n) * sizeof(WCHAR));
  r->chars[newLength] = 0;
  Rep* previous = m_rep;
  m_rep = r;
  m_start = 0;
  m_length = newLength;
  release(previous);
  return *this;
}
