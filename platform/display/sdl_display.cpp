#include "display/sdl_display.h"

#include <algorithm>
#include <string_view>

#include <future>

#include "base/unicode.h"
#include "display/taskbar_tabs.h"
#include "display/sdl_wake_thread.h"
#include "display/x11_errors.h"
#include "display/x11_window_manager.h"
#include "display/x11_window_state.h"
#include "display/x11_work_area.h"
#include "display/window_surfaces.h"
#include "gdi/rectangles.h"
#include "gdi/object_table.h"
#include "resources/icons.h"
#include "user/input_state.h"
#include "user/monitors.h"
#include "user/user_state.h"
#include "user/work_area_change.h"

namespace pelko::display {

namespace {

// Idle wake-up of the display thread: window moves and shows need no hook.
constexpr Uint32 kIdleTickMs = 16;
constexpr int kDefaultRefreshHz = 60;


RECT ToRect(const SDL_Rect& r) { return RECT{r.x, r.y, r.x + r.w, r.y + r.h}; }


struct Collected {
  HWND hwnd;
  TopLevelState state;
  HWND owner;  // the top-level window it belongs to, or null
};

// The top-level window a window belongs to; lock held.
HWND TopLevelLocked(HWND hwnd) {
  const PelkoWindow* w = PelkoFindWindowLocked(hwnd);
  while (w != nullptr && w->parent != nullptr) w = PelkoFindWindowLocked(w->parent);
  return w != nullptr ? w->hwnd : nullptr;
}

// The layer's window last given the desktop's foreground, and how often that happened.
struct ForegroundGrant {
  HWND window = nullptr;
  uint64_t count = 0;
};

// The visible top-level windows of this process, front to back, and how they
// should look; with the layer's foreground window, the top-level window
// holding the mouse capture and the last foreground grant.
std::vector<Collected> CollectTopLevels(HWND& foreground, HWND& capture, ForegroundGrant& grant) {
  std::vector<Collected> found;
  {
    std::lock_guard<std::mutex> hold(PelkoUserLock());
    const PelkoSystemInput& input = PelkoSystemInputLocked();
    foreground = TopLevelLocked(input.foreground);
    capture = TopLevelLocked(input.capture);
    grant = {input.desktopForeground, input.desktopForegroundGrants};
    for (HWND hwnd : PelkoTopLevelOrderLocked()) {
      const PelkoWindow* w = PelkoFindWindowLocked(hwnd);
      if (w == nullptr || (w->style & WS_CHILD) || !(w->style & WS_VISIBLE) || w->destroying || w->parent != nullptr)
        continue;
      Collected c{hwnd, {}, w->owner != nullptr ? TopLevelLocked(w->owner) : nullptr};
      c.state.rect = w->rect;
      c.state.minimized = (w->style & WS_MINIMIZE) != 0;
      c.state.maximized = (w->style & WS_MAXIMIZE) != 0;
      c.state.topmost = (w->exStyle & WS_EX_TOPMOST) != 0;
      c.state.takesKeyboard = (w->exStyle & WS_EX_NOACTIVATE) == 0;
      c.state.takesDrops = (w->style & WS_DISABLED) == 0;
      c.state.title = PelkoUtf16ToUtf8(w->title);
      found.push_back(std::move(c));
    }
  }
  for (Collected& c : found) c.state.taskbarTab = PelkoHasTaskbarTab(c.hwnd);
  std::lock_guard<std::recursive_mutex> hold(gdi::GdiLock());
  for (Collected& c : found) {
    auto region = State().windowRegions.find(c.hwnd);
    if (region != State().windowRegions.end()) c.state.shape = region->second.Rects();
  }
  return found;
}

}  // namespace

SdlDisplay* SdlDisplay::Start() {
  static SdlDisplay* display = new SdlDisplay;  // lives as long as the process
  std::promise<bool> started;
  std::future<bool> ready = started.get_future();
  display->m_thread = std::thread([&started] { display->Run(started); });
  if (!ready.get()) {
    display->m_thread.join();
    return nullptr;
  }
  display->m_thread.detach();
  return display;
}

void SdlDisplay::Run(std::promise<bool>& started) {
  // X11 first, XWayland included; SDL's own signal handlers turn Ctrl+C and
  // SIGTERM into SDL_QUIT, which closes the main window.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11,wayland", SDL_HINT_DEFAULT);
  // Plain blits to the window: no GL context behind the software renderer.
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    started.set_value(false);
    return;
  }
  m_wakeEvent = SDL_RegisterEvents(1);
  // A window of the display's own, never shown: what asks need a window of SDL's connection.
  m_helper = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
  if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") X11InstallErrorHandler(m_helper);
  X11FollowManager(m_helper);
  m_managerRuns = X11KnownManager(m_helper).runs;
  SdlInput::Prepare();
  ReadMonitors();
  started.set_value(true);

