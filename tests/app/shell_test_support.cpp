#include "shell_test_support.h"

#include "base/unicode.h"
#include "first_start_support.h"

namespace shell_test {

namespace {
ShellTestApp theApp;
}

int RecordingMenuWnd::ImportIepgFile(const CString& path) {
  App().imports.push_back(path);
  return App().actOnHandOvers ? CMenuWnd::ImportIepgFile(path) : 1;
}

void RecordingMenuWnd::OpenCommandLinePath(const CString& path) {
  App().opens.push_back(path);
  if (App().actOnHandOvers) CMenuWnd::OpenCommandLinePath(path);
}

ShellTestApp& App() { return theApp; }

CMenuWnd* StartPlayer(const WCHAR* commandLine, bool channelWindow) {
  App().imports.clear();
  App().opens.clear();
  App().actOnHandOvers = false;
  app_test::DeclineTheScanQuestion(kScanQuestionText);
  // The window is measured without the docked channel window unless a test asks for it
  // (a player closed earlier may have stored either).
  app_test::ShowChannelWindowAtStart(channelWindow);
  return app_test::StartMainWindow(App(), commandLine);
}

void ClosePlayer() { app_test::CloseMainWindow(App()); }

std::vector<std::string> TakeMessageBoxes() {
  std::vector<std::string> boxes;
  for (const PelkoMessageBoxRecord& box : PelkoMessageBoxHistory())
    boxes.push_back(PelkoUtf16ToUtf8(box.caption) + ": " + PelkoUtf16ToUtf8(box.text));
  PelkoClearMessageBoxHistory();
  return boxes;
}

}  // namespace shell_test
