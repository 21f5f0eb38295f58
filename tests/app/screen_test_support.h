// What the main window's tests on a real X screen share: the screen's size,
// xdotool for the pointer and keys, the region a first start finds, and the
// screen held against the window's framebuffer.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "screen_capture.h"

class CMenuWnd;

namespace screen_test {

constexpr int kScreenWidth = 800, kScreenHeight = 600;  // the size sdl_test_support starts Xvfb with

// A file in the test's home, where screenshots are kept.
std::string HomeFile(const std::string& name);

void Xdotool(const std::vector<std::string>& args);

// The region's channels there from the start, so that no scan question waits
// on the screen for a person. The application has no profile key before it
// starts, so the value goes straight into the registry.
void GiveTheFirstStartARegion(DWORD region);

// The player started with region 31's channels and tuned to the one at
// `khz`; null when it did not start.
CMenuWnd* StartOnAStation(int khz);

// The screen once the frame (outside the moving picture) shows what the
// window's framebuffer holds; kept as <name>_screen.png. A mismatch is
// reported as a test failure.
ScreenPicture FrameOnScreen(CMenuWnd* window, const std::string& name);

// The window's title in UTF-8, as the X server and xdotool name it.
std::string Utf8Title(HWND window);

// Whether the keys a person types now go to the window: X gives its focus to
// the window of that title. The layer may have made a window foreground
// before the X server moved the focus.
bool HoldsTheKeyboardAtX(HWND window);

// Whether the whole window is on the screen as its framebuffer holds it (a
// window in front would hide part of it), allowing for the clock's digits.
bool WholeOnScreen(HWND window, const ScreenPicture& screen);

}  // namespace screen_test
