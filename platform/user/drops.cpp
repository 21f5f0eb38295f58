// Dropped files: the deepest window under the drop point that accepts files,
// itself or up its parents, gets WM_DROPFILES with the paths in Windows form.
#include "user/drops.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/errors.h"
#include "paths/pathmap.h"
#include "user/input.h"
#include "user/input_injection.h"
#include "user/window.h"

namespace {

struct Drop {
  std::vector<std::u16string> paths;
  POINT point;  // client coordinates of the receiving window
  bool inClient;
};

struct Drops {
  std::mutex lock;
  std::map<uintptr_t, Drop> open;
  uintptr_t next = 0x4D000000;
};

Drops& TheDrops() {
  static Drops* drops = new Drops;
  return *drops;
}

// The Windows form of a native path, when the system's code can open it
// again through that form.
bool WindowsForm(const char* native, std::u16string& out) {
  if (native == nullptr || native[0] != '/') return false;
  out = PelkoFromNativePath(native);
  return PelkoToNativePath(out.c_str()) == native;
}

// The window under the point as WindowFromPoint finds it from the dropping
// thread, or its nearest ancestor that takes files.
HWND AcceptingWindow(POINT screen) {
  for (HWND w = WindowFromPoint(screen); w; w = GetAncestor(w, GA_PARENT))
    if (GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) return w;
  return nullptr;
}

}  // namespace

BOOL PelkoInjectDrop(const char* const* nativePaths, int count, int x, int y) {
  Drop drop;
  for (int i = 0; nativePaths != nullptr && i < count; ++i) {
    std::u16string path;
    if (WindowsForm(nativePaths[i], path)) drop.paths.push_back(std::move(path));
  }
  if (drop.paths.empty()) return FALSE;
  const POINT screen{x, y};
  HWND target = AcceptingWindow(screen);
  if (target == nullptr) return FALSE;
  drop.point = screen;
  ScreenToClient(target, &drop.point);
  RECT client{};
  GetClientRect(target, &client);
  drop.inClient = drop.point.x >= 0 && drop.point.y >= 0 && drop.point.x < client.right && drop.point.y < client.bottom;
  Drops& drops = TheDrops();
  uintptr_t handle;
  {
    std::lock_guard<std::mutex> hold(drops.lock);
    handle = drops.next += 4;
    drops.open[handle] = std::move(drop);
  }
  if (PostMessageW(target, WM_DROPFILES, (WPARAM)handle, 0)) return TRUE;
  std::lock_guard<std::mutex> hold(drops.lock);
  drops.open.erase(handle);
  return FALSE;
}

extern "C" void WINAPI DragAcceptFiles(HWND window, BOOL accept) {
  const LONG style = GetWindowLongW(window, GWL_EXSTYLE);
  SetWindowLongW(window, GWL_EXSTYLE, accept ? (style | WS_EX_ACCEPTFILES) : (style & ~WS_EX_ACCEPTFILES));
}

extern "C" UINT WINAPI DragQueryFileW(HDROP handle, UINT index, LPWSTR buffer, UINT bufferLength) {
  Drops& drops = TheDrops();
  std::lock_guard<std::mutex> hold(drops.lock);
  auto found = drops.open.find((uintptr_t)handle);
  if (found == drops.open.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  const std::vector<std::u16string>& paths = found->second.paths;
  if (index == 0xFFFFFFFF) return (UINT)paths.size();
  if (index >= paths.size()) return 0;
  const std::u16string& path = paths[index];
  if (buffer == nullptr) return (UINT)path.size();
  if (bufferLength == 0) return 0;
  const size_t copied = std::min<size_t>(path.size(), bufferLength - 1);
  std::copy_n(path.begin(), copied, buffer);
  buffer[copied] = 0;
  return (UINT)copied;
}

extern "C" BOOL WINAPI DragQueryPoint(HDROP handle, LPPOINT point) {
  Drops& drops = TheDrops();
  std::lock_guard<std::mutex> hold(drops.lock);
  auto found = drops.open.find((uintptr_t)handle);
  if (found == drops.open.end() || point == nullptr) return FALSE;
  *point = found->second.point;
  return found->second.inClient;
}

extern "C" void WINAPI DragFinish(HDROP handle) {
  Drops& drops = TheDrops();
  std::lock_guard<std::mutex> hold(drops.lock);
  drops.open.erase((uintptr_t)handle);
}
