/*
 * Keeps presets in a list and fills it from the registry; load() does nothing unless the list is
 * empty. Each preset is allocated on its own, so pointers from find() survive later additions.
 */
#include "TpresetsVideo.h"

namespace {
const WCHAR kFilterSettingsKey[] = u"Software\\Pomu\\Pelko\\Settings\\filter";
constexpr DWORD kMaxKeyName = 255;
}  // namespace

TvideoPreset* Tpresets::find(const WCHAR* name, bool create) {
  if (!name) return nullptr;
  for (const auto& p : m_presets)
    if (p->name.CompareNoCase(name) == 0) return p.get();
  if (!create) return nullptr;
  m_presets.push_back(std::make_unique<TvideoPreset>(name));
  return m_presets.back().get();
}

void TpresetsVideo::load() {
  if (!empty()) return;
  add(std::make_unique<TvideoPreset>(u"default"));
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kFilterSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  for (DWORD i = 0;; ++i) {
    WCHAR name[kMaxKeyName + 1] = {};
    // The call overwrites this with the name's length, so it is set again each time.
    DWORD chars = kMaxKeyName + 1;
    if (RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    find(name, true);
  }
  RegCloseKey(key);
}
