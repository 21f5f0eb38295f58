// FindWindow: this process's top-level windows first, then those other
// processes of the user publish. Class names compare without case, titles exactly.
#include "base/errors.h"
#include "user/user_state.h"
#include "user/window_directory.h"

namespace {

// A null class name matches every class. Only the letters a to z are folded, so "Edit" equals
// "EDIT", while any other letter, such as an accented one, must match exactly.
bool SameClass(const std::u16string& a, LPCWSTR b) {
  if (b == nullptr) return true;
  std::u16string other = b;
  if (a.size() != other.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char16_t c) { return (c >= u'a' && c <= u'z') ? (char16_t)(c - 32) : c; };
    if (fold(a[i]) != fold(other[i])) return false;
  }
  return true;
}

bool SameTitle(const std::u16string& a, LPCWSTR b) { return b == nullptr || a == b; }

}  // namespace

extern "C" HWND WINAPI FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName) {
  // Values below 0x10000 are atoms rather than string pointers. They have to be turned away here,
  // because SameClass would read them as an address.
  if (className != nullptr && (uintptr_t)className < 0x10000) {
    SetLastError(ERROR_NOT_SUPPORTED);  // searching by atom is not offered
    return nullptr;
  }
  // Stays false until the loops have gone by childAfter, which is itself skipped. It carries over
  // into the second loop: a childAfter from another process passes over all of this process's
  // windows, and one found nowhere ends in ERROR_FILE_NOT_FOUND.
  bool passed = childAfter == nullptr;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    std::vector<HWND> candidates;
    if (parent != nullptr) {
      PelkoWindow* p = PelkoFindWindowLocked(parent);
      if (p == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      candidates = p->children;
    } else {
      for (auto& [hwnd, w] : PelkoWindowsLocked())
        if (!(w->style & WS_CHILD) && !w->destroying) candidates.push_back(hwnd);
    }
    for (HWND h : candidates) {
      if (!passed) {
        passed = h == childAfter;
        continue;
      }
      PelkoWindow* w = PelkoFindWindowLocked(h);
      if (SameClass(w->windowClass->name, className) && SameTitle(w->title, windowName)) return h;
    }
  }
  // Reached with the user lock released. A search under a parent ends without asking other
  // processes.
  if (parent == nullptr) {
    for (auto& w : PelkoReadOtherProcessesWindows()) {
      if (!passed) {
        passed = w.hwnd == childAfter;
        continue;
      }
      if (SameClass(w.className, className) && SameTitle(w.title, windowName)) return w.hwnd;
    }
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}

extern "C" HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  return FindWindowExW(nullptr, nullptr, className, windowName);
}
