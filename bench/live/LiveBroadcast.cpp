#include "LiveBroadcast.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "Darv_1Seg.h"
#include "device/tuner_control.h"
#include <objbase.h>

namespace live_bench {
namespace {

std::string g_home;

int Regsvr32(const char* module) {
  return std::system((std::string(PELKO_REGSVR32) + " /s " + module + " >/dev/null 2>&1").c_str());
}

bool MakeOwnHome() {
  char home[] = "/tmp/pelko-live-bench-XXXXXX";
  if (mkdtemp(home) == nullptr) return false;
  g_home = home;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(g_home, ignored);
  });
  setenv("HOME", home, 1);
  setenv("XDG_CONFIG_HOME", (g_home + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (g_home + "/data").c_str(), 1);
  // Other programs' window lists and sockets in a shared runtime folder
  // would wake this process's watchers and count in its time.
  const std::string runtime = g_home + "/runtime";
  if (mkdir(runtime.c_str(), 0700) != 0) return false;
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  return true;
}

}  // namespace

bool PrepareLiveBroadcast() {
  static const bool ready = [] {
    if (!MakeOwnHome()) return false;
    setenv("PELKO_AUDIO", "null", 1);
    setenv("PELKO_TUNER_DIR", SAMPLE_BROADCAST, 1);
    // The decoders are found beside the program, as the player finds them.
    setenv("PELKO_PROGRAM_DIR", PELKO_PROGRAM_DIR, 0);
    setenv("PELKO_DISPLAY", "headless", 0);
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (Regsvr32(SOURCE_FILTER_MODULE) != 0 || Regsvr32(SPLITTER_MODULE) != 0) return false;
    PelkoTunerSetPresence(true, false);
    PelkoTunerReloadBroadcast();
    return DMB_OpenDevice(nullptr, 0) == 0;
  }();
  return ready;
}

std::string SampleBroadcastFile(const char* name) { return std::string(SAMPLE_BROADCAST) + "/" + name; }

}  // namespace live_bench
