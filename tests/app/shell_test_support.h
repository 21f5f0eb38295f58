// The real application object and main window in the test program: the main
// window records the hand-overs it gets, and the helpers start and close the
// player on the test's thread, pumping its messages.
#pragma once

#include <afxwin.h>

#include <functional>
#include <string>
#include <vector>

#include "QuarnApp.h"

namespace shell_test {

class RecordingMenuWnd : public CMenuWnd {
 public:
  int ImportIepgFile(const CString& path) override;
  void OpenCommandLinePath(const CString& path) override;
};

class ShellTestApp : public CQuarnApp {
 public:
  std::vector<CString> imports;
  std::vector<CString> opens;

 protected:
  CMenuWnd* NewMainWindow() override { return new RecordingMenuWnd; }
};

ShellTestApp& App();

// Starts the player with that command line (the part after the program);
// the main window, or NULL when the start failed (and ExitInstance ran).
// The docked channel window opens only when asked for.
CMenuWnd* StartPlayer(const WCHAR* commandLine = u"", bool channelWindow = false);
// The window keeps its play list in the test's home rather than in the
// program folder, which every test program of the folder shares.
void KeepPlaylistInHome(CMenuWnd* window);
// Closes the main window as its close button does and ends the application.
void ClosePlayer();
// Dispatches the thread's messages until the condition holds or the time is up.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 10000);
// The message boxes shown since the last call, as "caption: text".
std::vector<std::string> TakeMessageBoxes();

}  // namespace shell_test
