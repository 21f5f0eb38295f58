// What the control tests share: a parent window that records what its
// controls tell it and lets a test answer, a message pump, injected input at
// a control's client point, and the comparison with reviewed pictures.
#pragma once

#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "user/input_injection.h"

// One message the parent received from a control.
struct Heard {
  UINT message;  // WM_NOTIFY, WM_HSCROLL, WM_VSCROLL, WM_COMMAND, WM_DRAWITEM
  UINT code;     // the notification code, the scroll code or the command's notification
  int value;     // the scroll position, the item of a list notification, the id of a command
};

// A test's own answer to a message reaching the parent; nullopt leaves it to the default.
using ParentHandler = std::function<std::optional<LRESULT>(UINT message, WPARAM wParam, LPARAM lParam)>;

class ControlTest : public ::testing::Test {
 public:
  ParentHandler handler;
  HWND parent = nullptr;

 protected:
  void SetUp() override;
  void TearDown() override;

  // A visible top-level parent at a screen point, the foreground window.
  HWND MakeParent(int x, int y, int width, int height);
  // A child control of the parent.
  HWND MakeControl(LPCWSTR className, DWORD style, int x, int y, int width, int height, int id = 100,
                   DWORD exStyle = 0);

  // What the parent heard since the last call (and forgets it).
  std::vector<Heard> TakeHeard();
  // Only the codes of the WM_NOTIFY messages heard.
  std::vector<UINT> TakeNotifyCodes();

  // The user at a point of a window's client area.
  void MoveTo(HWND window, int x, int y);
  void Press(HWND window, int x, int y, PelkoMouseButton button = PELKO_BUTTON_LEFT);
  void Release(HWND window, int x, int y, PelkoMouseButton button = PELKO_BUTTON_LEFT);
  void Click(HWND window, int x, int y, PelkoMouseButton button = PELKO_BUTTON_LEFT);
  void Tap(UINT key, const std::vector<UINT>& held = {});
  void Pump();
  // Runs the message loop until the layer's clock has moved `ms` on.
  void PumpFor(unsigned ms);
  // Paints everything pending and compares the top-level window's picture with
  // golden/<name>.png.
  void ExpectPicture(HWND topLevel, const std::string& name);
};
