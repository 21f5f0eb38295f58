// Channel scan into the registry, device-change registration, the sync
// monitor, and the module loaded by name.
#include <atomic>
#include <functional>
#include <thread>

#include "registry_reader.h"
#include "test_window.h"
#include "tuner_fixture.h"

using namespace tuner_test;

namespace {

std::u16string RegString(const std::u16string& subkey, const WCHAR* name) {
  return RegistryText(HKEY_CURRENT_USER, u"SOFTWARE\\Pelko\\" + subkey, name);
}

// A missing key or value reads as 0xFFFFFFFF, which cannot be confused with the counts expected
// here, 3 and 77.
DWORD MaxCh() { return RegistryNumber(HKEY_CURRENT_USER, u"SOFTWARE\\Pelko\\CHANNEL", u"MaxCH"); }

// Creates the key if it is not there yet. A failed ASSERT leaves only this helper: the calling
// test runs on, already marked as failed.
void SetMaxCh(DWORD value) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Pelko\\CHANNEL", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, u"MaxCH", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

// Runs the scan on a worker thread while this thread serves the window.
int RunScan(TestWindow& window, const std::function<void(const MSG&)>& onMessage = {}) {
  std::atomic<bool> done{false};
  int result = -1;
  std::thread scan([&] {
    // Starts at a value other than 0, so that the check after the call proves the scan wrote the 0
    // itself.
    int reserved = 7;
    result = DMB_SearchChannel(window.Handle(), &reserved, 0);
    EXPECT_EQ(reserved, 0);
    done = true;
  });
  // Kept across passes of the loop, so that each message is handed to the callback once, while the
  // list goes on growing.
  size_t seen = 0;
  while (!done) {
    TestWindow::Pump();
    for (; seen < TestWindow::Received().size(); ++seen)
      if (onMessage) onMessage(TestWindow::Received()[seen]);
    Sleep(5);
  }
  scan.join();
  // Collects what was still queued when the scan ended, such as its closing message. These
  // messages reach Received() but not the callback.
  TestWindow::Pump();
  return result;
}

}  // namespace

TEST_F(TunerTest, FullScanWritesTheStationsSortedByKey) {
  // Fast enough to pass the empty channels quickly, slow enough that a
  // probe's one-second wait for data still spans real time on a busy machine.
  PelkoSetClockSpeed(10);
  ASSERT_EQ(DMB_OpenDevice(nullptr, 0), 0);
  TestWindow window;
  ASSERT_EQ(RunScan(window), 1);
  auto& msgs = TestWindow::Received();
  // Progress counts from 0 and found stations from 1, hence the increment after the one comparison
  // and before the other: 50 steps end at lParam 49, three stations at lParam 3.
  int progress = 0, found = 0;
  for (const MSG& m : msgs) {
    if (m.message == WM_CHSCAN_PROGRESS) {
      EXPECT_EQ(m.wParam, 50u);
      EXPECT_EQ(m.lParam, progress++);
    }
    if (m.message == WM_CHSCAN_FOUND) { EXPECT_EQ(m.lParam, ++found); }
  }
  EXPECT_EQ(progress, 50);
  EXPECT_EQ(found, 3);
  ASSERT_FALSE(msgs.empty());
  EXPECT_EQ(msgs.back().message, UINT(WM_CHSCAN_COMPLETE));
  EXPECT_EQ(msgs.back().lParam, 0);
  ASSERT_EQ(MaxCh(), 3u);
  struct Expected {
    const char16_t *bname, *sname, *freq, *key;
  } expected[] = {
      {u"CH 27", u"PELKO総合", u"557143", u"1"},
      {u"CH 25", u"ペルコテレビ", u"545143", u"4"},
      {u"CH 21", u"PTV東京", u"521143", u"8"},
  };
  // The stations are expected by rising Key (1, 4, 8), which here is the reverse of their channel
  // order (27, 25, 21), so a table left in channel order would fail. The subkeys run from CH0 to
  // CH2; building the name from one digit works up to CH9.
  for (int i = 0; i < 3; ++i) {
    std::u16string key = u"CHANNEL\\CH" + std::u16string(1, char16_t(u'0' + i));
    EXPECT_EQ(RegString(key, u"BName"), expected[i].bname);
    EXPECT_EQ(RegString(key, u"SName"), expected[i].sname);
    EXPECT_EQ(RegString(key, u"Freq"), expected[i].freq);
    EXPECT_EQ(RegString(key, u"BRate"), u"-1");
    EXPECT_EQ(RegString(key, u"Key"), expected[i].key);
  }
}

