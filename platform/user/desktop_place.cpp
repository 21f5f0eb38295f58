#include "user/desktop_place.h"

#include "user/messages.h"
#include "user/user_state.h"
#include "user/window.h"

bool PelkoTakeDesktopPlace(HWND window, const RECT& rect, bool moved, bool sized, std::function<void()> taken) {
  // A message that asks nothing of the window carries the move to its
  // thread: the move is made as its answer comes, on that thread.
  const UINT keep = (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE);
  auto move = [window, rect, keep, taken = std::move(taken)](LRESULT) {
    SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 keep | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
    taken();
  };
  return PelkoQueueSentMessage(window, WM_NULL, 0, 0, std::move(move)) != nullptr;
}
