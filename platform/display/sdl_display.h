// The interactive display: one thread owns SDL and shows each visible
// top-level window as a borderless SDL window at its screen rectangle. Other
// threads only mark damage or wake it (SDL_PushEvent); the thread reads the
// window table and the framebuffers itself, at most once per refresh.
#pragma once

#include <SDL.h>

#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "display/display_backend.h"
#include "display/presented_window.h"
#include "display/sdl_cursors.h"
#include "display/sdl_input.h"

namespace pelko::display {

class SdlDisplay {
 public:
  // Starts the display thread; null when SDL's video cannot start.
  static SdlDisplay* Start();

  void NoteDamage(HWND topLevel);
  void Wake();
  std::vector<PelkoMonitorArea> Monitors();
  void AllowScreenSaver(bool allow);
  // The SDL window showing a top-level window (0 when none); for tests.
  uint32_t WindowIdOf(HWND topLevel);

 private:
  SdlDisplay() = default;
  void Run(std::promise<bool>& started);
  void Handle(const SDL_Event& event);
  void HandleWindowEvent(const SDL_WindowEvent& event);
  void Reconcile();
  // The shown windows front to back, as the layer orders them.
  void Restack(std::vector<HWND> order);
  void PresentDamaged();
  void ReadMonitors();
  HWND WindowOf(uint32_t sdlWindowId) const;
  HWND MainWindow() const;

  std::mutex m_mutex;  // guards the members below up to the display-thread-only ones
  std::set<HWND> m_damaged;
  std::vector<PelkoMonitorArea> m_monitors;
  std::map<HWND, uint32_t> m_windowIds;
  std::atomic<bool> m_wakePending{false};
  std::atomic<int> m_screenSaverAllowed{-1};  // -1: leave as it is
  uint32_t m_wakeEvent = 0;

  // Display thread only.
  std::map<HWND, std::unique_ptr<PresentedWindow>> m_windows;
  std::vector<HWND> m_stacked;  // the shown windows front to back, as last restacked
  SdlCursors m_cursors;
  SdlInput m_input{[this](uint32_t sdlWindowId) { return WindowOf(sdlWindowId); }};
  SDL_Window* m_helper = nullptr;
  uint32_t m_refreshMs = 16;
  uint32_t m_lastPresent = 0;
  std::thread m_thread;
};

}  // namespace pelko::display
