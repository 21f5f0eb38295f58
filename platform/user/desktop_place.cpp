#include "user/desktop_place.h"

#include "user/messages.h"
#include "user/user_state.h"
#include "user/window.h"

bool PelkoTakeDesktopPlace(HWND window, const RECT& rect, std::function<void()> taken) {
  // A message that asks nothing of the window carries the move to its
  // thread: the move is made as its answer comes, on that thread.
  auto move = [window, rect, taken = std::move(taken)](LRESULT) {
    SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
    taken();
  };
  return PelkoQueueSentMessage(window, WM_NULL, 0, 0, std::move(move)) != nullptr;
}
