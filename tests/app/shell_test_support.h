// The real application object and main window in the test program: the main
// window records the hand-overs it gets, and the helpers start and close the
// player on the test's thread, pumping its messages.
#pragma once

#include <afxwin.h>

#include <functional>
#include <string>
#include <vector>

#include "QuarnApp.h"
#include "first_start_support.h"

namespace shell_test {

class RecordingMenuWnd : public CMenuWnd {
 public:
  int ImportIepgFile(const CString& path) override;
  void OpenCommandLinePath(const CString& path) override;
  using CMenuWnd::FrameControlWindow;
};

class ShellTestApp : public CQuarnApp {
 public:
  std::vector<CString> imports;
  std::vector<CString> opens;
  // The main window also imports and opens what it is handed, as the player does.
  bool actOnHandOvers = false;

 protected:
  CMenuWnd* NewMainWindow() override { return new RecordingMenuWnd; }
};

ShellTestApp& App();

// Starts the player with that command line (the part after the program);
// the main window, or NULL when the start failed (and ExitInstance ran).
// The docked channel window opens only when asked for.
CMenuWnd* StartPlayer(const WCHAR* commandLine = u"", bool channelWindow = false);
using app_test::KeepPlaylistInHome;
// Closes the main window as its close button does and ends the application.
void ClosePlayer();
using app_test::PumpUntil;
// The message boxes shown since the last call, as "caption: text".
std::vector<std::string> TakeMessageBoxes();

}  // namespace shell_test
