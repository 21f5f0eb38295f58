// What the tests of the interactive display share: an X server started
// before any window exists (so that the layer chooses SDL for the process),
// and a message pump that waits for something to happen.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>

#include "display/display_backend.h"
#include "xvfb_session.h"

// The test's X server; empty Display() when it did not start.
XvfbSession& TestXvfb();

// Whether the window manager the test program is built with
// (TEST_WINDOW_MANAGER) manages windows on the test's X server.
bool TestWindowManagerReady();

#define NEED_XVFB()                                                                          \
  do {                                                                                       \
    if (TestXvfb().Display().empty())                                                        \
      GTEST_SKIP() << "no X server for the test: " << TestXvfb().Failure();                  \
    if (!PelkoDisplayIsInteractive()) GTEST_SKIP() << "SDL did not start on the X server"; \
  } while (0)

// The tests' own top-level windows: the class registered on first use, the
// window made with it; and their WM_PAINT, one colour over what needs paint,
// so that a screen capture tells which window's pixels it shows. Shared, so
// that each test's window differs only in what its procedure records.
HWND MakeTestWindow(WNDPROC proc, const WCHAR* className, const WCHAR* title, DWORD style, int x, int y, int width,
                    int height, HWND owner = nullptr);
void PaintInOneColour(HWND hwnd, COLORREF colour);

// Handles this thread's messages (translating keys, as a message loop does)
// until `done` holds or the time is up.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);
