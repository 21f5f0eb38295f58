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
#include <utility>
#include <vector>

#include "display/desktop_places.h"
#include "display/display_backend.h"
#include "display/presented_window.h"
#include "display/sdl_cursors.h"
#include "display/sdl_input.h"
#include "display/x11_pointer_grab.h"

namespace pelko::display {

class SdlDisplay {
 public:
  // Starts the display thread; null when SDL's video cannot start.
  static SdlDisplay* Start();

  void NoteDamage(HWND topLevel);
  void Wake();
  std::vector<PelkoMonitorArea> Monitors();
  void AllowScreenSaver(bool allow);
  // Whether the desktop can minimise the window: a window manager runs, or
  // the desktop minimised it itself.
  bool CanMinimize(HWND topLevel);

 private:
  SdlDisplay() = default;
  void Run(std::promise<bool>& started);
  void Handle(const SDL_Event& event);
  void HandleWindowEvent(const SDL_WindowEvent& event);
  // Tells the desktop window the state the desktop gave it, and the state
  // the layer's window has until it takes the system command.
  void NoteDesktopSizeState(HWND hwnd, bool minimized, bool maximized);
  void Reconcile();
  // The shown windows front to back, as the layer orders them.
  void Restack(std::vector<HWND> order);
  void PresentDamaged();
  // A change of the desktop's keyboard focus becomes the layer's activation
  // of the window that took it; a window that takes no keyboard is not
  // activated, and a focus lost to no window leaves the layer as it is.
  void SettleFocus();
  // A window about to go that has the desktop's keyboard hands it to the one
  // that takes its place first, so that no key typed meanwhile is lost; it
  // is then withdrawn and kept until SDL has read the keys sent to it.
  void PassKeyboardFromGoing(const std::map<HWND, std::unique_ptr<PresentedWindow>>& kept);
  // The layer's foreground window has the desktop's keyboard, unless the
  // user went to another program and no press on our windows came since.
  void KeepKeyboardWithForeground();
  // While a window of ours holds the layer's mouse capture, the pointer is
  // grabbed for it, so that it sees presses, moves and releases outside all
  // of our windows; so it is while a button SDL saw pressed is down and no
  // other client holds the pointer.
  void FollowCapture();
  std::vector<SDL_Window*> SdlWindows() const;
  void ReadMonitors();
  // Reads the monitors again after a change on the desktop that may have
  // moved the work area, and tells the windows when it did.
  void FollowWorkArea();
  // Reads the window manager again after an event that may tell of another
  // one; from then on the windows are stacked and the keyboard handed out
  // as the desktop now takes them.
  void FollowManager();
  // The manager now there (or the server) is asked afresh for the layer's
  // order of the windows and for the keyboard: after the manager changed,
  // and when it took a window into its frame or let one go.
  void AskDesktopAfresh();
  HWND WindowOf(uint32_t sdlWindowId) const;
  HWND MainWindow() const;

  // What the display keeps of the desktop, each read again as it changes:
  // - the screens (m_monitors' rectangles, m_refreshMs): at SDL's display events;
  // - the work area (m_monitors' work areas): when the root's _NET_WORKAREA or
  //   _NET_CURRENT_DESKTOP changes, and when the window manager changes;
  // - the window manager, whether one runs and whether it restacks
  //   (X11KnownManager; m_managerRuns for other threads): when a manager
  //   announces itself, when the root's _NET_SUPPORTING_WM_CHECK or
  //   _NET_SUPPORTED changes, and when the manager's windows go; the windows
  //   are restacked and the keyboard asked afresh then.
  std::mutex m_mutex;  // guards the members below up to the display-thread-only ones
  std::set<HWND> m_damaged;
  std::vector<PelkoMonitorArea> m_monitors;
  std::atomic<bool> m_wakePending{false};
  std::atomic<int> m_screenSaverAllowed{-1};  // -1: leave as it is
  std::atomic<bool> m_managerRuns{true};
  std::set<HWND> m_minimizedByDesktop;  // reported so, and not restored since
  uint32_t m_wakeEvent = 0;

  // Display thread only.
  std::map<HWND, std::unique_ptr<PresentedWindow>> m_windows;
  // Windows gone from the layer that had the keyboard, off the screen: SDL
  // drops the keys of a window it no longer knows, and X may have sent some
  // to them before the keyboard passed on. Destroyed at the next reconcile,
  // once SDL has read what came before.
  std::vector<std::unique_ptr<PresentedWindow>> m_retiring;
  DesktopPlaces m_desktopPlaces;
  std::vector<HWND> m_stacked;  // the shown windows front to back, as last restacked
  SdlCursors m_cursors;
  SdlInput m_input;
  // The layer's foreground window and the top-level window holding its
  // mouse capture, as of the last reconcile.
  HWND m_layerForeground = nullptr;
  HWND m_layerCapture = nullptr;
  // The foreground window and the one with the desktop's keyboard when the
  // keyboard was last asked for: asked once for each such pair.
  std::pair<HWND, HWND> m_keyboardAsked{};
  // A press on a window of ours that takes the keyboard came, and the
  // foreground window has not been given the keyboard for it yet.
  bool m_keyboardForPress = false;
  // The layer's count of foreground grants, as of the last reconcile.
  uint64_t m_foregroundGrants = 0;
  X11PointerGrab m_pointerGrab;
  SDL_Window* m_helper = nullptr;
  uint32_t m_refreshMs = 16;
  uint32_t m_lastPresent = 0;
  std::thread m_thread;
};

}  // namespace pelko::display
