#include "display/desktop_places.h"

#include "display/x11_window_geometry.h"
#include "gdi/rectangles.h"
#include "user/desktop_place.h"
#include "user/window.h"

namespace pelko::display {

void DesktopPlaces::NoteConfigured(HWND hwnd) { m_reported.insert(hwnd); }

void DesktopPlaces::Settle(const std::map<HWND, std::unique_ptr<PresentedWindow>>& windows) {
  const uint32_t now = SDL_GetTicks();
  for (auto reported = m_reported.begin(); reported != m_reported.end();) {
    const auto shown = windows.find(*reported);
    if (shown == windows.end()) {
      reported = m_reported.erase(reported);
      continue;
    }
    PresentedWindow& window = *shown->second;
    const HWND hwnd = *reported;
    // The size states are the desktop's system commands, and a minimised
    // window has no place on the screen.
    const std::optional<RECT> screen =
        window.Minimized() || window.Maximized() ? std::nullopt : X11WindowRectNow(window.Window());
    if (!screen || EqualRect(&*screen, &window.Rect())) {
      if (screen) window.NoteShown();
      reported = m_reported.erase(reported);
      continue;
    }
    // The desktop's move and the layer's size (or the other way round) are
    // judged apart: a move seen while the layer's resize is on its way
    // leaves that size to come. Until the screen shows it, it is read again.
    const PresentedWindow::DesktopChange change = window.ChangedByDesktop(*screen, now);
    if (change.place || change.size) {
      window.TakeDesktopChange(*screen, change);
      const uint64_t handed = ++m_handed[hwnd];
      PelkoTakeDesktopPlace(hwnd, window.Rect(), change.place, change.size, [this, hwnd, handed] {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_taken[hwnd] = handed;
      });
    }
    if (EqualRect(&*screen, &window.Rect()))
      reported = m_reported.erase(reported);
    else
      ++reported;
  }
}

std::set<HWND> DesktopPlaces::LayerBehind() {
  std::set<HWND> behind;
  std::lock_guard<std::mutex> hold(m_mutex);
  for (const auto& [hwnd, handed] : m_handed) {
    const auto taken = m_taken.find(hwnd);
    if (taken == m_taken.end() || taken->second < handed) behind.insert(hwnd);
  }
  return behind;
}

void DesktopPlaces::ForgetDestroyed() {
  const auto destroyed = [](const auto& entry) { return !IsWindow(entry.first); };
  std::erase_if(m_handed, destroyed);
  std::lock_guard<std::mutex> hold(m_mutex);
  std::erase_if(m_taken, destroyed);
}

}  // namespace pelko::display
