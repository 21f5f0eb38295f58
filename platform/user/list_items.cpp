/*
 * Keeps a list's rows as text and data pairs in a vector, where a row's position is its index. The
 * message methods turn a raw LPARAM into text or data and hand it to Add, Insert or Find. Sorting
 * and searching share one comparison, so they agree on which texts are equal. Only sorted adds
 * keep the order: Insert puts a row wherever it is told, while a sorted add expects the rows to be
 * in order already.
 */
#include "user/list_items.h"

#include <algorithm>
#include <cstring>

namespace pelko::user {
namespace {

char16_t Fold(char16_t c) {
  if (c >= u'A' && c <= u'Z') return (char16_t)(c - u'A' + u'a');
  if (c >= u'\uFF21' && c <= u'\uFF3A') return (char16_t)(c - u'\uFF21' + u'\uFF41');
  return c;
}

}  // namespace

int CompareWithoutCase(const std::u16string& a, const std::u16string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // When one text begins the other, the shorter sorts first: "ab" before "ABC".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int ListItems::Add(const std::u16string& text, ULONG_PTR data, bool sorted) {
  auto at = m_items.end();
  // upper_bound places a text after those equal to it, so equal items keep the order they were
  // added in.
  if (sorted)
    at = std::upper_bound(m_items.begin(), m_items.end(), text,
                          [](const std::u16string& t, const Item& item) { return CompareWithoutCase(t, item.text) < 0; });
  at = m_items.insert(at, Item{text, data});
  return (int)(at - m_items.begin());
}

int ListItems::Insert(int index, const std::u16string& text, ULONG_PTR data) {
  if (index < 0) index = Count();
  if (index > Count()) return -1;
  m_items.insert(m_items.begin() + index, Item{text, data});
  return index;
}

bool ListItems::Remove(int index) {
  if (!Valid(index)) return false;
  m_items.erase(m_items.begin() + index);
  return true;
}

int ListItems::AddFromMessage(LPARAM lParam, bool strings, bool sorted) {
  if (!strings) return Add(std::u16string(), (ULONG_PTR)lParam, false);
  return Add(lParam ? std::u16string((LPCWSTR)lParam) : std::u16string(), 0, sorted);
}

int ListItems::InsertFromMessage(int index, LPARAM lParam, bool strings) {
  if (!strings) return Insert(index, std::u16string(), (ULONG_PTR)lParam);
  return Insert(index, lParam ? std::u16string((LPCWSTR)lParam) : std::u16string(), 0);
}

LRESULT ListItems::CopyText(int index, bool strings, LPWSTR out) const {
  if (!Valid(index)) return -1;
  if (!strings) {
    // The caller's buffer must have room for a ULONG_PTR here, and for the text plus its
    // terminating zero below.
    if (out) std::memcpy(out, &at(index).data, sizeof(ULONG_PTR));
    return (LRESULT)sizeof(ULONG_PTR);
  }
  const std::u16string& text = at(index).text;
  if (out) {
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = 0;
  }
  return (LRESULT)text.size();
}

int ListItems::FindFromMessage(int after, LPARAM text, bool strings, bool exact) const {
  if (text == 0 || !strings) return -1;
  return Find(after, (LPCWSTR)text, exact);
}

LRESULT ListItems::DataOf(int index) const { return Valid(index) ? (LRESULT)at(index).data : -1; }

bool ListItems::SetDataOf(int index, LPARAM data) {
  if (!Valid(index)) return false;
  at(index).data = (ULONG_PTR)data;
  return true;
}

int ListItems::Find(int after, const std::u16string& text, bool exact) const {
  const int count = Count();
  if (count == 0) return -1;
  if (after < -1 || after >= count) after = -1;
  for (int n = 1; n <= count; ++n) {
    // The starting item is tried last: with 4 items and after = 2 the order is 3, 0, 1, 2.
    const int i = (after + n) % count;
    const std::u16string& item = m_items[(size_t)i].text;
    const std::u16string compared = exact ? item : item.substr(0, text.size());
    if ((exact || item.size() >= text.size()) && CompareWithoutCase(compared, text) == 0) return i;
  }
  return -1;
}

}  // namespace pelko::user