  for (;;) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, kIdleTickMs)) {
      Handle(event);
      while (SDL_PollEvent(&event)) Handle(event);
      SettleFocus();
    }
    const int allow = m_screenSaverAllowed.exchange(-1);
    if (allow == 1) {
      SDL_EnableScreenSaver();
      X11ResumeScreenSaver(m_helper);
    }
    if (allow == 0) SDL_DisableScreenSaver();
    Reconcile();
    m_desktopPlaces.Settle(m_windows);
    KeepKeyboardWithForeground();
    FollowCapture();
    PresentDamaged();
    CURSORINFO cursor{sizeof cursor};
    GetCursorInfo(&cursor);
    m_cursors.Show(cursor.hCursor, (cursor.flags & CURSOR_SHOWING) != 0);
  }
}

void SdlDisplay::NoteDamage(HWND topLevel) {
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_damaged.insert(topLevel);
  }
  Wake();
}

void SdlDisplay::Wake() {
  // One wake event in the queue is enough.
  if (m_wakePending.exchange(true)) return;
  SdlPushFromWakeThread(m_wakeEvent);
}

std::vector<PelkoMonitorArea> SdlDisplay::Monitors() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_monitors;
}

void SdlDisplay::AllowScreenSaver(bool allow) {
  m_screenSaverAllowed = allow ? 1 : 0;
  Wake();
}

bool SdlDisplay::CanMinimize(HWND topLevel) {
  if (m_managerRuns) return true;
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_minimizedByDesktop.count(topLevel) != 0;
}

void SdlDisplay::ReadMonitors() {
  std::vector<PelkoMonitorArea> monitors;
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect bounds{}, usable{};
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    if (SDL_GetDisplayUsableBounds(i, &usable) != 0) usable = bounds;
    monitors.push_back(PelkoMonitorArea{ToRect(bounds), ToRect(usable)});
  }
  // SDL reads the work area of the first desktop alone, and keeps a stale one
  // of a manager that ended.
  X11ReadWorkAreas(m_helper, monitors);
  SDL_DisplayMode mode{};
  m_refreshMs = 1000 / (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate
                                                                                          : kDefaultRefreshHz);
  std::lock_guard<std::mutex> hold(m_mutex);
  m_monitors = std::move(monitors);
}

void SdlDisplay::FollowWorkArea() {
  const std::vector<PelkoMonitorArea> before = Monitors();
  ReadMonitors();
  const std::vector<PelkoMonitorArea> now = Monitors();
  const bool changed = before.size() != now.size() ||
                       !std::equal(before.begin(), before.end(), now.begin(), [](const auto& a, const auto& b) {
                         return EqualRect(&a.work, &b.work) && EqualRect(&a.monitor, &b.monitor);
                       });
  // The platform tells its windows of each change of the work area
  // (WM_SETTINGCHANGE, SPI_SETWORKAREA) and fits the maximised ones to it.
  if (changed) PelkoWorkAreaChanged();
}

void SdlDisplay::FollowManager() {
  if (!X11FollowManager(m_helper)) return;
  m_managerRuns = X11KnownManager(m_helper).runs;
  AskDesktopAfresh();
  FollowWorkArea();  // the manager's work area came or went with it
}

void SdlDisplay::AskDesktopAfresh() {
  m_stacked.clear();
  m_keyboardAsked = {};
}

HWND SdlDisplay::WindowOf(uint32_t sdlWindowId) const {
  for (const auto& [hwnd, window] : m_windows)
    if (window->Id() == sdlWindowId) return hwnd;
  return nullptr;
}

HWND SdlDisplay::MainWindow() const {
  // The first top-level window without owner that the process made; handles
  // grow with creation.
  std::lock_guard<std::mutex> hold(PelkoUserLock());
  HWND hidden = nullptr;
  for (auto& [hwnd, w] : PelkoWindowsLocked()) {
    if ((w->style & WS_CHILD) || w->parent != nullptr || w->owner != nullptr || w->destroying) continue;
    if (w->style & WS_VISIBLE) return hwnd;
    if (hidden == nullptr) hidden = hwnd;
  }
  return hidden;
}

