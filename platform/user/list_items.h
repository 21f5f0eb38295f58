// The strings and item data of a list box or combo box (layer-internal),
// and the item messages both answer alike (LB_* and CB_* of the same name).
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

  // The item messages. `strings` is false for an owner-drawn list that keeps
  // no strings: lParam is then the item's data, and the data stands in for
  // the text. -1 (LB_ERR, CB_ERR) answers a bad index or a missing string.
  int AddFromMessage(LPARAM lParam, bool strings, bool sorted);   // ADDSTRING
  int InsertFromMessage(int index, LPARAM lParam, bool strings);  // INSERTSTRING
  // GETTEXT / GETLBTEXT into `out`, or its length when `out` is null.
  LRESULT CopyText(int index, bool strings, LPWSTR out) const;
  // FINDSTRING / FINDSTRINGEXACT / SELECTSTRING's search.
  int FindFromMessage(int after, LPARAM text, bool strings, bool exact) const;
  LRESULT DataOf(int index) const;               // GETITEMDATA
  bool SetDataOf(int index, LPARAM data);        // SETITEMDATA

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
