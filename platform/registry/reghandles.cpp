/*
 * Turns an HKEY into the hive, path and rights it stands for. Predefined keys are answered from
 * fixed entries without touching the table, while opened keys live in one mutex-guarded map shared
 * by the threads of the process. Lookups hand out copies, so callers work on the hive with the
 * table unlocked.
 */
#include "registry/reghandles.h"

#include <mutex>
#include <unordered_map>

namespace {

// Never destroyed: threads still running at exit may close their keys.
struct HandleTable {
  std::mutex mutex;
  std::unordered_map<uintptr_t, RegOpenKey> handles;
  uintptr_t next = 0x1000;
};

HandleTable& Table() {
  static HandleTable* table = new HandleTable;
  return *table;
}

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
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.mutex);
  auto it = table.handles.find(reinterpret_cast<uintptr_t>(key));
  if (it == table.handles.end()) return false;
  out = it->second;
  return true;
}

HKEY RegAddHandle(RegOpenKey key) {
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.mutex);
  // Numbers run 0x1000, 0x1004, 0x1008 and a closed one is not given out again, so a stale handle
  // fails the lookup instead of naming another key.
  uintptr_t handle = table.next;
  table.next += 4;
  key.predefined = false;
  table.handles.emplace(handle, std::move(key));
  return reinterpret_cast<HKEY>(handle);
}

bool RegRemoveHandle(HKEY key) {
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.mutex);
  return table.handles.erase(reinterpret_cast<uintptr_t>(key)) != 0;
}