void SdlDisplay::Handle(const SDL_Event& event) {
  if (event.type == m_wakeEvent) {
    m_wakePending = false;
    return;
  }
  // The platform finds the window under a click where the windows are when
  // it comes: a place the desktop gave a window just before (another
  // program's move, the manager's) reaches that window ahead of the click.
  if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP || event.type == SDL_MOUSEWHEEL)
    m_desktopPlaces.Settle(m_windows);
  m_input.Handle(event);
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN: {
      // A person's press on a window of ours that takes the keyboard: the
      // foreground window it leaves gets the keyboard, from another program too.
      const HWND pressed = WindowOf(event.button.windowID);
      if (pressed != nullptr && m_windows.at(pressed)->TakesKeyboard()) m_keyboardForPress = true;
      m_keyboardAsked = {};
      break;
    }
    case SDL_QUIT:
      if (HWND main = MainWindow()) PostMessageW(main, WM_CLOSE, 0, 0);
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(event.window);
      break;
    case SDL_SYSWMEVENT:
      if (event.syswm.msg == nullptr) break;
      if (X11ManagerMayHaveChanged(*event.syswm.msg)) FollowManager();
      if (X11WindowTakenOrLeft(*event.syswm.msg)) {
        AskDesktopAfresh();
        // X tells of a window put into a frame or out of one by the reparent
        // alone, which names no place on the screen: each is read again.
        for (const auto& [hwnd, window] : m_windows) m_desktopPlaces.NoteConfigured(hwnd);
      }
      if (X11WorkAreaMayHaveChanged(*event.syswm.msg)) FollowWorkArea();
      break;
    case SDL_DISPLAYEVENT: {
      ReadMonitors();
      const std::vector<PelkoMonitorArea> monitors = Monitors();
      if (monitors.empty()) break;
      const RECT& primary = monitors.front().monitor;
      const LPARAM size = MAKELPARAM(primary.right - primary.left, primary.bottom - primary.top);
      for (const auto& [hwnd, window] : m_windows) PostMessageW(hwnd, WM_DISPLAYCHANGE, 32, size);
      break;
    }
  }
}

void SdlDisplay::HandleWindowEvent(const SDL_WindowEvent& event) {
  HWND hwnd = WindowOf(event.windowID);
  if (hwnd == nullptr) return;
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      PostMessageW(hwnd, WM_CLOSE, 0, 0);
      break;
    // A move or size the desktop made itself reaches the window as the
    // platform's do, as WM_WINDOWPOSCHANGED, WM_MOVE and WM_SIZE; the
    // layer's own come back here too and are told apart there.
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      m_desktopPlaces.NoteConfigured(hwnd);
      break;
    case SDL_WINDOWEVENT_EXPOSED: {
      // A window that comes into view may lie elsewhere than last read: a
      // frame that took it shows only now.
      m_desktopPlaces.NoteConfigured(hwnd);
      std::lock_guard<std::mutex> hold(m_mutex);
      m_damaged.insert(hwnd);
      break;
    }
    // The desktop's own minimise, maximise and restore reach the window as
    // its system commands; a restore from minimised may maximise it again.
    // Compared with the state the desktop last had, not the window's: the
    // window may not have taken the previous command yet. A window that
    // belongs to another is hidden and brought back with its owner, as on
    // Windows, and is never minimised itself.
    case SDL_WINDOWEVENT_MINIMIZED:
      if (m_windows[hwnd]->Owned()) break;
      if (!m_windows[hwnd]->Minimized()) {
        NoteDesktopSizeState(hwnd, true, m_windows[hwnd]->Maximized());
        PostMessageW(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
      }
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      if (!m_windows[hwnd]->Maximized()) {
        NoteDesktopSizeState(hwnd, false, true);
        PostMessageW(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
      }
      break;
    case SDL_WINDOWEVENT_RESTORED:
      if (m_windows[hwnd]->Owned() && !m_windows[hwnd]->Maximized()) break;
      if (m_windows[hwnd]->Minimized() || m_windows[hwnd]->Maximized()) {
        NoteDesktopSizeState(hwnd, false, m_windows[hwnd]->Minimized() && m_windows[hwnd]->Maximized());
        PostMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
      }
      break;
  }
}

void SdlDisplay::NoteDesktopSizeState(HWND hwnd, bool minimized, bool maximized) {
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (minimized)
      m_minimizedByDesktop.insert(hwnd);
    else
      m_minimizedByDesktop.erase(hwnd);
  }
  m_windows[hwnd]->NoteDesktopSizeState(minimized, maximized, IsIconic(hwnd) != FALSE, IsZoomed(hwnd) != FALSE);
}

