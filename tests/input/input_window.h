// Windows for input tests: they log what they receive, answer WM_NCHITTEST as
// a test tells them, and the test plays the user through the injection calls.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <vector>

#include "user/input_injection.h"

struct Seen {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Every message the test windows receive, in order.
std::vector<Seen>& InputLog();
// The logged messages of the given kinds, taking them out of the log.
std::vector<Seen> TakeLogged(std::initializer_list<UINT> kinds);
std::vector<UINT> TakeMessages(std::initializer_list<UINT> kinds);

// A hook a test sets for its windows: handles a message itself (answer in
// `result`, true) or leaves it to DefWindowProc (false).
using InputHook = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT& result)>;
void SetInputHook(InputHook hook);

// A visible window at (x, y) on the screen (a child: in its parent's client area).
HWND MakeInputWindow(int x, int y, int width, int height, HWND parent = nullptr, bool doubleClicks = false,
                     DWORD style = 0);
// Dispatches everything queued for this thread, translating keys as a message loop does.
void Pump();

// One click at a screen point.
void Click(int x, int y, PelkoMouseButton button = PELKO_BUTTON_LEFT);
// Presses and releases a key, with modifiers (sided VK codes) held around it.
void Tap(UINT key, const std::vector<UINT>& held = {});

// Leaves no window, hook, capture, held key or logged message to the next test.
class InputTest : public ::testing::Test {
 protected:
  void TearDown() override;
};
