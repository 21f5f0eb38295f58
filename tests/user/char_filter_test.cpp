// PeekMessage narrowed to WM_CHAR, as an edit that refuses a character
// drops what was typed on after it: only that window's characters go, in
// order, and every other message keeps its place.
#include <gtest/gtest.h>

#include <vector>

#include "test_window.h"

namespace {

TEST(Queue, ACharacterFilterTakesOnlyTheWindowsTypedCharacters) {
  HWND edit = MakeTestWindow();
  HWND other = MakeTestWindow();
  PostMessageW(edit, WM_KEYDOWN, 'X', 0);
  PostMessageW(edit, WM_CHAR, 'x', 0);
  PostMessageW(other, WM_CHAR, 'o', 0);
  PostMessageW(edit, WM_KEYUP, 'X', 0);
  PostMessageW(edit, WM_CHAR, 'y', 0);
  PostMessageW(edit, WM_USER + 1, 0, 0);

  MSG msg;
  std::vector<WPARAM> dropped;
  while (PeekMessageW(&msg, edit, WM_CHAR, WM_CHAR, PM_REMOVE)) dropped.push_back(msg.wParam);
  EXPECT_EQ(dropped, (std::vector<WPARAM>{'x', 'y'}));

  std::vector<std::pair<UINT, WPARAM>> left;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    if (msg.message != WM_PAINT && msg.message != WM_TIMER) left.push_back({msg.message, msg.wParam});
    else DispatchMessageW(&msg);
  EXPECT_EQ(left, (std::vector<std::pair<UINT, WPARAM>>{
                      {WM_KEYDOWN, 'X'}, {WM_CHAR, 'o'}, {WM_KEYUP, 'X'}, {WM_USER + 1, 0}}));
  DestroyWindow(other);
  DestroyWindow(edit);
}

}  // namespace
