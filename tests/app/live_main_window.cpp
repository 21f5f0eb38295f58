#include "live_main_window.h"

#include <cstdlib>
#include <filesystem>

#include "ChannelLookup.h"
#include "base/unicode.h"
#include "device/tuner_control.h"
#include "display/framebuffer.h"

using namespace shell_test;

namespace live_window {

int StationIndex(int khz) {
  for (int index = 0; index < GetChannelCount(); ++index) {
    int stationKHz = 0, rate = 0;
    CString broadcaster, station;
    if (GetChannelInfo(index, &stationKHz, &broadcaster, &station, &rate) && stationKHz == khz) return index;
  }
  return -1;
}

void LiveMainWindow::SetUp() {
  setenv("PELKO_AUDIO", "null", 1);
  PelkoTunerSetPresence(true, false);
  setenv("PELKO_TUNER_DIR", SAMPLE_BROADCAST, 1);
  PelkoTunerReloadBroadcast();
}

void LiveMainWindow::TearDown() {
  if (App().GetMainWndHandle() != nullptr) ClosePlayer();
}

CMenuWnd* LiveMainWindow::StartWindow() {
  CMenuWnd* window = StartPlayer();
  if (window == nullptr) return nullptr;
  KeepPlaylistInHome(window);
  AfxGetApp()->WriteProfileInt(u"Settings\\general", u"region", 31);
  return window;
}

void LiveMainWindow::Keep(HWND window, const std::string& name) {
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  PelkoSaveWindowImage(window, PelkoUtf8ToUtf16(path).c_str());
  if (const char* keep = std::getenv("PELKO_KEEP_SHOTS"))
    std::filesystem::copy_file(path, std::string(keep) + "/" + name, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace live_window
