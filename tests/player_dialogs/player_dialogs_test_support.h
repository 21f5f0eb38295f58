// What the player dialog tests share: the application object whose profile
// is the player's, a stand-in main window that records what the dialogs send
// it and runs the test's steps inside a modal loop, and the checks of a
// dialog's picture and layout.
#pragma once

#include <gtest/gtest.h>
#include <afxwin.h>

#include <functional>
#include <string>
#include <vector>

namespace dialogs_test {

// The application object (profile HKCU\Software\Pelko).
CWinApp& App();

// A message the stand-in main window received.
struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A top-level window standing in for the main window: the dialogs' owner.
class OwnerWindow {
 public:
  OwnerWindow();
  ~OwnerWindow();
  HWND Handle() const { return m_hwnd; }
  CWnd* Wnd() { return CWnd::FromHandle(m_hwnd); }
  // Every message of interest received so far (WM_COMMAND, WM_DEVICECHANGE, keys, WM_USER and above).
  std::vector<Received>& Log();
  size_t Count(UINT message, WPARAM wParam = (WPARAM)-1) const;
  // Runs the steps once the modal loop that follows is running.
  void RunInModalLoop(std::function<void()> steps);
  // What the window does with a message besides recording it (WM_TIMER too).
  std::function<void(UINT, WPARAM, LPARAM)> onMessage;

 private:
  HWND m_hwnd = nullptr;
};

// Handles this thread's messages as a modal loop does, for about ms virtual
// milliseconds or until done holds.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000);
void PumpFor(int ms);

CString ItemText(HWND dialog, int id);
bool IsShown(HWND dialog, int id);
bool IsEnabled(HWND dialog, int id);
void Press(HWND dialog, int id);

// Every visible control lies inside the dialog's client area, no two overlap
// (group boxes aside), and every button's and static's text fits its control.
void ExpectTidyLayout(HWND dialog);
// Compares the dialog with golden/<name>.png; the picture is also left in the temp folder for a look.
void ExpectLooksLike(HWND dialog, const std::string& name);

// Registers the class that the scan dialog's template names.
void RegisterScanDialogClass();

}  // namespace dialogs_test
