/*
 * Answers whether a window has a task-bar button from an explicit per-window choice if one is
 * stored, otherwise from its extended style.
 */
#include "display/taskbar_tabs.h"

#include <map>
#include <mutex>

#include "display/display_backend.h"
#include "user/window.h"

namespace {

std::mutex g_mutex;
std::map<HWND, bool> g_tabs;  // set explicitly; others follow WS_EX_TOOLWINDOW

}  // namespace

void PelkoSetTaskbarTab(HWND window, bool tab) {
  {
    std::lock_guard<std::mutex> hold(g_mutex);
    g_tabs[window] = tab;
  }
  // The mutex is released first, so display code reached from here can call PelkoHasTaskbarTab
  // without deadlock.
  PelkoDisplayNoteChange();
}

bool PelkoHasTaskbarTab(HWND window) {
  {
    std::lock_guard<std::mutex> hold(g_mutex);
    auto found = g_tabs.find(window);
    if (found != g_tabs.end()) return found->second;
  }
  return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) == 0;
}

void PelkoForgetTaskbarTab(HWND window) {
  std::lock_guard<std::mutex> hold(g_mutex);
  g_tabs.erase(window);
}
