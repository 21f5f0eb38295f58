// Other makers' subtitle filters would draw captions of their own into the
// picture: their settings are switched off while a graph is built, and put
// back exactly as they were right after.
#include "MenuWndSettings.h"

#include <type_traits>

namespace {

struct OtherFilter {
  HKEY root;
  const WCHAR* key;
  const WCHAR* value;
  DWORD offValue;
};

const OtherFilter kOtherFilters[] = {
    {HKEY_CURRENT_USER, u"Software\\SubtitleFilterA\\General", u"LoadLevel", 2},
    {HKEY_CURRENT_USER, u"Software\\SubtitleFilterB\\General", u"LoadLevel", 2},
    {HKEY_CURRENT_USER, u"Software\\GNU\\DecoderFilterC\\default", u"isSubtitles", 0},
    {HKEY_LOCAL_MACHINE, u"Software\\DecoderFilterD\\Settings", u"LoadMode", 1},
};
static_assert(std::extent_v<decltype(kOtherFilters)> == std::extent_v<decltype(CMenuWndSettings::m_otherFilters)>);

bool KeyExists(HKEY root, const CString& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The shortest part of the path that does not exist yet; empty when the whole key exists.
CString FirstMissingKey(HKEY root, const CString& path) {
  for (int end = path.Find(u'\\'); ; end = path.Find(u'\\', end + 1)) {
    const CString prefix = end < 0 ? path : path.Left(end);
    if (!KeyExists(root, prefix)) return prefix;
    if (end < 0) return CString();
  }
}

// Deletes the key and its parents up to and including the first one the switch-off created.
void DeleteCreatedKeys(HKEY root, CString path, const CString& createdFrom) {
  while (path.GetLength() >= createdFrom.GetLength()) {
    if (RegDeleteKeyW(root, path) != ERROR_SUCCESS) return;
    const int slash = path.ReverseFind(u'\\');
    if (slash < 0) return;
    path = path.Left(slash);
  }
}

}  // namespace

void CMenuWndSettings::SetOtherSubtitleFilters(int restore) {
  if (AfxGetApp()->GetProfileInt(u"Settings\\caption", u"external_filter", 1) == 0) return;
  const size_t last = std::size(kOtherFilters) - 1;
  for (size_t i = 0; i <= last; ++i) {
    const OtherFilter& filter = kOtherFilters[i];
    FilterValueState& state = m_otherFilters[i];
    if (restore != 0 && !state.switchedOff) continue;
    const CString createdFrom = restore != 0 ? state.createdFrom : FirstMissingKey(filter.root, filter.key);
    HKEY key = nullptr;
    if (RegCreateKeyExW(filter.root, filter.key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
      if (i == last) return;
      continue;
    }
    if (restore == 0) {
      DWORD type = 0, value = 0, size = sizeof value;
      const bool found = RegQueryValueExW(key, filter.value, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) ==
                             ERROR_SUCCESS &&
                         type == REG_DWORD && size == sizeof value;
      state.createdFrom = createdFrom;
      state.keyExisted = createdFrom.IsEmpty();
      state.valueExisted = found;
      if (found) state.value = value;
      state.switchedOff =
          RegSetValueExW(key, filter.value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&filter.offValue), sizeof(DWORD)) ==
          ERROR_SUCCESS;
      RegCloseKey(key);
    } else {
      if (state.valueExisted) {
        RegSetValueExW(key, filter.value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&state.value), sizeof(DWORD));
      } else {
        RegDeleteValueW(key, filter.value);
      }
      RegCloseKey(key);
      if (!state.keyExisted) DeleteCreatedKeys(filter.root, filter.key, state.createdFrom);
      state.switchedOff = FALSE;
    }
  }
}
