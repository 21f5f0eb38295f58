/*
 * Carries out the Win32 registry calls on the hives. A call that works on a key copies the
 * handle's entry, checks its arguments and any rights it needs, then runs a lambda through the
 * hive's Read or Write, which first brings the tree up to date with the file. The lambda finds the
 * key by path each time, so a key deleted since it was opened is noticed. It sets changed only
 * when it altered the tree, since that flag makes Write replace the file. A lambda must not call
 * Read, Write or Flush on the same hive, whose mutex is already held.
 */
#include "registry/registry.h"

#include <algorithm>
#include <string_view>

#include "registry/reghandles.h"

namespace {

constexpr size_t kMaxKeyNameChars = 255;
constexpr size_t kMaxValueNameChars = 16383;

// Generic rights and MAXIMUM_ALLOWED become the key rights they stand for.
REGSAM KeyRights(REGSAM access) {
  // The low 24 bits pass through as they are; the bits above are dropped once translated, because
  // later checks test single key rights such as KEY_SET_VALUE. An access of 0x80000000 starts as 0
  // here and ends as KEY_READ.
  REGSAM rights = access & 0x00FFFFFF;
  if (access & 0x80000000) rights |= KEY_READ;        // GENERIC_READ
  if (access & 0x40000000) rights |= KEY_WRITE;       // GENERIC_WRITE
  if (access & 0x20000000) rights |= KEY_EXECUTE;     // GENERIC_EXECUTE
  if (access & 0x12000000) rights |= KEY_ALL_ACCESS;  // GENERIC_ALL, MAXIMUM_ALLOWED
  return rights;
}

// "a\b\c" into its names; a trailing backslash is allowed, empty names are not.
LONG SplitSubKey(LPCWSTR subKey, std::vector<std::u16string>& names) {
  names.clear();
  if (subKey == nullptr) return ERROR_SUCCESS;
  std::u16string_view rest(subKey);
  // Only one trailing backslash is taken off. "Software\Pelko\" gives Software and Pelko, while a
  // leading backslash or two in a row leave an empty name and ERROR_BAD_PATHNAME. A null, empty or
  // lone-backslash path gives no names, which callers take as the key itself.
  if (!rest.empty() && rest.back() == u'\\') rest.remove_suffix(1);
  if (rest.empty()) return ERROR_SUCCESS;
  while (true) {
    size_t end = rest.find(u'\\');
    std::u16string_view name = rest.substr(0, end);
    if (name.empty()) return ERROR_BAD_PATHNAME;
    if (name.size() > kMaxKeyNameChars) return ERROR_INVALID_PARAMETER;
    names.emplace_back(name);
    if (end == std::u16string_view::npos) return ERROR_SUCCESS;
    rest.remove_prefix(end + 1);
  }
}

// An empty path resolves to root itself, and the first missing name ends the walk with null. The
// pointer is good only inside the Read or Write callback that supplied root, since a later reload
// replaces the whole tree.
const RegKeyNode* Resolve(const RegKeyNode& root, const std::vector<std::u16string>& path) {
  const RegKeyNode* node = &root;
  for (const auto& name : path) {
    node = node->FindSubkey(name);
    if (node == nullptr) return nullptr;
  }
  return node;
}

RegKeyNode* Resolve(RegKeyNode& root, const std::vector<std::u16string>& path) {
  return const_cast<RegKeyNode*>(Resolve(static_cast<const RegKeyNode&>(root), path));
}

// A predefined key whose keys do not exist yet (HKEY_CLASSES_ROOT in an
// empty hive) is empty rather than deleted.
LONG MissingKeyError(const RegOpenKey& key) { return key.predefined ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED; }

// Copies data to a caller's buffer with the registry's size rules.
LONG CopyOut(const std::vector<BYTE>& data, LPBYTE out, LPDWORD outSize) {
  if (outSize == nullptr) return out == nullptr ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
  DWORD needed = static_cast<DWORD>(data.size());
  DWORD capacity = *outSize;
  *outSize = needed;
  if (out == nullptr) return ERROR_SUCCESS;
  // The needed size is already stored here, so the caller can retry with it: 10 bytes of data
  // against a capacity of 4 stores 10, copies nothing and returns ERROR_MORE_DATA. A null buffer
  // with a size pointer is a plain size query and succeeds.
  if (capacity < needed) return ERROR_MORE_DATA;
  if (needed) std::memcpy(out, data.data(), needed);
  return ERROR_SUCCESS;
}

// Copies a name to a caller's buffer counted in characters with its terminator.
LONG CopyName(const std::u16string& name, LPWSTR out, LPDWORD outChars) {
  if (out == nullptr || outChars == nullptr) return ERROR_INVALID_PARAMETER;
  // Room for the terminator is required, but the count handed back leaves it out: "MaxCH" needs
  // *outChars to be at least 6 and sets it to 5. When the buffer is too small, neither it nor the
  // count is touched, so the caller does not learn the needed length here.
  if (*outChars < name.size() + 1) return ERROR_MORE_DATA;
  std::memcpy(out, name.data(), name.size() * 2);
  out[name.size()] = 0;
  *outChars = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

void SetFileTime(PFILETIME out, ULONGLONG time) {
  if (out == nullptr) return;
  out->dwLowDateTime = static_cast<DWORD>(time);
  out->dwHighDateTime = static_cast<DWORD>(time >> 32);
}

// Serves both create and open. The handle is added only after the hive callback, and any save it
// caused, has succeeded, so a failed call leaves nothing to close.
LONG OpenOrCreate(HKEY key, LPCWSTR subKey, REGSAM access, HKEY* result, LPDWORD disposition, bool create) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  RegOpenKey parent;
  if (!RegLookupHandle(key, parent)) return ERROR_INVALID_HANDLE;
  std::vector<std::u16string> names;
  LONG error = SplitSubKey(subKey, names);
  if (error != ERROR_SUCCESS) return error;
  RegOpenKey opened{parent.hive, parent.path, KeyRights(access), false};
  opened.path.insert(opened.path.end(), names.begin(), names.end());
  // Write rights on a read-only hive are refused at opening, so the caller learns of it before its
  // first change.
  if ((opened.access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != 0 && parent.hive->ReadOnly()) return ERROR_ACCESS_DENIED;

  bool created = false;
  if (create) {
    error = parent.hive->Write([&](RegKeyNode& root, bool& changed) -> LONG {
      // Without this test the loop below, which starts at the hive's root, would bring a deleted
      // parent back. Predefined parents are exempt, so that the first key made under
      // HKEY_CLASSES_ROOT also makes Software\Classes.
      if (Resolve(root, parent.path) == nullptr && !parent.predefined) return ERROR_KEY_DELETED;
      if (Resolve(root, opened.path) != nullptr) return ERROR_SUCCESS;
      // Tested after the lookup, because creating a key that already exists just opens it and
      // needs no KEY_CREATE_SUB_KEY on the parent.
      if (!(parent.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
      RegKeyNode* node = &root;
      for (const auto& name : opened.path) node = node->AddSubkey(name, nullptr);
      created = changed = true;
      return ERROR_SUCCESS;
    });
  } else {
    error = parent.hive->Read([&](const RegKeyNode& root) -> LONG {
      if (Resolve(root, parent.path) == nullptr) return MissingKeyError(parent);
      return Resolve(root, opened.path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
  }
  if (error != ERROR_SUCCESS) return error;
  *result = RegAddHandle(std::move(opened));
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

}  // namespace

extern "C" {

LSTATUS WINAPI RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                               REGSAM access, LPSECURITY_ATTRIBUTES security, HKEY* result, LPDWORD disposition) {
  if (subKey == nullptr) return ERROR_INVALID_PARAMETER;
  // Volatile keys would need a store that outlives no reboot; nothing here asks for one.
  if (options & REG_OPTION_VOLATILE) return ERROR_NOT_SUPPORTED;
  return OpenOrCreate(key, subKey, access, result, disposition, true);
}

LSTATUS WINAPI RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, HKEY* result) {
  return OpenOrCreate(key, subKey, access, result, nullptr, false);
}

LSTATUS WINAPI RegCloseKey(HKEY key) {
  // Predefined keys have no entry in the handle table, so closing one changes nothing and it can
  // go on being used.
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT) return ERROR_SUCCESS;
  return RegRemoveHandle(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS WINAPI RegFlushKey(HKEY key) {
  RegOpenKey open;
  // The whole hive is synced, not just this key, as its keys share one file.
  return RegLookupHandle(key, open) ? open.hive->Flush() : ERROR_INVALID_HANDLE;
}

LSTATUS WINAPI RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                LPDWORD dataSize) {
  RegOpenKey open;
  if (!RegLookupHandle(key, open)) return ERROR_INVALID_HANDLE;
  if (!(open.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  if (data != nullptr && dataSize == nullptr) return ERROR_INVALID_PARAMETER;
  // A null name and an empty one both mean the key's default value, which is looked up by the
  // empty name.
  std::u16string_view name = valueName ? std::u16string_view(valueName) : std::u16string_view();
  return open.hive->Read([&](const RegKeyNode& root) -> LONG {
    const RegKeyNode* node = Resolve(root, open.path);
    if (node == nullptr) return MissingKeyError(open);
    const RegValue* value = node->FindValue(name);
    if (value == nullptr) return ERROR_FILE_NOT_FOUND;
    if (type) *type = value->type;
    return CopyOut(value->data, data, dataSize);
  });
}

LSTATUS WINAPI RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                              DWORD dataSize) {
  return RegSetKeyValueW(key, nullptr, valueName, type, data, dataSize);
}

LSTATUS WINAPI RegSetKeyValueW(HKEY key, LPCWSTR subKey, LPCWSTR valueName, DWORD type, LPCVOID data,
                               DWORD dataSize) {
  RegOpenKey open;
  if (!RegLookupHandle(key, open)) return ERROR_INVALID_HANDLE;
  std::vector<std::u16string> names;
  LONG error = SplitSubKey(subKey, names);
  if (error != ERROR_SUCCESS) return error;
  // A subkey is opened (or made) with rights of its own; the key's own values need the key's.
  if (names.empty() && !(open.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  if (data == nullptr && dataSize != 0) return ERROR_NOACCESS;
  std::u16string_view name = valueName ? std::u16string_view(valueName) : std::u16string_view();
  if (name.size() > kMaxValueNameChars) return ERROR_INVALID_PARAMETER;
  // A subkey is treated like one opened for writing, so a read-only hive refuses even a value that
  // would not change. The key's own values get no such early test: setting the same data there
  // still succeeds, as Write looks at ReadOnly only after a change.
  if (!names.empty() && open.hive->ReadOnly()) return ERROR_ACCESS_DENIED;
  std::vector<std::u16string> path = open.path;
  path.insert(path.end(), names.begin(), names.end());
  const BYTE* bytesIn = static_cast<const BYTE*>(data);
  std::vector<BYTE> bytes(bytesIn, bytesIn + dataSize);
  return open.hive->Write([&](RegKeyNode& root, bool& changed) -> LONG {
    // A missing key is an error unless it is predefined and a subkey was named. In an empty hive,
    // HKEY_CLASSES_ROOT with "x" can build Software\Classes\x, while a value set on
    // HKEY_CLASSES_ROOT itself returns ERROR_FILE_NOT_FOUND.
    if (Resolve(root, open.path) == nullptr && !(open.predefined && !names.empty())) return MissingKeyError(open);
    RegKeyNode* node = Resolve(root, path);
    if (node == nullptr) {
      if (!(open.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
      node = &root;
      // The walk starts at the root and also passes names that exist, so it relies on AddSubkey
      // handing those back.
      for (const auto& part : path) node = node->AddSubkey(part, nullptr);
      changed = true;
    }
    // The same type and data change nothing, and nothing is saved.
    const RegValue* old = node->FindValue(name);
    if (old != nullptr && old->type == type && old->data == bytes) return ERROR_SUCCESS;
    // The bytes can be moved out because Write runs the callback at most once.
    node->SetValue(name, type, std::move(bytes));
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS WINAPI RegDeleteValueW(HKEY key, LPCWSTR valueName) {
  RegOpenKey open;
  if (!RegLookupHandle(key, open)) return ERROR_INVALID_HANDLE;
  if (!(open.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  std::u16string_view name = valueName ? std::u16string_view(valueName) : std::u16string_view();
  return open.hive->Write([&](RegKeyNode& root, bool& changed) -> LONG {
    RegKeyNode* node = Resolve(root, open.path);
    if (node == nullptr) return MissingKeyError(open);
    if (!node->RemoveValue(name)) return ERROR_FILE_NOT_FOUND;
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS WINAPI RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
  if (subKey == nullptr) return ERROR_INVALID_PARAMETER;
  RegOpenKey open;
  if (!RegLookupHandle(key, open)) return ERROR_INVALID_HANDLE;
  std::vector<std::u16string> names;
  LONG error = SplitSubKey(subKey, names);
  if (error != ERROR_SUCCESS) return error;
  std::vector<std::u16string> path = open.path;
  path.insert(path.end(), names.begin(), names.end());
  // An empty subKey stands for the key itself, so a handle to Software\Pelko with "" deletes
  // Software\Pelko. Past this test path has at least one name, which path.end() - 1 below depends
  // on.
  if (path.empty()) return ERROR_ACCESS_DENIED;  // a hive's root stays
  return open.hive->Write([&](RegKeyNode& root, bool& changed) -> LONG {
    // Looked up on its own, so that an open key deleted meanwhile is told apart from a subkey that
    // is not there.
    if (Resolve(root, open.path) == nullptr) return MissingKeyError(open);
    std::vector<std::u16string> parentPath(path.begin(), path.end() - 1);
    RegKeyNode* parent = Resolve(root, parentPath);
    RegKeyNode* victim = parent ? parent->FindSubkey(path.back()) : nullptr;
    if (victim == nullptr) return ERROR_FILE_NOT_FOUND;
    if (victim->SubkeyCount() != 0) return ERROR_ACCESS_DENIED;
    parent->RemoveSubkey(path.back());
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS WINAPI RegDeleteTreeW(HKEY key, LPCWSTR subKey) {
  RegOpenKey open;
  if (!RegLookupHandle(key, open)) return ERROR_INVALID_HANDLE;
  std::vector<std::u16string> names;
  LONG error = SplitSubKey(subKey, names);
  if (error != ERROR_SUCCESS) return error;
  if (names.empty() && !(open.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  std::vector<std::u16string> path = open.path;
  path.insert(path.end(), names.begin(), names.end());
  return open.hive->Write([&](RegKeyNode& root, bool& changed) -> LONG {
    RegKeyNode* node = Resolve(root, open.path);
    if (node == nullptr) return MissingKeyError(open);
    if (names.empty()) {
      // The key's contents; the key itself stays.
      std::vector<std::u16string> values, subkeys;
      // Names are copied first, because removing entries alters the lists being walked. If both
      // copies are empty, changed stays false and the file is not rewritten.
      for (const RegValue& value : node->Values()) values.push_back(value.name);
      for (const RegKeyNode* sub : node->Subkeys()) subkeys.push_back(sub->Name());
      for (const auto& value : values) node->RemoveValue(value);
      for (const auto& sub : subkeys) node->RemoveSubkey(sub);
      changed = !values.empty() || !subkeys.empty();
      return ERROR_SUCCESS;
    }
    // Here names is not empty, so path has a last name to split off. The named subkey itself goes
    // too, unlike in the branch above.
    RegKeyNode* parent = Resolve(root, std::vector<std::u16string>(path.begin(), path.end() - 1));
    if (parent == nullptr || !parent->RemoveSubkey(path.back())) return ERROR_FILE_NOT_FOUND;
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS WINAPI RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD reserved,
                             LPWSTR keyClass, LPDWORD classChars, PFILETIME lastWriteTime) {
  RegOpenKey open;
  if (!RegLookupHandle(key, open)) return ERROR_INVALID_HANDLE;
  if (!(open.access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
  LONG error = open.hive->Read([&](const RegKeyNode& root) -> LONG {
    const RegKeyNode* node = Resolve(root, open.path);
    if (node == nullptr) return MissingKeyError(open);
    auto subkeys = node->Subkeys();
    // Each call reads the hive afresh, so index counts in the list as it is now. Deleting keys
    // between calls can shift the others and make a rising index skip some.
    if (index >= subkeys.size()) return ERROR_NO_MORE_ITEMS;
    return CopyName(subkeys[index]->Name(), name, nameChars);
  });
  if (error != ERROR_SUCCESS) return error;
  if (keyClass != nullptr && classChars != nullptr && *classChars > 0) keyClass[0] = 0;
  if (classChars != nullptr) *classChars = 0;
  // The time is that of the hive file, so a change to one key moves it for all of them.
  SetFileTime(lastWriteTime, open.hive->LastWriteTime());
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameChars, LPDWORD reserved,
                             LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  RegOpenKey open;
  if (!RegLookupHandle(key, open)) return ERROR_INVALID_HANDLE;
  if (!(open.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  if (data != nullptr && dataSize == nullptr) return ERROR_INVALID_PARAMETER;
  return open.hive->Read([&](const RegKeyNode& root) -> LONG {
    const RegKeyNode* node = Resolve(root, open.path);
    if (node == nullptr) return MissingKeyError(open);
    const auto& values = node->Values();
    if (index >= values.size()) return ERROR_NO_MORE_ITEMS;
    const RegValue& value = values[index];
    // The name is copied before the data is measured. With a name buffer of 16 and data too large,
    // "MaxCH" has already set *valueNameChars to 5 when ERROR_MORE_DATA comes back. The caller
    // must put 16 back before retrying, as 5 is below the 6 needed.
    LONG error = CopyName(value.name, valueName, valueNameChars);
    if (error != ERROR_SUCCESS) return error;
    if (type) *type = value.type;
    return CopyOut(value.data, data, dataSize);
  });
}

LSTATUS WINAPI RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classChars, LPDWORD reserved, LPDWORD subKeys,
                                LPDWORD maxSubKeyChars, LPDWORD maxClassChars, LPDWORD values,
                                LPDWORD maxValueNameChars, LPDWORD maxValueBytes, LPDWORD securityDescriptorBytes,
                                PFILETIME lastWriteTime) {
  RegOpenKey open;
  if (!RegLookupHandle(key, open)) return ERROR_INVALID_HANDLE;
  if (!(open.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  LONG error = open.hive->Read([&](const RegKeyNode& root) -> LONG {
    const RegKeyNode* node = Resolve(root, open.path);
    if (node == nullptr) return MissingKeyError(open);
    DWORD longestKey = 0, longestName = 0, largestData = 0;
    // Lengths leave out the terminator: a longest subkey name of "Pelko" gives 5, and
    // RegEnumKeyExW then needs a buffer of 6. A key without subkeys or values reports zeros.
    for (const RegKeyNode* sub : node->Subkeys()) longestKey = std::max<DWORD>(longestKey, sub->Name().size());
    for (const RegValue& value : node->Values()) {
      longestName = std::max<DWORD>(longestName, value.name.size());
      largestData = std::max<DWORD>(largestData, value.data.size());
    }
    if (subKeys) *subKeys = static_cast<DWORD>(node->SubkeyCount());
    if (maxSubKeyChars) *maxSubKeyChars = longestKey;
    if (values) *values = static_cast<DWORD>(node->Values().size());
    if (maxValueNameChars) *maxValueNameChars = longestName;
    if (maxValueBytes) *maxValueBytes = largestData;
    return ERROR_SUCCESS;
  });
  if (error != ERROR_SUCCESS) return error;
  if (keyClass != nullptr && classChars != nullptr && *classChars > 0) keyClass[0] = 0;
  if (classChars) *classChars = 0;
  if (maxClassChars) *maxClassChars = 0;
  if (securityDescriptorBytes) *securityDescriptorBytes = 0;
  SetFileTime(lastWriteTime, open.hive->LastWriteTime());
  return ERROR_SUCCESS;
}

}  // extern "C"
