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

bool ReadDword(const OtherFilter& filter, DWORD* value) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(filter.root, filter.key, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0, size = sizeof *value;
  const bool found = RegQueryValueExW(key, filter.value, nullptr, &type, reinterpret_cast<LPBYTE>(value), &size) ==
                         ERROR_SUCCESS &&
                     type == REG_DWORD && size == sizeof *value;
  RegCloseKey(key);
  return found;
}

LSTATUS WriteDword(const OtherFilter& filter, DWORD value) {
  return RegSetKeyValueW(filter.root, filter.key, filter.value, REG_DWORD, &value, sizeof value);
}

void DeleteValue(const OtherFilter& filter) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(filter.root, filter.key, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueW(key, filter.value);
  RegCloseKey(key);
}

}  // namespace

// Each switch and each putting back is one change of the registry (a key made
// with its value, or a made key removed with all below it): every change is
// written to disk before its call returns, so their number is the cost.
void CMenuWndSettings::SetOtherSubtitleFilters(int restore) {
  if (AfxGetApp()->GetProfileInt(u"Settings\\caption", u"external_filter", 1) == 0) return;
  const size_t last = std::size(kOtherFilters) - 1;
  for (size_t i = 0; i <= last; ++i) {
    const OtherFilter& filter = kOtherFilters[i];
    FilterValueState& state = m_otherFilters[i];
    if (restore == 0) {
      const CString createdFrom = FirstMissingKey(filter.root, filter.key);
      DWORD value = 0;
      const bool found = createdFrom.IsEmpty() && ReadDword(filter, &value);
      if (WriteDword(filter, filter.offValue) != ERROR_SUCCESS) {
        if (i == last) return;
        continue;
      }
      state.createdFrom = createdFrom;
      state.keyExisted = createdFrom.IsEmpty();
      state.valueExisted = found;
      if (found) state.value = value;
      state.switchedOff = TRUE;
    } else if (state.switchedOff) {
      if (!state.keyExisted) {
        RegDeleteTreeW(filter.root, state.createdFrom);
      } else if (state.valueExisted) {
        WriteDword(filter, state.value);
      } else {
        DeleteValue(filter);
      }
      state.switchedOff = FALSE;
    }
  }
}
