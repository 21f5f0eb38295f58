// Accelerator tables: RT_ACCELERATOR entries are 8 bytes (flags, key, command,
// padding); the last one carries flag 0x80.
#include "resources/accelerators.h"

#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "base/errors.h"
#include "resources/resapi.h"
#include "resources/resource_table.h"
#include "user/input.h"

namespace {

struct Tables {
  std::mutex lock;
  std::unordered_map<uintptr_t, std::vector<ACCEL>> tables;
  uintptr_t next = 0x7A000000;
};

Tables& TheTables() {
  // Allocated once and never freed, so the tables are not torn down by static destructors at exit.
  static Tables* tables = new Tables;
  return *tables;
}

HACCEL Store(std::vector<ACCEL> entries) {
  Tables& t = TheTables();
  std::lock_guard<std::mutex> hold(t.lock);
  // Advancing under the lock keeps concurrent callers from getting the same handle; the first one
  // is 0x7A000004.
  t.next += 4;
  t.tables[t.next] = std::move(entries);
  return reinterpret_cast<HACCEL>(t.next);
}

}  // namespace

extern "C" HACCEL WINAPI LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name) {
  const pelko::resources::Entry* entry = pelko::resources::Find(instance, RT_ACCELERATOR, name);
  if (entry == nullptr) return nullptr;
  std::vector<ACCEL> entries;
  // An incomplete entry at the end is ignored: with 20 bytes, entries are read at 0 and 8, and 16
  // is refused because 24 exceeds 20.
  for (DWORD offset = 0; offset + 8 <= entry->size; offset += 8) {
    WORD flags, key, cmd;
    std::memcpy(&flags, entry->data + offset, 2);
    std::memcpy(&key, entry->data + offset + 2, 2);
    std::memcpy(&cmd, entry->data + offset + 4, 2);
    // The end marker is masked off, so the stored flags hold only the entry's own bits.
    entries.push_back(ACCEL{static_cast<BYTE>(flags & 0x7F), key, cmd});
    if (flags & 0x80) break;
  }
  return Store(std::move(entries));
}

extern "C" HACCEL WINAPI CreateAcceleratorTableW(LPACCEL entries, int count) {
  if (entries == nullptr || count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Store(std::vector<ACCEL>(entries, entries + count));
}

extern "C" int WINAPI CopyAcceleratorTableW(HACCEL table, LPACCEL entries, int count) {
  Tables& t = TheTables();
  std::lock_guard<std::mutex> hold(t.lock);
  auto found = t.tables.find(reinterpret_cast<uintptr_t>(table));
  if (found == t.tables.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  const int total = static_cast<int>(found->second.size());
  // A null buffer asks for the number of entries, whatever count says.
  if (entries == nullptr) return total;
  const int copied = count < total ? count : total;
  for (int i = 0; i < copied; ++i) entries[i] = found->second[i];
  return copied;
}

extern "C" BOOL WINAPI DestroyAcceleratorTable(HACCEL table) {
  Tables& t = TheTables();
  std::lock_guard<std::mutex> hold(t.lock);
  if (t.tables.erase(reinterpret_cast<uintptr_t>(table)) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

// Collects the modifiers held now, looks for the first matching entry under the lock, and sends
// the command after releasing it. The result is 1 once a command was sent, whatever the window
// answers.
extern "C" int WINAPI TranslateAcceleratorW(HWND window, HACCEL table, LPMSG msg) {
  if (window == nullptr || msg == nullptr) return 0;
  const UINT message = msg->message;
  const bool keyDown = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  const bool character = message == WM_CHAR || message == WM_SYSCHAR;
  if (!keyDown && !character) return 0;
  BYTE held = 0;
  // GetKeyState returns a negative value while the key is down.
  if (GetKeyState(VK_SHIFT) < 0) held |= FSHIFT;
  if (GetKeyState(VK_CONTROL) < 0) held |= FCONTROL;
  if (GetKeyState(VK_MENU) < 0) held |= FALT;
  WORD command = 0;
  bool found = false;
  {
    Tables& t = TheTables();
    std::lock_guard<std::mutex> hold(t.lock);
    auto entries = t.tables.find(reinterpret_cast<uintptr_t>(table));
    if (entries == t.tables.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    for (const ACCEL& a : entries->second) {
      // The entry's kind must agree with the message: virtual-key entries with key-down messages,
      // character entries with character messages.
      if (a.key != msg->wParam || ((a.fVirt & FVIRTKEY) != 0) != keyDown) continue;
      // For Ctrl+S, flags 0x09 give wanted 0x08, which equals held when only Ctrl is down; with
      // Shift also down held is 0x0C and the entry is passed over. Character entries compare Alt
      // alone, as Shift has already shaped the character.
      const BYTE wanted = keyDown ? (BYTE)(a.fVirt & (FSHIFT | FCONTROL | FALT)) : (BYTE)(a.fVirt & FALT);
      if (wanted != (keyDown ? held : (BYTE)(held & FALT))) continue;
      command = a.cmd;
      found = true;
      break;
    }
  }
  if (!found) return 0;
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(command, 1), 0);
  return 1;
}
