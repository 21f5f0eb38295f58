// What a window does with a message its procedure leaves alone.
#include <algorithm>

#include "display/paint.h"
#include "user/user_state.h"

namespace {

std::u16string TitleOf(HWND hwnd) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  PelkoWindow* w = PelkoFindWindowLocked(hwnd);
  return w ? w->title : std::u16string();
}

void SetTitle(HWND hwnd, LPCWSTR text) {
  bool topLevel = false;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    PelkoWindow* w = PelkoFindWindowLocked(hwnd);
    if (w == nullptr) return;
    w->title = text ? text : u"";
    topLevel = !(w->style & WS_CHILD);
  }
  if (topLevel) PelkoPublishTopLevelWindows();
}

}  // namespace

extern "C" LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = (CREATESTRUCTW*)lParam;
      if (cs && cs->lpszName) {
        std::lock_guard<std::mutex> g(PelkoUserLock());
        if (PelkoWindow* w = PelkoFindWindowLocked(hwnd)) w->title = cs->lpszName;
      }
      return TRUE;
    }
    case WM_SETTEXT:
      SetTitle(hwnd, (LPCWSTR)lParam);
      return TRUE;
    case WM_GETTEXT: {
      auto* out = (WCHAR*)lParam;
      if (out == nullptr || wParam == 0) return 0;
      const std::u16string title = TitleOf(hwnd);
      const size_t n = std::min(title.size(), (size_t)wParam - 1);
      std::copy_n(title.begin(), n, out);
      out[n] = 0;
      return (LRESULT)n;
    }
    case WM_GETTEXTLENGTH:
      return (LRESULT)TitleOf(hwnd).size();
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT:
      ValidateRect(hwnd, nullptr);
      return 0;
    case WM_ERASEBKGND:
      return PelkoEraseBackground(hwnd, reinterpret_cast<HDC>(wParam));
    case WM_DEVICECHANGE:
      return TRUE;
  }
  return 0;
}
