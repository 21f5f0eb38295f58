// Presence is one state for all the user's processes: opens fail while the
// tuner is absent, and plug and unplug reach the windows registered for USB
// device changes, also when another process (PelkoTunerControl) makes them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "tuner_client.h"

using namespace tuner_test;

namespace {

class TunerPresence : public ::testing::Test {
 protected:
  void SetUp() override { ResetTuner(); }
  void TearDown() override { PelkoTunerSetPresence(true, false); }
};

std::vector<WPARAM> g_events;

LRESULT CALLBACK DeviceWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DEVICECHANGE && lParam != 0) {
    auto* d = (DEV_BROADCAST_DEVICEINTERFACE_W*)lParam;
    EXPECT_EQ(d->dbcc_classguid, kUsbDeviceInterface);
    g_events.push_back(wParam);
    return TRUE;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeRegisteredWindow() {
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = DeviceWindowProc;
  wc.lpszClassName = u"PelkoTunerPresenceTest";
  RegisterClassExW(&wc);
  HWND hwnd = CreateWindowExW(0, u"PelkoTunerPresenceTest", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                              nullptr);
  DEV_BROADCAST_DEVICEINTERFACE_W filter{};
  filter.dbcc_size = 32;
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  filter.dbcc_classguid = kUsbDeviceInterface;
  EXPECT_NE(RegisterDeviceNotificationW(hwnd, &filter, DEVICE_NOTIFY_WINDOW_HANDLE), nullptr);
  return hwnd;
}

// Pumps this thread's messages until the window has heard `event` (or 20 s pass).
bool WaitForDeviceChange(WPARAM event) {
  for (int i = 0; i < 2000; ++i) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    for (WPARAM e : g_events)
      if (e == event) return true;
    Sleep(10);
  }
  return false;
}

std::string ToolSays(const char* command) {
  std::string line = std::string(TUNER_CONTROL) + " " + command;
  FILE* out = popen(line.c_str(), "r");
  char text[64] = {};
  if (out == nullptr) return {};
  fgets(text, sizeof text, out);
  return pclose(out) == 0 ? std::string(text) : std::string("failed");
}

TEST_F(TunerPresence, AbsentTunerDoesNotOpen) {
  PelkoTunerSetPresence(false, false);
  EXPECT_EQ(ToolSays("status"), "absent\n");
  HANDLE probe = CreateFileW(u"\\\\.\\Pelko", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  EXPECT_EQ(probe, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(ToolSays("present"), "");
  TunerClient first, second;  // any number of opens
  EXPECT_TRUE(first.IsOpen());
  EXPECT_TRUE(second.IsOpen());
  // This process keeps the state in memory; another process's unplug still
  // reaches the next control call at once, before any watcher could wake.
  ASSERT_EQ(ToolSays("unplug"), "");
  EXPECT_FALSE(first.Control(kIoctlPipeSetup, 2));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_DEVICE_NOT_CONNECTED);
}

TEST_F(TunerPresence, UnplugAndPlugReachARegisteredWindow) {
  g_events.clear();
  HWND window = MakeRegisteredWindow();
  TunerClient before;  // opening starts this process's watcher
  ASSERT_TRUE(before.IsOpen());
  ASSERT_EQ(before.Tune(kStationKHz), 0);

  // Another process pulls the stick.
  ASSERT_EQ(ToolSays("unplug"), "");
  ASSERT_TRUE(WaitForDeviceChange(DBT_DEVICEREMOVECOMPLETE));
  EXPECT_FALSE(before.Locked());
  EXPECT_FALSE(before.Control(kIoctlPipeSetup, 2));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_DEVICE_NOT_CONNECTED);
  EXPECT_FALSE(TunerClient().IsOpen());

  PelkoTunerSetPresence(true, true);
  ASSERT_TRUE(WaitForDeviceChange(DBT_DEVICEARRIVAL));
  // The old open stays dead after the re-plug; a new one works.
  EXPECT_FALSE(before.Control(kIoctlPipeSetup, 2));
  TunerClient after;
  ASSERT_TRUE(after.IsOpen());
  EXPECT_EQ(after.Tune(kStationKHz), 0);
  EXPECT_TRUE(after.Locked());
  DestroyWindow(window);
}

}  // namespace
