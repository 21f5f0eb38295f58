// The strings and item data of a list box or combo box (layer-internal).
#pragma once

#include <string>
#include <vector>

#include "base/wintypes.h"

namespace pelko::user {

class ListItems {
 public:
  struct Item {
    std::u16string text;
    ULONG_PTR data = 0;
  };

  // Adds at the end, or in case-insensitive order when `sorted`; the index.
  int Add(const std::u16string& text, ULONG_PTR data, bool sorted);
  // Inserts before `index` (-1: at the end); -1 when the index is past the end.
  int Insert(int index, const std::u16string& text, ULONG_PTR data);
  bool Remove(int index);
  void Clear() { m_items.clear(); }
  // The first item after `after` (wrapping; -1 starts at the top) whose text
  // equals `text` (exact) or begins with it, without regard to case; -1 for none.
  int Find(int after, const std::u16string& text, bool exact) const;

  int Count() const { return (int)m_items.size(); }
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  Item& at(int index) { return m_items[(size_t)index]; }
  const Item& at(int index) const { return m_items[(size_t)index]; }

 private:
  std::vector<Item> m_items;
};

// Case-insensitive comparison as the lists sort (ASCII and full-width Latin folded).
int CompareWithoutCase(const std::u16string& a, const std::u16string& b);

}  // namespace pelko::user
