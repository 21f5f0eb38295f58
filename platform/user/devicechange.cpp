/*
 * Keeps a process-wide list of windows that asked to hear about device interfaces and tells them
 * when a device comes or goes. Registration checks the filter and adds an entry whose id doubles
 * as the handle that unregistration looks up. A broadcast drops entries of windows that are gone,
 * copies out the matching ones under the table's lock, sends to them with the lock free, and last
 * posts a general notice to the top-level windows.
 */
#include "user/devicechange.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "base/errors.h"
#include "user/messages.h"
#include "user/window.h"

namespace {

constexpr UINT kDeliveryTimeoutMs = 5000;

struct Registration {
  uintptr_t id;
  HWND window;
  GUID interfaceClass;
  bool allClasses;
};

struct Registrations {
  std::mutex lock;
  std::vector<Registration> list;
  uintptr_t nextId = 0x4D00;
};

// Allocated once and not freed, so calls made late in shutdown still find the table.
Registrations& Table() {
  static Registrations* table = new Registrations;
  return *table;
}

struct TopLevelCollector {
  static BOOL CALLBACK Add(HWND hwnd, LPARAM lParam) {
    ((std::vector<HWND>*)lParam)->push_back(hwnd);
    return TRUE;
  }
};

}  // namespace

extern "C" HDEVNOTIFY WINAPI RegisterDeviceNotificationW(HANDLE recipient, LPVOID filter, DWORD flags) {
  if ((flags & DEVICE_NOTIFY_SERVICE_HANDLE) != 0) {
    SetLastError(ERROR_NOT_SUPPORTED);  // there are no services here
    return nullptr;
  }
  auto* header = (const DEV_BROADCAST_HDR*)filter;
  // The size must reach dbcc_name because the class GUID before it is read; a filter without a
  // name is accepted.
  if (!IsWindow((HWND)recipient) || header == nullptr || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE ||
      header->dbch_size < offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name)) {
    SetLastError(IsWindow((HWND)recipient) ? ERROR_INVALID_DATA : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto* interfaceFilter = (const DEV_BROADCAST_DEVICEINTERFACE_W*)filter;
  std::lock_guard<std::mutex> g(Table().lock);
  Registration r{Table().nextId++, (HWND)recipient, interfaceFilter->dbcc_classguid,
                 (flags & DEVICE_NOTIFY_ALL_INTERFACE_CLASSES) != 0};
  Table().list.push_back(r);
  return (HDEVNOTIFY)r.id;
}

extern "C" BOOL WINAPI UnregisterDeviceNotification(HDEVNOTIFY notification) {
  std::lock_guard<std::mutex> g(Table().lock);
  const size_t removed =
      std::erase_if(Table().list, [&](const Registration& r) { return r.id == (uintptr_t)notification; });
  if (removed == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

void PelkoBroadcastDeviceChange(UINT event, const GUID& interfaceClass, const WCHAR* devicePath) {
  std::vector<HWND> recipients;
  {
    // The lock covers only the copying: a window may register or unregister while it handles the
    // message, and that needs this same mutex.
    std::lock_guard<std::mutex> g(Table().lock);
    std::erase_if(Table().list, [](const Registration& r) { return !IsWindow(r.window); });
    for (auto& r : Table().list)
      if (r.allClasses || r.interfaceClass == interfaceClass) recipients.push_back(r.window);
  }
  size_t pathLength = 0;
  while (devicePath && devicePath[pathLength]) ++pathLength;
  // A path of 10 characters takes 28 + 11 * 2 = 50 bytes. The zeroed buffer supplies the
  // terminator, and a null path gives an empty name.
  const size_t size = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + (pathLength + 1) * sizeof(WCHAR);
  std::vector<BYTE> buffer(size, 0);
  auto* message = (DEV_BROADCAST_DEVICEINTERFACE_W*)buffer.data();
  message->dbcc_size = (DWORD)size;
  message->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  message->dbcc_classguid = interfaceClass;
  if (pathLength) std::memcpy(message->dbcc_name, devicePath, pathLength * sizeof(WCHAR));
  for (HWND hwnd : recipients) {
    DWORD_PTR ignored;
    SendMessageTimeoutW(hwnd, WM_DEVICECHANGE, event, (LPARAM)message, SMTO_ABORTIFHUNG, kDeliveryTimeoutMs,
                        &ignored);
  }
  std::vector<HWND> topLevel;
  EnumWindows(&TopLevelCollector::Add, (LPARAM)&topLevel);
  for (HWND hwnd : topLevel) PostMessageW(hwnd, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
}