void SdlDisplay::Reconcile() {
  m_retiring.clear();
  const std::set<HWND> behindDesktop = m_desktopPlaces.LayerBehind();
  ForegroundGrant grant;
  std::vector<Collected> wanted = CollectTopLevels(m_layerForeground, m_layerCapture, grant);
  std::map<HWND, std::unique_ptr<PresentedWindow>> kept;
  // Back to front: a window shown without a window manager takes the
  // keyboard, and the front one should be the last to.
  for (auto c = wanted.rbegin(); c != wanted.rend(); ++c) {
    auto found = m_windows.find(c->hwnd);
    if (found != m_windows.end()) {
      found->second->Apply(c->state, behindDesktop.count(c->hwnd) == 0);
      kept[c->hwnd] = std::move(found->second);
      continue;
    }
    const auto owner = [&] {
      auto ownerKept = kept.find(c->owner);
      if (ownerKept != kept.end()) return ownerKept->second.get();
      auto ownerShown = m_windows.find(c->owner);
      return ownerShown != m_windows.end() ? ownerShown->second.get() : nullptr;
    };
    if (auto made = PresentedWindow::Create(c->state, c->owner != nullptr ? owner() : nullptr)) {
      kept[c->hwnd] = std::move(made);
      std::lock_guard<std::mutex> hold(m_mutex);
      m_damaged.insert(c->hwnd);
    }
  }
  PassKeyboardFromGoing(kept);
  m_windows = std::move(kept);  // hidden and destroyed windows go away here
  // The pair last asked for names windows; a handle used again later is another window.
  if (m_keyboardAsked.first != nullptr && m_windows.count(m_keyboardAsked.first) == 0) m_keyboardAsked = {};
  m_desktopPlaces.ForgetDestroyed();
  for (const Collected& c : wanted) {
    auto shown = m_windows.find(c.hwnd);
    if (shown == m_windows.end()) continue;
    auto owner = m_windows.find(c.owner);
    shown->second->SetOwner(owner != m_windows.end() ? owner->second.get() : nullptr);
  }
  std::vector<HWND> order;
  for (const Collected& c : wanted)
    if (m_windows.count(c.hwnd)) order.push_back(c.hwnd);
  // A window given the foreground comes in front of other programs' windows
  // too, with the keyboard: all of ours are restacked from the top.
  const auto granted = grant.count != m_foregroundGrants ? m_windows.find(grant.window) : m_windows.end();
  m_foregroundGrants = grant.count;
  if (granted != m_windows.end()) m_stacked.clear();
  Restack(std::move(order));
  if (granted != m_windows.end()) X11TakeKeyboard(granted->second->Window());
  std::lock_guard<std::mutex> hold(m_mutex);
  std::erase_if(m_minimizedByDesktop, [this](HWND hwnd) { return m_windows.count(hwnd) == 0; });
}

void SdlDisplay::Restack(std::vector<HWND> order) {
  // Each window not right behind its neighbour in front goes there, front
  // first, so the desktop's order of the windows follows the layer's.
  if (order == m_stacked) return;
  // The server carries each restack out as asked: its order is followed
  // through each move, as windows moved as one (an owner with the windows it
  // owns) keep a neighbour that is no longer right in front of them. A window
  // manager may restack otherwise (openbox lowers a window asked to go behind
  // another to the bottom, and raises a window it activates): under one,
  // every window whose neighbour in front changed is asked again.
  const bool followed = !X11KnownManager(m_helper).runs;
  std::vector<HWND> desktop = m_stacked;
  for (size_t i = 0; i < order.size(); ++i) {
    const HWND front = i == 0 ? nullptr : order[i - 1];
    const auto at = std::find(desktop.begin(), desktop.end(), order[i]);
    if (at != desktop.end() && (at == desktop.begin() ? nullptr : *(at - 1)) == front) continue;
    m_windows[order[i]]->PlaceBehind(front != nullptr ? m_windows[front].get() : nullptr);
    if (!followed) continue;
    if (at != desktop.end()) desktop.erase(at);
    desktop.insert(front != nullptr ? std::find(desktop.begin(), desktop.end(), front) + 1 : desktop.begin(), order[i]);
  }
  m_stacked = std::move(order);
}

std::vector<SDL_Window*> SdlDisplay::SdlWindows() const {
  std::vector<SDL_Window*> windows;
  for (const auto& [hwnd, window] : m_windows) windows.push_back(window->Window());
  return windows;
}

void SdlDisplay::SettleFocus() {
  if (!m_input.TakeFocusMoved()) return;
  SDL_Window* focused = SDL_GetKeyboardFocus();
  const HWND now = focused != nullptr ? WindowOf(SDL_GetWindowID(focused)) : nullptr;
  if (now != nullptr) {
    // Without a window manager SDL gives each window the keyboard as it
    // shows it; one that takes none gives it back to the foreground window.
    if (m_windows.at(now)->TakesKeyboard()) m_input.GiveFocus(now);
    return;
  }
  // The window that had it went (the foreground one gets it back), or the
  // user went to another program.
  if (X11KeyboardElsewhere(m_helper, SdlWindows())) m_input.GiveFocus(nullptr);
}

