/*
 * Collects payload bytes until one section is whole, then walks its descriptors for a name and a
 * key id. Feed drives both steps: AssembleSection appends to buffer_ and tells where the section
 * begins, and ParseNit replaces name_ and keyId_. Setting fill_ back to zero makes the parser wait
 * for the next unit start. The name is kept as raw bytes, not decoded.
 */
#include "NitParser.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr BYTE kNitActualNetwork = 0x40;
constexpr BYTE kNetworkNameDescriptor = 0x40;
constexpr BYTE kTsInformationDescriptor = 0xCD;
constexpr size_t kCrcSize = 4;

// Takes the low four bits of the first byte and all of the second: F0 1B gives 27.
size_t Length12(const BYTE* p) { return size_t((p[0] & 0x0F) << 8 | p[1]); }
}  // namespace

long NitParser::AssembleSection(bool unitStart, const BYTE* payload, size_t length) {
  if (unitStart) {
    buffer_.resize(kSectionBufferSize);
    fill_ = 0;
  } else if (fill_ == 0) {
    return -1;  // wait for the start of a section
  }
  if (fill_ + length > kSectionBufferSize) return -1;
  std::memcpy(buffer_.data() + fill_, payload, length);
  fill_ += length;
  if (fill_ < 3) return -1;
  // The first byte buffered is the pointer to the section. With pointer 0 the section begins at
  // offset 1 and its length field at offset 2; a length of 20 then needs 24 bytes in the buffer.
  size_t pointer = buffer_[0];
  if (pointer + 4 > fill_) return -1;
  size_t sectionLength = Length12(&buffer_[pointer + 2]);
  if (fill_ < pointer + 4 + sectionLength) return -1;
  return long(pointer + 1);
}

bool NitParser::Feed(bool unitStart, const BYTE* payload, size_t length) {
  long at = AssembleSection(unitStart, payload, length);
  if (at < 0) return false;
  const BYTE* section = buffer_.data() + at;
  if (section[0] != kNitActualNetwork) return false;
  ParseNit(section, 3 + Length12(section + 1));
  fill_ = 0;
  return true;
}

void NitParser::ParseNit(const BYTE* s, size_t sectionSize) {
  name_.clear();
  keyId_ = 0;
  // Descriptors end where the CRC starts.
  if (sectionSize < 10 + kCrcSize) return;
  const size_t end = sectionSize - kCrcSize;
  size_t at = 10;
  size_t networkEnd = std::min(end, at + Length12(s + 8));
  while (at + 2 <= networkEnd) {
    BYTE tag = s[at];
    size_t len = s[at + 1];
    if (at + 2 + len > networkEnd) break;
    // Provisional: a TS information descriptor found further on replaces this name.
    if (tag == kNetworkNameDescriptor) name_.assign(s + at + 2, s + at + 2 + len);
    at += 2 + len;
  }
  at = networkEnd;
  if (at + 2 > end) return;
  size_t loopEnd = std::min(end, at + 2 + Length12(s + at));
  at += 2;
  // An entry has six fixed bytes, the last two giving the length of its descriptors.
  while (loopEnd > at + 4 && at + 6 <= loopEnd) {
    size_t entryEnd = std::min(loopEnd, at + 6 + Length12(s + at + 4));
    at += 6;
    while (at + 2 <= entryEnd) {
      BYTE tag = s[at];
      size_t len = s[at + 1];
      if (at + 2 + len > entryEnd) break;
      if (tag == kTsInformationDescriptor && len >= 2) {
        const BYTE* body = s + at + 2;
        // The upper six bits are the name length: 0x2A gives 10, cut to what the descriptor holds
        // after its two fixed bytes.
        size_t nameLength = std::min<size_t>(body[1] >> 2, len - 2);
        keyId_ = body[0];
        name_.assign(body + 2, body + 2 + nameLength);
        return;
      }
      at += 2 + len;
    }
    at = entryEnd;
  }
}
