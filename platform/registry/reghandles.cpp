#include "registry/reghandles.h"

#include <mutex>
#include <unordered_map>

namespace {

std::mutex g_mutex;
std::unordered_map<uintptr_t, RegOpenKey> g_handles;
uintptr_t g_nextHandle = 0x1000;

}  // namespace

bool RegLookupHandle(HKEY key, RegOpenKey& out) {
  if (key == HKEY_CURRENT_USER) {
    out = RegOpenKey{&RegCurrentUserHive(), {}, KEY_ALL_ACCESS, true};
    return true;
  }
  if (key == HKEY_LOCAL_MACHINE) {
    out = RegOpenKey{&RegLocalMachineHive(), {}, KEY_ALL_ACCESS, true};
    return true;
  }
  if (key == HKEY_CLASSES_ROOT) {
    out = RegOpenKey{&RegLocalMachineHive(), {u"Software", u"Classes"}, KEY_ALL_ACCESS, true};
    return true;
  }
  std::lock_guard<std::mutex> guard(g_mutex);
  auto it = g_handles.find(reinterpret_cast<uintptr_t>(key));
  if (it == g_handles.end()) return false;
  out = it->second;
  return true;
}

HKEY RegAddHandle(RegOpenKey key) {
  std::lock_guard<std::mutex> guard(g_mutex);
  uintptr_t handle = g_nextHandle;
  g_nextHandle += 4;
  key.predefined = false;
  g_handles.emplace(handle, std::move(key));
  return reinterpret_cast<HKEY>(handle);
}

bool RegRemoveHandle(HKEY key) {
  std::lock_guard<std::mutex> guard(g_mutex);
  return g_handles.erase(reinterpret_cast<uintptr_t>(key)) != 0;
}
