/*
 * Plays the sample broadcast before each test and starts the player only when a test asks.
 */
#include "live_main_window.h"

using namespace shell_test;

namespace live_window {

void LiveMainWindow::SetUp() { LiveEnvironment::PlaySampleBroadcast(); }

void LiveMainWindow::TearDown() {
  // No main window remains if the test never started one or already closed it.
  if (App().GetMainWndHandle() != nullptr) ClosePlayer();
}

CMenuWnd* LiveMainWindow::StartWindow() {
  CMenuWnd* window = StartPlayer();
  if (window == nullptr) return nullptr;
  KeepPlaylistInHome(window);
  AfxGetApp()->WriteProfileInt(u"Settings\\general", u"region", 31);
  return window;
}

}  // namespace live_window