TEST_F(TunerTest, CancelledScanKeepsTheTable) {
  PelkoSetClockSpeed(10);
  ASSERT_EQ(DMB_OpenDevice(nullptr, 0), 0);
  // A count no scan of 50 channels could write, so finding it afterwards shows that the old value
  // was left alone.
  SetMaxCh(77);
  TestWindow window;
  // The callback runs on this thread while the scan is busy on its worker, so the stop arrives
  // from outside the scan. The checks below allow no progress message after number 10: the cancel
  // notice must come next and be the last.
  RunScan(window, [](const MSG& m) {
    if (m.message == WM_CHSCAN_PROGRESS && m.lParam == 10) DMB_StopSearchChannel(0);
  });
  auto& msgs = TestWindow::Received();
  ASSERT_GE(msgs.size(), 2u);
  EXPECT_EQ(msgs.back().message, UINT(WM_CHSCAN_CANCELLED));
  EXPECT_EQ(msgs[msgs.size() - 2].message, UINT(WM_CHSCAN_PROGRESS));
  EXPECT_EQ(msgs[msgs.size() - 2].lParam, 10);
  EXPECT_EQ(MaxCh(), 77u);
}

TEST_F(TunerTest, ScanWithoutTunerFailsAndKeepsTheTable) {
  SetMaxCh(77);
  PelkoTunerSetPresence(false, false);
  TestWindow window;
  // Return value and message have opposite senses: failure returns 0 but posts a nonzero lParam,
  // while the full scan returns 1 and posts 0. The single message also shows that no channel was
  // tried.
  EXPECT_EQ(RunScan(window), 0);
  ASSERT_EQ(TestWindow::Received().size(), 1u);
  EXPECT_EQ(TestWindow::Received()[0].message, UINT(WM_CHSCAN_COMPLETE));
  EXPECT_NE(TestWindow::Received()[0].lParam, 0);  // the dialog reads anything but 0 as failure
  EXPECT_EQ(MaxCh(), 77u);
}

TEST_F(TunerTest, UnplugAndPlugReachTheRegisteredWindow) {
  TestWindow window;
  ASSERT_TRUE(DMB_RegistDeviceNotification(window.Handle(), 0));
  EXPECT_FALSE(DMB_RegistDeviceNotification(window.Handle(), 0));  // once per slot
  ASSERT_EQ(DMB_OpenDevice(window.Handle(), 0), 0);
  PelkoTunerWatchPresence();
  ASSERT_TRUE(PelkoTunerSetPresence(false, true));
  EXPECT_TRUE(window.WaitFor(WM_DEVICECHANGE, WPARAM(DBT_DEVICEREMOVECOMPLETE)));
  EXPECT_FALSE(DMB_isExistDevice(0));
  // Drops the removal messages, so that the list holds only what plugging in again brings.
  TestWindow::Received().clear();
  ASSERT_TRUE(PelkoTunerSetPresence(true, true));
  EXPECT_TRUE(window.WaitFor(WM_DEVICECHANGE, WPARAM(DBT_DEVICEARRIVAL)));
  EXPECT_EQ(DMB_OpenDevice(window.Handle(), 0), 0);
  EXPECT_TRUE(DMB_UnregistDeviceNotification(0));
  // Registering succeeds again because the line before freed the slot; the last call frees it once
  // more, so the registration does not outlive the window.
  EXPECT_TRUE(DMB_RegistDeviceNotification(window.Handle(), 0));
  DMB_UnregistDeviceNotification(0);
}

TEST_F(TunerTest, MonitorReportsLostSync) {
  ASSERT_EQ(DMB_OpenDevice(nullptr, 0), 0);
  ASSERT_TRUE(DMB_SetChannel(kStationKHz, 0));
  // The faults are set only once the channel has locked, so the tune itself is not subject to
  // them.
  PelkoTunerFaults faults;
  faults.transportErrorEvery = 1;
  PelkoTunerSetFaults(faults);
  TestWindow window;
  HANDLE first = DMB_CheckSensitivity(window.Handle(), 0, 0);
  ASSERT_NE(first, nullptr);
  HANDLE second = DMB_CheckSensitivity(window.Handle(), 0, 0);  // replaces the first
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(window.WaitFor(WM_TUNER_SYNC_LOST));
  // Must come while the window still exists: it is destroyed at the end of this scope, and a
  // running monitor would keep its handle.
  EXPECT_EQ(DMB_CloseDevice(nullptr, 0), 0);  // stops the monitor
}

TEST(TunerModule, LoadsByNameWithPlainExports) {
  // GetProcAddress compares names exactly, so finding these shows that they are exported without
  // C++ mangling. The last lookup uses the mangled form of TunerSlotOf(int), an internal function.
  HMODULE module = LoadLibraryW(u"Darv_1Seg.dll");
  ASSERT_NE(module, nullptr);
  for (const char* name :
       {"DMB_OpenDevice", "DMB_CloseDevice", "DMB_isOpened", "DMB_isExistDevice", "DMB_SetChannel",
        "DMB_StartStreaming", "DMB_StopStreaming", "DMB_ReadBuffer", "DMB_GetChipsType", "DMB_GetFirmwareversion",
        "DMB_SearchChannel", "DMB_StopSearchChannel", "DMB_RegistDeviceNotification",
        "DMB_UnregistDeviceNotification", "DMB_CheckSensitivity", "DMB_GetSync", "DMB_OpenRingEvent"})
    EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
  // Only the exports leave the module.
  EXPECT_EQ(GetProcAddress(module, "_Z12TunerSlotOfi"), nullptr);
  FreeLibrary(module);
}
