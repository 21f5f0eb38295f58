// One top-level window as the desktop sees it: a borderless SDL window at the
// window's screen rectangle, its framebuffer in a streaming texture, its
// window region as the X shape. Used on the display thread only.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "base/wintypes.h"
#include "gdi/surface.h"

namespace pelko::display {

// What the layer says a top-level window should look like on the desktop.
struct TopLevelState {
  RECT rect{};
  bool minimized = false;
  bool maximized = false;
  bool topmost = false;
  bool taskbarTab = true;
  bool takesKeyboard = true;                // false for tooltips, menus and lists that drop down
  bool takesDrops = true;                   // false while the layer holds the window off (a modal window's owner)
  std::string title;                        // UTF-8
  std::optional<std::vector<RECT>> shape;   // window coordinates; none: the whole rectangle
  bool operator==(const TopLevelState&) const;
};

class PresentedWindow {
 public:
  // `owner`: the shown window the layer's window belongs to, or null.
  static std::unique_ptr<PresentedWindow> Create(const TopLevelState& state, const PresentedWindow* owner);
  ~PresentedWindow();
  PresentedWindow(const PresentedWindow&) = delete;
  PresentedWindow& operator=(const PresentedWindow&) = delete;

  uint32_t Id() const { return SDL_GetWindowID(m_window); }
  // Brings the desktop window to the layer's state. While the layer's window
  // has not yet taken a place the desktop gave it, its rectangle is an old
  // one and the desktop's stays.
  void Apply(const TopLevelState& state, bool layerTookDesktopPlaces = true);
  // The rectangle the window has on the desktop as far as the layer knows:
  // the one it last asked for, or the desktop's own since.
  const RECT& Rect() const { return m_applied.rect; }
  // What of the screen's rectangle the desktop made itself, judged apart for
  // the place and the size: one that differs from Rect() and is neither the
  // one the screen showed last nor one asked since. Within a while of the
  // last ask the others are the layer's own on their way: a window manager
  // carries asks out in its own time, may move before it sizes, and a move
  // of its own may come between an ask and its carrying out.
  struct DesktopChange {
    bool place = false, size = false;
  };
  DesktopChange ChangedByDesktop(const RECT& screen, uint32_t now) const;
  // Takes the place, the size or both from the screen; what the layer asked
  // of the other stays on its way.
  void TakeDesktopChange(const RECT& screen, DesktopChange change);
  // The screen shows the window at Rect().
  void NoteShown();
  // The shown window it belongs to (null: none), told to the desktop.
  void SetOwner(const PresentedWindow* owner);
  bool Owned() const { return m_owner != nullptr; }
  SDL_Window* Owner() const { return m_owner; }
  // The desktop minimised, maximised or restored the window itself. While
  // the layer's window keeps the size state it had then (it has not taken the
  // system command yet), that state is not pushed back: it would undo the
  // desktop's change.
  void NoteDesktopSizeState(bool minimized, bool maximized, bool layerMinimized, bool layerMaximized);
  // The size state the desktop window has now.
  bool Minimized() const { return m_applied.minimized; }
  bool Maximized() const { return m_applied.maximized; }
  bool TakesKeyboard() const { return m_applied.takesKeyboard; }
  SDL_Window* Window() const { return m_window; }
  // Takes the window off the screen before it goes.
  void Withdraw() { SDL_HideWindow(m_window); }
  // Stacks the desktop window right behind another one, or in front of all.
  void PlaceBehind(const PresentedWindow* front);
  // Copies the framebuffer into the texture (caller holds the GDI lock) ...
  void Upload(const gdi::Bitmap& frame);
  // ... and shows it.
  void Show();

 private:
  PresentedWindow() = default;
  void NoteAsk(const RECT& rect);
  void ApplyShape(const std::optional<std::vector<RECT>>& shape);
  void ApplyTaskbarTab(bool tab);
  // Asks the desktop to maximise the window, which a window manager may then do.
  void Maximize();

  SDL_Window* m_window = nullptr;
  SDL_Renderer* m_renderer = nullptr;
  SDL_Texture* m_texture = nullptr;
  int m_textureWidth = 0, m_textureHeight = 0;
  bool m_uploaded = false;
  // The rectangle the screen last showed as the layer knew it, the places
  // and sizes asked since, and when the last was asked (SDL_GetTicks).
  RECT m_shown{};
  std::vector<POINT> m_askedPlaces;
  std::vector<SIZE> m_askedSizes;
  uint32_t m_lastAskTicks = 0;
  TopLevelState m_applied;
  SDL_Window* m_owner = nullptr;
  struct SizeState {
    bool minimized, maximized;
  };
  std::optional<SizeState> m_layerBeforeDesktop;
};

}  // namespace pelko::display
