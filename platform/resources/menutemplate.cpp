// Standard menu templates: a header (version 0, offset), then items: flags,
// an id unless the item is a popup, and a NUL-terminated UTF-16 text; a
// popup's items follow it; MF_END marks the last item of each level.
#include "resources/menutemplate.h"

#include <cstring>

namespace {

bool ReadLevel(const uint8_t* data, size_t size, size_t& pos, std::vector<PelkoMenuTemplateItem>& items, int depth) {
  if (depth > 16) return false;  // a template nests no deeper than this
  for (;;) {
    if (pos + 2 > size) return false;
    WORD flags;
    std::memcpy(&flags, data + pos, 2);
    pos += 2;
    PelkoMenuTemplateItem item;
    item.popup = (flags & MF_POPUP) != 0;
    if (!item.popup) {
      if (pos + 2 > size) return false;
      WORD id;
      std::memcpy(&id, data + pos, 2);
      pos += 2;
      item.id = id;
    }
    for (;;) {
      if (pos + 2 > size) return false;
      char16_t c;
      std::memcpy(&c, data + pos, 2);
      pos += 2;
      if (c == 0) break;
      item.text.push_back(c);
    }
    item.flags = flags & ~(MF_END | MF_POPUP);
    // A separator is an item with no text and no id.
    item.separator = !item.popup && item.id == 0 && item.text.empty();
    if (item.separator) item.flags |= MF_SEPARATOR;
    if (item.popup && !ReadLevel(data, size, pos, item.items, depth + 1)) return false;
    items.push_back(std::move(item));
    if (flags & MF_END) return true;
  }
}

}  // namespace

bool PelkoReadMenuTemplate(const void* data, size_t size, std::vector<PelkoMenuTemplateItem>& items) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (data == nullptr || size < 4) return false;
  WORD version, offset;
  std::memcpy(&version, bytes, 2);
  std::memcpy(&offset, bytes + 2, 2);
  if (version != 0) return false;  // extended templates are not used
  size_t pos = 4 + offset;
  items.clear();
  return ReadLevel(bytes, size, pos, items, 0);
}
