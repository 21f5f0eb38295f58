// The keys and values of one hive in memory.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/wintypes.h"

// The form names are compared in: upper case for ASCII, Latin-1 and the
// full-width Latin letters, as Windows compares key and value names.
std::u16string RegFoldName(std::u16string_view name);

struct RegValue {
  std::u16string name;  // empty for the default value
  DWORD type = 0;
  std::vector<BYTE> data;
};

class RegKeyNode {
 public:
  explicit RegKeyNode(std::u16string name) : name_(std::move(name)) {}

  const std::u16string& Name() const { return name_; }

  RegKeyNode* FindSubkey(std::u16string_view name) const;
  // The existing subkey of that name, or a new one.
  RegKeyNode* AddSubkey(std::u16string_view name, bool* created);
  bool RemoveSubkey(std::u16string_view name);
  // Subkeys in enumeration order: by folded name.
  std::vector<const RegKeyNode*> Subkeys() const;
  size_t SubkeyCount() const { return subkeys_.size(); }

  const RegValue* FindValue(std::u16string_view name) const;
  // Replaces the data of a value (keeping its name's case) or appends a new one.
  void SetValue(std::u16string_view name, DWORD type, std::vector<BYTE> data);
  bool RemoveValue(std::u16string_view name);
  // Values in the order they were first set.
  const std::vector<RegValue>& Values() const { return values_; }

 private:
  std::u16string name_;
  std::map<std::u16string, std::unique_ptr<RegKeyNode>> subkeys_;  // by folded name
  std::vector<RegValue> values_;
};
