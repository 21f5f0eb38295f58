// Dropped files: the deepest window under the drop point that accepts files,
// itself or up its parents, gets WM_DROPFILES with the paths in Windows form;
// the names that have none, a box that says why.
#include "user/drops.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/unicode.h"
#include "paths/pathmap.h"
#include "user/input.h"
#include "user/input_injection.h"
#include "user/messagebox.h"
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

// A window a modal window holds off, or one inside it, takes no drop, as it takes no click.
bool EnabledWithAncestors(HWND window) {
  for (HWND w = window; w; w = GetAncestor(w, GA_PARENT))
    if (!IsWindowEnabled(w)) return false;
  return true;
}

uintptr_t Keep(Drop drop) {
  Drops& drops = TheDrops();
  std::lock_guard<std::mutex> hold(drops.lock);
  const uintptr_t handle = drops.next += 4;
  drops.open[handle] = std::move(drop);
  return handle;
}

// Posts the message that carries a kept drop; the drop goes when it cannot be posted.
bool Post(HWND target, UINT message, Drop drop) {
  const uintptr_t handle = Keep(std::move(drop));
  if (PostMessageW(target, message, (WPARAM)handle, 0)) return true;
  DragFinish((HDROP)handle);
  return false;
}

// Each refused name under its reason, the one the folder chooser gives for
// a folder's name that is not UTF-8 when it is so.
std::u16string WhyRefused(const std::vector<std::string>& natives) {
  std::u16string unreadable, others;
  for (const std::string& native : natives) {
    const bool utf8 = PelkoUtf16ToUtf8(PelkoUtf8ToUtf16(native)) == native;
    std::u16string& names = utf8 ? others : unreadable;
    names += u"\n" + PelkoFromNativePath(native);  // a byte that is not UTF-8 shows as U+FFFD
  }
  std::u16string text;
  if (!unreadable.empty())
    text = u"ファイル名に読み取れない文字が含まれているため、次のファイルは開けません。" + unreadable;
  if (!others.empty()) {
    if (!text.empty()) text += u"\n\n";
    text += u"次のファイルは開けません。" + others;
  }
  return text;
}

}  // namespace

BOOL PelkoInjectDrop(const char* const* nativePaths, int count, int x, int y) {
  const POINT screen{x, y};
  HWND target = AcceptingWindow(screen);
  if (target == nullptr || !EnabledWithAncestors(target)) return FALSE;
  Drop drop, refused;
  std::vector<std::string> refusedNatives;
  for (int i = 0; nativePaths != nullptr && i < count; ++i) {
    std::u16string path;
    if (WindowsForm(nativePaths[i], path))
      drop.paths.push_back(std::move(path));
    else if (nativePaths[i] != nullptr)
      refusedNatives.push_back(nativePaths[i]);
  }
  // The box comes after the files taken, on the receiving window's thread.
  if (!refusedNatives.empty()) refused.paths.push_back(WhyRefused(refusedNatives));
  if (drop.paths.empty()) return !refused.paths.empty() && Post(target, PELKO_WM_DROPREFUSED, std::move(refused));
  drop.point = screen;
  ScreenToClient(target, &drop.point);
  RECT client{};
  GetClientRect(target, &client);
  drop.inClient = drop.point.x >= 0 && drop.point.y >= 0 && drop.point.x < client.right && drop.point.y < client.bottom;
  if (!Post(target, WM_DROPFILES, std::move(drop))) return FALSE;
  if (!refused.paths.empty()) Post(target, PELKO_WM_DROPREFUSED, std::move(refused));
  return TRUE;
}

void PelkoSayDropRefused(HWND window, WPARAM refused) {
  std::u16string text;
  {
    Drops& drops = TheDrops();
    std::lock_guard<std::mutex> hold(drops.lock);
    auto found = drops.open.find((uintptr_t)refused);
    if (found == drops.open.end()) return;
    text = std::move(found->second.paths.front());  // a refusal keeps its box's text as its one path
    drops.open.erase(found);
  }
  MessageBoxW(window, text.c_str(), u"ファイルを開けません", MB_OK | MB_ICONWARNING);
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