void SdlDisplay::PassKeyboardFromGoing(const std::map<HWND, std::unique_ptr<PresentedWindow>>& kept) {
  std::vector<SDL_Window*> going;
  for (const auto& [hwnd, window] : m_windows)
    if (window != nullptr) going.push_back(window->Window());
  if (going.empty()) return;
  SDL_Window* holder = X11KeyboardHolder(going);
  if (holder == nullptr) return;
  // X drops the keys typed while the focus is on no window, which it is from
  // the moment the window holding it goes until another is given it. The
  // heir is the foreground window, or else the nearest owner that stays.
  auto keptWindow = [&](SDL_Window* sdl) -> SDL_Window* {
    for (const auto& [hwnd, window] : kept)
      if (window->Window() == sdl) return sdl;
    return nullptr;
  };
  SDL_Window* heir = nullptr;
  if (auto foreground = kept.find(m_layerForeground); foreground != kept.end()) heir = foreground->second->Window();
  for (SDL_Window* owner = holder; heir == nullptr && owner != nullptr;) {
    auto gone = std::find_if(m_windows.begin(), m_windows.end(),
                             [&](const auto& entry) { return entry.second && entry.second->Window() == owner; });
    owner = gone != m_windows.end() ? gone->second->Owner() : nullptr;
    heir = keptWindow(owner);
  }
  if (heir == nullptr) return;
  X11PassKeyboard(heir);
  X11Sync(heir);
  for (auto& [hwnd, window] : m_windows)
    if (window != nullptr && window->Window() == holder) {
      window->Withdraw();
      m_retiring.push_back(std::move(window));
    }
}

// Who gives the player the keyboard: a person's act on a window of it takes
// the keyboard from another program, with or without a window manager (a
// click here; a restore from the tray and a second start are foreground
// grants, see Reconcile). The player's own changes (a window going, a box
// closing, a timer) leave another program's keyboard alone.
void SdlDisplay::KeepKeyboardWithForeground() {
  SDL_Window* focused = SDL_GetKeyboardFocus();
  const HWND has = focused != nullptr ? WindowOf(SDL_GetWindowID(focused)) : nullptr;
  const auto foreground = m_windows.find(m_layerForeground);
  // A press is kept until the window it activates is the foreground one.
  if (foreground == m_windows.end()) return;
  const bool pressed = std::exchange(m_keyboardForPress, false);
  if (has == m_layerForeground) return;
  // A minimised window has no keyboard on the desktop, and a window manager
  // asked for it would bring the window back; asked afresh once restored.
  if (foreground->second->Minimized()) {
    m_keyboardAsked = {};
    return;
  }
  const std::pair<HWND, HWND> now{m_layerForeground, has};
  if (now == m_keyboardAsked && !pressed) return;
  m_keyboardAsked = now;
  if (has == nullptr && !pressed && X11KeyboardElsewhere(m_helper, SdlWindows())) return;
  X11TakeKeyboard(foreground->second->Window());
}

void SdlDisplay::FollowCapture() {
  // SDL lets the pointer go at focus changes even while a button it saw
  // pressed is down; the grab then takes the release wherever it comes.
  const bool wanted = m_windows.count(m_layerCapture) != 0 || SDL_GetMouseState(nullptr, nullptr) != 0;
  if (wanted && !m_pointerGrab.Held()) m_pointerGrab.Grab(m_helper);
  if (!wanted) m_pointerGrab.Release();
  m_pointerGrab.Deliver();
}

void SdlDisplay::PresentDamaged() {
  const Uint32 now = SDL_GetTicks();
  if (now - m_lastPresent < m_refreshMs) return;  // at most once per refresh
  std::set<HWND> damaged;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    damaged.swap(m_damaged);
  }
  std::vector<PresentedWindow*> shown;
  {
    std::lock_guard<std::recursive_mutex> hold(gdi::GdiLock());
    for (HWND hwnd : damaged) {
      auto window = m_windows.find(hwnd);
      auto frame = State().framebuffers.find(hwnd);
      if (window == m_windows.end() || frame == State().framebuffers.end() || !frame->second) continue;
      window->second->Upload(*frame->second);
      shown.push_back(window->second.get());
    }
  }
  for (PresentedWindow* window : shown) window->Show();
  if (!shown.empty()) m_lastPresent = now;
}

}  // namespace pelko::display
