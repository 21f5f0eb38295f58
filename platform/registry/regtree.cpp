/*
 * Stores a hive as a tree of nodes, each owning its subkeys and values. Subkeys sit in a map under
 * their folded name while the node keeps the name as given, so lookups ignore case and the
 * spelling survives. Values stay in a plain list searched in order, with the same folding applied
 * to each character.
 */
#include "registry/regtree.h"

#include <algorithm>

namespace {

char16_t FoldChar(char16_t c) {
  if (c >= u'a' && c <= u'z') return c - 0x20;
  // 0xF7 is the division sign, not a letter, and 0xFF is left out because its capital lies outside
  // Latin-1. For example 0xE9 becomes 0xC9.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // Latin-1 letters
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;          // full-width a..z
  return c;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return FoldChar(x) == FoldChar(y); });
}

}  // namespace

std::u16string RegFoldName(std::u16string_view name) {
  std::u16string folded(name);
  for (auto& c : folded) c = FoldChar(c);
  return folded;
}

RegKeyNode* RegKeyNode::FindSubkey(std::u16string_view name) const {
  auto it = subkeys_.find(RegFoldName(name));
  return it == subkeys_.end() ? nullptr : it->second.get();
}

RegKeyNode* RegKeyNode::AddSubkey(std::u16string_view name, bool* created) {
  // Indexing inserts an empty slot for an unknown name, so a null slot means the key is new.
  auto& slot = subkeys_[RegFoldName(name)];
  if (created) *created = !slot;
  if (!slot) slot = std::make_unique<RegKeyNode>(std::u16string(name));
  return slot.get();
}

// Erasing the entry destroys the node and everything below it, so pointers into that subtree
// become invalid.
bool RegKeyNode::RemoveSubkey(std::u16string_view name) { return subkeys_.erase(RegFoldName(name)) != 0; }

std::vector<const RegKeyNode*> RegKeyNode::Subkeys() const {
  std::vector<const RegKeyNode*> list;
  list.reserve(subkeys_.size());
  for (const auto& entry : subkeys_) list.push_back(entry.second.get());
  return list;
}

// The result points into the value list; appending or removing a value can invalidate it.
const RegValue* RegKeyNode::FindValue(std::u16string_view name) const {
  for (const auto& value : values_) {
    if (SameName(value.name, name)) return &value;
  }
  return nullptr;
}

void RegKeyNode::SetValue(std::u16string_view name, DWORD type, std::vector<BYTE> data) {
  for (auto& value : values_) {
    if (SameName(value.name, name)) {
      value.type = type;
      value.data = std::move(data);
      return;
    }
  }
  values_.push_back(RegValue{std::u16string(name), type, std::move(data)});
}

bool RegKeyNode::RemoveValue(std::u16string_view name) {
  auto it = std::find_if(values_.begin(), values_.end(), [&](const RegValue& v) { return SameName(v.name, name); });
  if (it == values_.end()) return false;
  values_.erase(it);
  return true;
}
