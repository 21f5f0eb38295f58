#include "display/presented_window.h"

#include <algorithm>
#include <cstring>

#include "display/x11_drop_targets.h"
#include "display/x11_window_geometry.h"
#include "display/x11_window_state.h"
#include "gdi/rectangles.h"

namespace pelko::display {

namespace {

// How long a window manager may take to map a window before the display
// thread goes on without waiting for it; the window shows when it is mapped.
constexpr int kMapPatienceMs = 10000;
// How long a window manager may take to carry out a move or size; a screen
// still showing the window otherwise after that refused or changed it.
constexpr uint32_t kAskPatienceMs = 10000;

bool SameShape(const std::optional<std::vector<RECT>>& a, const std::optional<std::vector<RECT>>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  return std::equal(a->begin(), a->end(), b->begin(), b->end(),
                    [](const RECT& x, const RECT& y) { return EqualRect(&x, &y) != FALSE; });
}

}  // namespace

bool TopLevelState::operator==(const TopLevelState& other) const {
  return EqualRect(&rect, &other.rect) && minimized == other.minimized && maximized == other.maximized &&
         topmost == other.topmost && takesKeyboard == other.takesKeyboard && takesDrops == other.takesDrops &&
         taskbarTab == other.taskbarTab && title == other.title && SameShape(shape, other.shape);
}

std::unique_ptr<PresentedWindow> PresentedWindow::Create(const TopLevelState& state, const PresentedWindow* owner) {
  std::unique_ptr<PresentedWindow> made(new PresentedWindow);
  const int width = std::max<int>(1, state.rect.right - state.rect.left);
  const int height = std::max<int>(1, state.rect.bottom - state.rect.top);
  Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
  if (!state.taskbarTab) flags |= SDL_WINDOW_SKIP_TASKBAR;
  if (state.topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  made->m_window = SDL_CreateWindow(state.title.c_str(), state.rect.left, state.rect.top, width, height, flags);
  if (made->m_window == nullptr) return nullptr;
  made->m_renderer = SDL_CreateRenderer(made->m_window, -1, 0);
  if (made->m_renderer == nullptr) return nullptr;
  made->m_applied = state;
  made->m_shown = state.rect;
  made->ApplyShape(state.shape);
  X11DrawsOwnFrame(made->m_window);  // the layer's windows draw their frames themselves, as WS_POPUP ones
  if (!state.takesKeyboard) X11RefuseKeyboard(made->m_window);
  if (!state.takesDrops) X11TakeDrops(made->m_window, false);
  made->SetOwner(owner);  // before the map: a manager places and stacks it by its owner
  // Mapped first with a bounded wait: SDL's show then finds it mapped and
  // does not wait itself.
  if (X11MapWithin(made->m_window, kMapPatienceMs)) SDL_ShowWindow(made->m_window);
  if (state.maximized) made->Maximize();
  if (state.minimized) SDL_MinimizeWindow(made->m_window);
  return made;
}

PresentedWindow::~PresentedWindow() {
  if (m_texture) SDL_DestroyTexture(m_texture);
  if (m_renderer) SDL_DestroyRenderer(m_renderer);
  if (m_window) SDL_DestroyWindow(m_window);
}

void PresentedWindow::NoteDesktopSizeState(bool minimized, bool maximized, bool layerMinimized,
                                           bool layerMaximized) {
  m_layerBeforeDesktop = SizeState{layerMinimized, layerMaximized};
  m_applied.minimized = minimized;
  m_applied.maximized = maximized;
}

void PresentedWindow::Apply(const TopLevelState& wanted, bool layerTookDesktopPlaces) {
  TopLevelState state = wanted;
  if (!layerTookDesktopPlaces) state.rect = m_applied.rect;
  const bool layerBehindDesktop = m_layerBeforeDesktop && state.minimized == m_layerBeforeDesktop->minimized &&
                                  state.maximized == m_layerBeforeDesktop->maximized;
  if (!layerBehindDesktop) m_layerBeforeDesktop.reset();
  if (state == m_applied) return;
  // The size state first: a window manager gives a restored window its old
  // rectangle, which the layer's then replaces.
  if (!layerBehindDesktop && (state.minimized != m_applied.minimized || state.maximized != m_applied.maximized)) {
    // A manager gives a restored window a rectangle of its own first.
    NoteAsk(m_applied.rect);
    NoteAsk(state.rect);
    if (state.minimized) {
      SDL_MinimizeWindow(m_window);
    } else {
      // A window the manager minimised is unmapped; SDL's restore maps it.
      const bool mapped = !m_applied.minimized || X11MapWithin(m_window, kMapPatienceMs);
      if (mapped && (m_applied.minimized || !state.maximized)) {
        SDL_RestoreWindow(m_window);
        SDL_SetWindowResizable(m_window, SDL_FALSE);
      }
      if (state.maximized) Maximize();
    }
  }
  const RECT& was = m_applied.rect;
  if (!EqualRect(&state.rect, &was)) NoteAsk(state.rect);
  if (state.rect.left != was.left || state.rect.top != was.top)
    SDL_SetWindowPosition(m_window, state.rect.left, state.rect.top);
  if (state.rect.right - state.rect.left != was.right - was.left ||
      state.rect.bottom - state.rect.top != was.bottom - was.top) {
    const int width = std::max<int>(1, state.rect.right - state.rect.left);
    const int height = std::max<int>(1, state.rect.bottom - state.rect.top);
    if (!X11AskSizeOnly(m_window, width, height)) SDL_SetWindowSize(m_window, width, height);
  }
  if (state.title != m_applied.title) SDL_SetWindowTitle(m_window, state.title.c_str());
  if (state.topmost != m_applied.topmost) SDL_SetWindowAlwaysOnTop(m_window, state.topmost ? SDL_TRUE : SDL_FALSE);
  if (state.taskbarTab != m_applied.taskbarTab) ApplyTaskbarTab(state.taskbarTab);
  if (state.takesDrops != m_applied.takesDrops) X11TakeDrops(m_window, state.takesDrops);
  if (!SameShape(state.shape, m_applied.shape)) ApplyShape(state.shape);
  const SizeState desktop{m_applied.minimized, m_applied.maximized};
  m_applied = state;
  if (layerBehindDesktop) {
    m_applied.minimized = desktop.minimized;
    m_applied.maximized = desktop.maximized;
  }
}

void PresentedWindow::Maximize() {
  // SDL tells the desktop that a window it was not asked to make resizable
  // keeps its size, and a window manager then declines to maximise it.
  SDL_SetWindowResizable(m_window, SDL_TRUE);
  SDL_MaximizeWindow(m_window);
}

void PresentedWindow::NoteAsk(const RECT& rect) {
  m_askedPlaces.push_back(POINT{rect.left, rect.top});
  m_askedSizes.push_back(SIZE{rect.right - rect.left, rect.bottom - rect.top});
  m_lastAskTicks = SDL_GetTicks();
}

PresentedWindow::DesktopChange PresentedWindow::ChangedByDesktop(const RECT& screen, uint32_t now) const {
  const RECT& rect = m_applied.rect;
  const POINT place{screen.left, screen.top};
  const SIZE size{screen.right - screen.left, screen.bottom - screen.top};
  const auto samePlace = [&](const POINT& p) { return p.x == place.x && p.y == place.y; };
  const auto sameSize = [&](const SIZE& s) { return s.cx == size.cx && s.cy == size.cy; };
  DesktopChange change{!samePlace(POINT{rect.left, rect.top}),
                       !sameSize(SIZE{rect.right - rect.left, rect.bottom - rect.top})};
  if (now - m_lastAskTicks >= kAskPatienceMs) return change;
  change.place = change.place && !samePlace(POINT{m_shown.left, m_shown.top}) &&
                 std::none_of(m_askedPlaces.begin(), m_askedPlaces.end(), samePlace);
  change.size = change.size && !sameSize(SIZE{m_shown.right - m_shown.left, m_shown.bottom - m_shown.top}) &&
                std::none_of(m_askedSizes.begin(), m_askedSizes.end(), sameSize);
  return change;
}

void PresentedWindow::NoteShown() {
  m_shown = m_applied.rect;
  m_askedPlaces.clear();
  m_askedSizes.clear();
}

void PresentedWindow::TakeDesktopChange(const RECT& screen, DesktopChange change) {
  RECT& rect = m_applied.rect;
  if (change.place) {
    OffsetRect(&rect, screen.left - rect.left, screen.top - rect.top);
    m_askedPlaces.clear();
  }
  if (change.size) {
    rect.right = rect.left + screen.right - screen.left;
    rect.bottom = rect.top + screen.bottom - screen.top;
    m_askedSizes.clear();
  }
  m_shown = screen;
}

void PresentedWindow::SetOwner(const PresentedWindow* owner) {
  SDL_Window* window = owner != nullptr ? owner->m_window : nullptr;
  if (window == m_owner) return;
  m_owner = window;
  X11SetOwner(m_window, window);
}

void PresentedWindow::ApplyShape(const std::optional<std::vector<RECT>>& shape) { X11SetShape(m_window, shape); }

void PresentedWindow::ApplyTaskbarTab(bool tab) { X11SetSkipTaskbar(m_window, !tab); }

void PresentedWindow::PlaceBehind(const PresentedWindow* front) {
  X11PlaceBehind(m_window, front != nullptr ? front->m_window : nullptr);
}

void PresentedWindow::Upload(const gdi::Bitmap& frame) {
  if (frame.bitsPerPixel != 32) return;
  if (m_texture == nullptr || m_textureWidth != frame.width || m_textureHeight != frame.height) {
    if (m_texture) SDL_DestroyTexture(m_texture);
    m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frame.width,
                                  frame.height);
    if (m_texture == nullptr) return;
    m_textureWidth = frame.width;
    m_textureHeight = frame.height;
  }
  // Framebuffers are top-down B,G,R,A rows: ARGB8888 in memory order.
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(m_texture, nullptr, &pixels, &pitch) != 0) return;
  const int bytes = frame.width * 4;
  for (int y = 0; y < frame.height; ++y)
    std::memcpy(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch, frame.Row(y), bytes);
  SDL_UnlockTexture(m_texture);
  m_uploaded = true;
}

void PresentedWindow::Show() {
  if (!m_uploaded) return;
  SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
  SDL_RenderPresent(m_renderer);
}

}  // namespace pelko::display
