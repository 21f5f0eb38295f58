// What the tests ask the X server directly (kept apart from the tests, whose
// names Xlib's macros would clash with).
#pragma once

#include <string>

// Sends the window manager's close request (WM_DELETE_WINDOW) to the window
// with this title.
bool AskToClose(const std::string& display, const char* title);
// The screen saver's state by the X screen-saver extension: SaverOn or not.
constexpr int SaverOn = 1;
int SaverState(const std::string& display);
