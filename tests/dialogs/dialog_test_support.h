// Helpers of the dialog and control tests: running the queue, playing the
// user, recording what parents hear, and comparing windows with pictures.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "user/input_injection.h"

// Dispatches everything queued for this thread through the dialog's keyboard
// interface (when a dialog is given), then paints what is due.
void Pump(HWND dialog = nullptr);
void Click(HWND window, int x, int y);
void Tap(UINT key, const std::vector<UINT>& held = {});
void Type(const std::u16string& text);

// WM_COMMAND notifications a test dialog procedure received.
struct Notification {
  int id;
  int code;
  bool operator==(const Notification&) const = default;
};
std::vector<Notification>& Notifications();
// A dialog procedure that records WM_COMMAND and ends the dialog on IDOK and IDCANCEL.
INT_PTR CALLBACK RecordingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The id of the focused control, 0 for none.
int FocusedId();

// Compares a top-level window with golden/<name>.png; the window's image is
// also left in the temporary folder for a look.
void ExpectLooksLike(HWND topLevel, const std::string& name);

// Destroys the test's leftover windows and resets input.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};
