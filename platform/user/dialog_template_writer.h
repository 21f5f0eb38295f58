// Builds a DLGTEMPLATEEX in memory, for the dialogs the layer shows itself
// (layer-internal).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/wintypes.h"
#include "user/window.h"

namespace pelko::user {

class DialogTemplateWriter {
 public:
  void Word(uint16_t v) {
    m_bytes.push_back((uint8_t)v);
    m_bytes.push_back((uint8_t)(v >> 8));
  }
  void Dword(uint32_t v) {
    Word((uint16_t)v);
    Word((uint16_t)(v >> 16));
  }
  void Text(const std::u16string& s) {
    for (char16_t c : s) Word(c);
    Word(0);
  }
  void Align() {
    while (m_bytes.size() % 4) m_bytes.push_back(0);
  }
  // The header: no menu, the standard class, the caption and a font in points.
  void Header(DWORD exStyle, DWORD style, uint16_t items, short cx, short cy, const std::u16string& caption,
              uint16_t points, const std::u16string& face) {
    Word(1);
    Word(0xFFFF);
    Dword(0);
    Dword(exStyle);
    Dword(style);
    Word(items);
    Word(0);
    Word(0);
    Word((uint16_t)cx);
    Word((uint16_t)cy);
    Word(0);
    Word(0);
    Text(caption);
    Word(points);
    Word(400);
    Word(0x8000);  // not italic; Shift_JIS
    Text(face);
  }
  // A control of a predefined class, by atom (0x80 button, 0x81 edit, 0x82 static, 0x85 combo box).
  void Item(DWORD style, short x, short y, short cx, short cy, DWORD id, uint16_t atom, const std::u16string& text) {
    ItemStart(style, x, y, cx, cy, id);
    Word(0xFFFF);
    Word(atom);
    Text(text);
    Word(0);
  }
  // A control of a registered class, by name.
  void Item(DWORD style, short x, short y, short cx, short cy, DWORD id, const std::u16string& className,
            const std::u16string& text) {
    ItemStart(style, x, y, cx, cy, id);
    Text(className);
    Text(text);
    Word(0);
  }
  const std::vector<uint8_t>& bytes() const { return m_bytes; }

 private:
  void ItemStart(DWORD style, short x, short y, short cx, short cy, DWORD id) {
    Align();
    Dword(0);
    Dword(0);
    Dword(style | WS_CHILD | WS_VISIBLE);
    Word((uint16_t)x);
    Word((uint16_t)y);
    Word((uint16_t)cx);
    Word((uint16_t)cy);
    Dword(id);
  }

  std::vector<uint8_t> m_bytes;
};

}  // namespace pelko::user
