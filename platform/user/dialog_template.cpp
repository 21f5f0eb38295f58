/*
 * Turns the bytes of a dialog template or an RT_DLGINIT block into plain structures.
 * ParseDialogTemplate moves one TemplateReader through the header, the optional font and then each
 * item, so the reads must keep the stored order exactly. The first read that does not fit ends the
 * parse with false; `out` may then be partly filled and is meaningful only after true.
 * ParseDialogInit walks its simpler records with an offset of its own.
 */
#include "user/dialog_template.h"

#include <cstring>
#include <utility>

namespace pelko::user {
namespace {

// Reads little-endian fields from [data, data + size); every read says
// whether it fit, so a short block is found wherever it ends.
class TemplateReader {
 public:
  // Borrows the block, which must outlive the reader; what is read is copied out.
  TemplateReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  bool Word(uint16_t& value) {
    // Comparing the bytes left, after checking the position, keeps the subtraction from wrapping.
    // With size 5 and position 4, one byte is left and the read is refused.
    if (m_at > m_size || m_size - m_at < 2) return false;
    value = (uint16_t)(m_data[m_at] | m_data[m_at + 1] << 8);
    m_at += 2;
    return true;
  }
  bool Short(int16_t& value) {
    uint16_t word;
    if (!Word(word)) return false;
    value = (int16_t)word;
    return true;
  }
  bool Dword(uint32_t& value) {
    uint16_t low, high;
    if (!Word(low) || !Word(high)) return false;
    // The low word is stored first: words 0x0000 and 0x5000 make 0x50000000.
    value = (uint32_t)low | (uint32_t)high << 16;
    return true;
  }
  bool Byte(uint8_t& value) {
    if (m_at >= m_size) return false;
    value = m_data[m_at++];
    return true;
  }
  bool String(std::u16string& text) {
    text.clear();
    for (;;) {
      uint16_t c;
      // A string without its closing zero runs into the end of the block and fails here.
      if (!Word(c)) return false;
      if (c == 0) return true;
      text.push_back((char16_t)c);
    }
  }
  // 0x0000: nothing; 0xFFFF: a number follows; otherwise a string.
  bool Name(TemplateName& name) {
    name = TemplateName{};
    uint16_t first;
    if (!Word(first)) return false;
    if (first == 0) return true;
    name.present = true;
    if (first == 0xFFFF) {
      name.numeric = true;
      return Word(name.number);
    }
    // The word just read was the string's first character, so the reader steps back for String to
    // take it again.
    m_at -= 2;
    return String(name.text);
  }
  bool Bytes(size_t count, std::vector<uint8_t>& out) {
    if (m_at > m_size || m_size - m_at < count) return false;
    out.assign(m_data + m_at, m_data + m_at + count);
    m_at += count;
    return true;
  }
  // Items start on a DWORD boundary from the template's start.
  bool AlignDword() {
    // Rounds up to a multiple of 4: 18 becomes 20, and 20 stays. The position counts from `data`,
    // which must therefore be the template's first byte.
    const size_t aligned = (m_at + 3) & ~(size_t)3;
    if (aligned > m_size) return false;
    m_at = aligned;
    return true;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

constexpr uint32_t kSetFont = 0x40;  // DS_SETFONT

bool ReadItem(TemplateReader& in, bool extended, DialogItemTemplate& item) {
  if (!in.AlignDword()) return false;
  // The two formats order these fields differently: extended has help id, extended style, style;
  // classic has style, then extended style. The id below is 32 bits wide in the extended form and
  // 16 in the classic one.
  if (extended) {
    if (!in.Dword(item.helpId) || !in.Dword(item.exStyle) || !in.Dword(item.style)) return false;
  } else {
    if (!in.Dword(item.style) || !in.Dword(item.exStyle)) return false;
  }
  if (!in.Short(item.x) || !in.Short(item.y) || !in.Short(item.cx) || !in.Short(item.cy)) return false;
  if (extended) {
    if (!in.Dword(item.id)) return false;
  } else {
    uint16_t id;
    if (!in.Word(id)) return false;
    item.id = id;
  }
  uint16_t extraBytes;
  if (!in.Name(item.windowClass) || !in.Name(item.text) || !in.Word(extraBytes)) return false;
  // The count of a classic template includes its own word.
  if (!extended && extraBytes >= 2) extraBytes = (uint16_t)(extraBytes - 2);
  return in.Bytes(extraBytes, item.creationData);
}

}  // namespace

bool ParseDialogTemplate(const uint8_t* data, size_t size, DialogTemplate& out) {
  out = DialogTemplate{};
  if (data == nullptr) return false;
  TemplateReader in(data, size);
  uint16_t version, signature;
  if (!in.Word(version) || !in.Word(signature)) return false;
  uint16_t count;
  // A classic template has no signature: these two words are then the halves of its style, so
  // 0x00C8 and 0x80C8 become 0x80C800C8.
  if (version == 1 && signature == 0xFFFF) {
    out.extended = true;
    if (!in.Dword(out.helpId) || !in.Dword(out.exStyle) || !in.Dword(out.style)) return false;
  } else {
    out.style = (uint32_t)version | (uint32_t)signature << 16;
    if (!in.Dword(out.exStyle)) return false;
  }
  if (!in.Word(count) || !in.Short(out.x) || !in.Short(out.y) || !in.Short(out.cx) || !in.Short(out.cy)) return false;
  if (!in.Name(out.menu) || !in.Name(out.windowClass) || !in.String(out.title)) return false;
  if (out.style & kSetFont) {
    out.hasFont = true;
    if (!in.Word(out.pointSize)) return false;
    // A classic template stores only size and face name, so weight, italic and charset keep their
    // defaults.
    if (out.extended) {
      uint8_t italic;
      if (!in.Word(out.weight) || !in.Byte(italic) || !in.Byte(out.charset)) return false;
      out.italic = italic != 0;
    }
    if (!in.String(out.faceName)) return false;
  }
  // Items are kept as they are read: a count the block cannot hold costs nothing.
  for (uint16_t i = 0; i < count; ++i) {
    DialogItemTemplate item;
    if (!ReadItem(in, out.extended, item)) return false;
    out.items.push_back(std::move(item));
  }
  return true;
}

bool ParseDialogInit(const uint8_t* data, size_t size, std::vector<DialogInitEntry>& out) {
  out.clear();
  if (data == nullptr) return false;
  size_t at = 0;
  auto word = [&](size_t offset) { return (uint16_t)(data[offset] | data[offset + 1] << 8); };
  for (;;) {
    // `at` never passes `size`, because each advance is checked first, so the subtraction cannot
    // wrap.
    if (size - at < 2) return false;
    const uint16_t controlId = word(at);
    if (controlId == 0) return true;
    if (size - at < 8) return false;
    DialogInitEntry entry;
    entry.controlId = controlId;
    entry.message = word(at + 2);
    const uint32_t length = (uint32_t)word(at + 4) | (uint32_t)word(at + 6) << 16;
    at += 8;
    if (size - at < length) return false;
    const char* text = reinterpret_cast<const char*>(data + at);
    // Stops at the first zero or at the record's length: a length of 6 holding "Hello" and its
    // zero gives 5 characters, and a record without a zero is taken whole.
    entry.text.assign(text, strnlen(text, length));
    at += length;
    out.push_back(std::move(entry));
  }
}

}  // namespace pelko::user
