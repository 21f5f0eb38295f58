// The channel-scan dialog: what it opens on, what it shows of a scan, and
// that no scan outlives it, on the real tuner library and the simulated tuner.
#include <atomic>

#include "ChannelLookup.h"
#include "Darv_1Seg.h"
#include "ScanStatus.h"
#include "SearchChannel.h"
#include "device/tuner_control.h"
#include "dialogs_scan_ids.h"
#include "kernel/clock.h"
#include "player_dialogs_test_support.h"
#include "registry_reader.h"

using namespace dialogs_test;

namespace {

// The command id that the tests look for among the WM_COMMAND messages the owner window received.
constexpr WPARAM ID_STOP = 32777;

// The dialog with its thread start seen: the scan thread runs the library's
// scan as the dialog's own does, and says when it has ended.
class CScanUnderTest : public CSearchChannel {
 public:
  using CSearchChannel::CSearchChannel;
  // Static because the thread function is a captureless lambda and cannot reach the object. Atomic
  // because the scan thread writes it while the test's thread reads it. It starts true, since no
  // thread is running before the first start.
  static inline std::atomic<bool> threadEnded{true};
  bool failStart = false;

 protected:
  // Replaces the dialog's own thread start. With failStart set it returns null and leaves error 8
  // (ERROR_NOT_ENOUGH_MEMORY) as the last error, which the dialog then shows as 0x00000008.
  HANDLE StartScanThread(HWND notify) override {
    if (failStart) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    // Cleared before the thread exists. Cleared after CreateThread, it could overwrite the true of
    // a thread that had already finished.
    threadEnded = false;
    return CreateThread(
        nullptr, 0,
        [](LPVOID window) -> DWORD {
          int reserved = 0;
          DMB_SearchChannel(static_cast<HWND>(window), &reserved, 0);
          // Set only once the library call has returned, so true means that no scan code of this
          // thread is still using the tuner.
          threadEnded = true;
          return 1;
        },
        notify, 0, nullptr);
  }
};

// The default 777 is no region the tests store, so a missing value cannot pass for a stored one.
DWORD StoredRegion() { return App().GetProfileInt(u"Settings\\general", u"region", 777); }

DWORD ScannedCount() { return RegistryNumber(HKEY_CURRENT_USER, u"SOFTWARE\\Pelko\\CHANNEL", u"MaxCH"); }

// Each test gets a present, fault-free, open tuner and a fast clock. Tests then store the region,
// and where it matters the channel count, before they construct the dialog.
class SearchChannel : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    RegisterScanDialogClass();
    // The simulated tuner's state outlives a test, so presence, faults and chip type are all put
    // back before the device is opened.
    PelkoTunerSetPresence(true, false);
    PelkoTunerSetFaults({});
    PelkoTunerSetChipType(0);
    // The directory is in the environment before the reload is called, so that the reload can pick
    // it up.
    setenv("PELKO_TUNER_DIR", SAMPLE_BROADCAST, 1);
    PelkoTunerReloadBroadcast();
    // Fast enough to pass the empty channels quickly, slow enough that a
    // probe's one-second wait for data still spans real time on a busy machine.
    PelkoSetClockSpeed(10);
    // A fatal failure here makes googletest skip the test body, but TearDown still runs.
    ASSERT_EQ(DMB_OpenDevice(nullptr, 0), 0);
  }
  // Runs after tests that have closed the device themselves or taken the tuner away, so it
  // restores presence and normal clock speed whatever the test did.
  void TearDown() override {
    DMB_CloseDevice(nullptr, 0);
    DMB_UnregistDeviceNotification(0);
    PelkoTunerSetPresence(true, false);
    PelkoSetClockSpeed(1);
  }
  // Code -1 stands for the scanned channels, the combo box's entry 0, for which a scan can run.
  // Code 12 is a built-in region.
  void StoreRegion(int code) { App().WriteProfileInt(u"Settings\\general", u"region", code); }
  // Plants a known count, so that a later reading tells whether a scan replaced it: 77 must
  // survive a failed or cancelled scan, and 0 must become 3 after a full one. It returns void
  // because ASSERT_EQ requires that of its function.
  static void SetScannedCount(DWORD count) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Pelko\\CHANNEL", 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, u"MaxCH", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count);
    RegCloseKey(key);
  }
  // Compares with at least, not equal, because several steps may pass between two polls of the
  // progress bar.
  static bool ReachedStep(HWND dialog, int step) {
    return SendDlgItemMessageW(dialog, IDC_SCAN_PROGRESS, PBM_GETPOS, 0, 0) >= step;
  }
};

struct RegionRow {
  // Filled by the ROW macro with the line of the row itself, so that a failure in the shared loop
  // still names its row.
  int line;
  int code;
  int index;
};

// The entry is the code plus 6, so 12 gives 18 and 94 gives 100, the last one. Code -1 is the
// exception: the sum would be 5, a separator, but it belongs to entry 0. Codes without an entry of
// their own fall back to 0 as well.
TEST(ScanTables, RegionCodeToComboEntry) {
#define ROW(...) RegionRow{__LINE__, __VA_ARGS__}
  const RegionRow rows[] = {
      ROW(-1, 0), ROW(-4, 2), ROW(-3, 3), ROW(-2, 4), ROW(0, 6), ROW(12, 18), ROW(94, 100),
      ROW(-5, 0),   // a separator
      ROW(95, 0),   // past the built-in regions
      ROW(-77, 0),  // never stored by the player
  };
#undef ROW
  for (const RegionRow& row : rows) EXPECT_EQ(RegionComboIndex(row.code), row.index) << "line " << row.line;
}

struct CompletionRow {
  int line;
  LPARAM code;
  const WCHAR* status;
};

// Codes without a text of their own are shown as eight hexadecimal digits: 1003 is 0x3eb, and -1
// must come out as 32 bits however wide LPARAM is.
TEST(ScanTables, CompletionCodeToStatus) {
#define ROW(...) CompletionRow{__LINE__, __VA_ARGS__}
  const CompletionRow rows[] = {
      ROW(0, u"チャンネル検索完了..."),
      ROW(1000, u"装置検索失敗."),
      ROW(1001, u"装置 開ける失敗."),
      ROW(1002, u"装置 開ける失敗."),  // the tuner is absent or was lost
      ROW(1003, u"わからない間違い(0x000003eb)"),
      ROW(-1, u"わからない間違い(0xffffffff)"),
  };
#undef ROW
  for (const CompletionRow& row : rows)
    EXPECT_EQ(ScanCompletionStatus(row.code), CString(row.status)) << "line " << row.line;
}

// The percentage is rounded down: 12 of 51 is 23.5 and gives 23, while 12 of 50 gives exactly 24.
// A step count of zero must not divide, and a negative step counts as 0.
TEST(ScanTables, PercentUsesTheMessagesStepCount) {
  EXPECT_EQ(ScanPercent(12, 51), 23);
  EXPECT_EQ(ScanPercent(12, 50), 24);
  EXPECT_EQ(ScanPercent(49, 50), 98);
  EXPECT_EQ(ScanPercent(50, 50), 100);
  EXPECT_EQ(ScanPercent(7, 0), 0);
  EXPECT_EQ(ScanPercent(-3, 50), 0);
}

// The lambda runs while DoModal has the dialog open, although it is written above that call. This
// holds for every test here that uses RunInModalLoop.
TEST_F(SearchChannel, OpensOnTheStoredRegionWithTheScanOffForABuiltInOne) {
  StoreRegion(12);
  OwnerWindow owner;
  CSearchChannel dialog(owner.Wnd());
  owner.RunInModalLoop([&] {
    HWND d = dialog.m_hWnd;
    CString caption;
    dialog.GetWindowText(caption);
    EXPECT_EQ(caption, CString(u"チャンネルスキャン"));
    CComboBox* combo = static_cast<CComboBox*>(dialog.GetDlgItem(IDC_SCAN_REGION));
    // Entries 0 to 100, the last being region 94. The stored region 12 is therefore entry 12 + 6 =
    // 18.
    EXPECT_EQ(combo->GetCount(), 101);
    EXPECT_EQ(combo->GetCurSel(), 18);
    CString name;
    combo->GetLBText(18, name);
    EXPECT_EQ(name, CString(u"秋田県：秋田"));
    for (int id : {IDC_SCAN_START, IDC_SCAN_PROGRESS, IDC_SCAN_PERCENT, IDC_SCAN_FOUND})
      EXPECT_FALSE(IsEnabled(d, id)) << id;
    EXPECT_FALSE(IsShown(d, IDC_SCAN_STOP));
    EXPECT_FALSE(IsShown(d, IDC_SCAN_STATUS));
    EXPECT_EQ(ItemText(d, IDOK), CString(u"確認"));
    EXPECT_EQ(ItemText(d, IDCANCEL), CString(u"取り消し"));
    EXPECT_EQ(ItemText(d, IDC_SCAN_FOUND), CString(u"スキャンされたチャンネル : 0"));
    EXPECT_EQ(ItemText(d, IDC_SCAN_STATUS), CString(u"チャンネル検索準備中です..."));
    ExpectTidyLayout(d);
    ExpectLooksLike(d, "scan_builtin_region");
    // The longest status, the hint, fits too.
    SetDlgItemTextW(d, IDC_SCAN_STATUS, u"地域電波事情によって時間がかかる場合があります.");
    ShowWindow(GetDlgItem(d, IDC_SCAN_STATUS), SW_SHOW);
    ExpectTidyLayout(d);
    ShowWindow(GetDlgItem(d, IDC_SCAN_STATUS), SW_HIDE);

    // A separator stands for the scanned channels, whose scan can run.
    combo->SetCurSel(5);
    // CB_SETCURSEL does not notify the parent, so the test sends the CBN_SELCHANGE that a user's
    // choice would cause. The dialog answers it by moving from the separator to entry 0 and
    // enabling the start button.
    SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDC_SCAN_REGION, CBN_SELCHANGE), (LPARAM)combo->m_hWnd);
    EXPECT_EQ(combo->GetCurSel(), 0);
    EXPECT_TRUE(IsEnabled(d, IDC_SCAN_START));
    Press(d, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(StoredRegion(), 12u) << "Cancel stores nothing";
}

TEST_F(SearchChannel, OkStoresTheChosenRegionAndCountsItsChannels) {
  StoreRegion(-1);
  OwnerWindow owner;
  CSearchChannel dialog(owner.Wnd());
  owner.RunInModalLoop([&] {
    // No CBN_SELCHANGE follows this, so the result shows that OK reads the combo box itself: entry
    // 18 becomes region 12.
    static_cast<CComboBox*>(dialog.GetDlgItem(IDC_SCAN_REGION))->SetCurSel(18);
    Press(dialog.m_hWnd, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.m_nRegion, 12);
  EXPECT_EQ(StoredRegion(), 12u);
  EXPECT_EQ(dialog.m_nChannelCount, GetChannelCount());
  EXPECT_GT(dialog.m_nChannelCount, 0);
  // Lets messages that are already queued reach the owner before they are counted.
  PumpFor(0);
  EXPECT_EQ(owner.Count(WM_COMMAND, ID_STOP), 1u) << "the main window stops playback";
}

// Follows one scan from start to OK: which controls are locked meanwhile, what the progress shows,
// and what is stored at the end.
TEST_F(SearchChannel, AFullScanFindsTheBroadcastsStationsAndEndsAtOneHundredPercent) {
  StoreRegion(-1);
  // Starts from zero so that the 3 read at the end can only come from this scan.
  SetScannedCount(0);
  OwnerWindow owner;
  CSearchChannel dialog(owner.Wnd());
  owner.RunInModalLoop([&] {
    HWND d = dialog.m_hWnd;
    Press(d, IDC_SCAN_START);
    EXPECT_TRUE(dialog.IsScanning());
    EXPECT_FALSE(IsShown(d, IDC_SCAN_START));
    EXPECT_TRUE(IsShown(d, IDC_SCAN_STOP));
    for (int id : {IDOK, IDCANCEL, IDC_SCAN_REGION}) EXPECT_FALSE(IsEnabled(d, id)) << id;
    EXPECT_EQ(ItemText(d, IDC_SCAN_STATUS), CString(u"チャンネル検索中..."));
    ASSERT_TRUE(PumpUntil([&] { return ReachedStep(d, 12); }, 120000));
    // 12 * 100 / 50 is 24. Taking the bar's end position 51 as the step count would give 23.
    EXPECT_EQ(ItemText(d, IDC_SCAN_PERCENT), CString(u"24 %")) << "12 of the library's 50 steps";
    ExpectTidyLayout(d);
    // The user cannot leave while the scan runs.
    SendMessageW(d, WM_CLOSE, 0, 0);
    PumpFor(0);
    EXPECT_TRUE(IsWindowVisible(d));
    ASSERT_TRUE(PumpUntil([&] { return !dialog.IsScanning(); }, 300000));
    EXPECT_EQ(ItemText(d, IDC_SCAN_STATUS), CString(u"チャンネル検索完了..."));
    EXPECT_EQ(ItemText(d, IDC_SCAN_PERCENT), CString(u"100 %"));
    EXPECT_EQ(ItemText(d, IDC_SCAN_FOUND), CString(u"スキャンされたチャンネル : 3"));
    // The bar finishes at 51, one past the library's 50 steps, while the percentage stands at 100.
    EXPECT_EQ(SendDlgItemMessageW(d, IDC_SCAN_PROGRESS, PBM_GETPOS, 0, 0), 51);
    EXPECT_TRUE(IsShown(d, IDC_SCAN_START));
    EXPECT_FALSE(IsShown(d, IDC_SCAN_STOP));
    for (int id : {IDOK, IDCANCEL, IDC_SCAN_REGION}) EXPECT_TRUE(IsEnabled(d, id)) << id;
    ExpectLooksLike(d, "scan_complete");
    Press(d, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.m_nRegion, -1);
  EXPECT_EQ(dialog.m_nChannelCount, 3);
  EXPECT_EQ(ScannedCount(), 3u);
  PumpFor(0);
  EXPECT_EQ(owner.Count(WM_COMMAND, ID_STOP), 2u) << "at the scan's start and on OK";
}

// The stop button only asks for the end, so the test pumps messages until the dialog reports that
// it is no longer scanning. Unlike a finished or failed scan, a stopped one sets the bar back to 0
// and hides the status.
TEST_F(SearchChannel, CancellingAtStepTenKeepsTheTableAndGoesBackToIdle) {
  StoreRegion(-1);
  SetScannedCount(77);
  OwnerWindow owner;
  CSearchChannel dialog(owner.Wnd());
  owner.RunInModalLoop([&] {
    HWND d = dialog.m_hWnd;
    Press(d, IDC_SCAN_START);
    ASSERT_TRUE(PumpUntil([&] { return ReachedStep(d, 10); }, 120000));
    Press(d, IDC_SCAN_STOP);
    ASSERT_TRUE(PumpUntil([&] { return !dialog.IsScanning(); }, 60000));
    EXPECT_EQ(SendDlgItemMessageW(d, IDC_SCAN_PROGRESS, PBM_GETPOS, 0, 0), 0);
    EXPECT_EQ(ItemText(d, IDC_SCAN_PERCENT), CString(u"0 %"));
    EXPECT_FALSE(IsShown(d, IDC_SCAN_STATUS));
    EXPECT_TRUE(IsShown(d, IDC_SCAN_START));
    EXPECT_TRUE(IsEnabled(d, IDCANCEL));
    Press(d, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(ScannedCount(), 77u);
}

// The tuner absent when the scan starts: the dialog says the device did not
// open, keeps the stored channels and can start again.
TEST_F(SearchChannel, AScanWithTheTunerAbsentSaysTheDeviceDidNotOpen) {
  StoreRegion(-1);
  SetScannedCount(77);
  // SetUp opened the device while the tuner was present. It is taken away only now, so the scan
  // itself has to discover the loss.
  ASSERT_TRUE(PelkoTunerSetPresence(false, false));
  OwnerWindow owner;
  CSearchChannel dialog(owner.Wnd());
  owner.RunInModalLoop([&] {
    HWND d = dialog.m_hWnd;
    Press(d, IDC_SCAN_START);
    ASSERT_TRUE(PumpUntil([&] { return !dialog.IsScanning(); }, 60000));
    EXPECT_EQ(ItemText(d, IDC_SCAN_STATUS), CString(u"装置 開ける失敗."));
    EXPECT_TRUE(IsShown(d, IDC_SCAN_STATUS));
    EXPECT_TRUE(IsShown(d, IDC_SCAN_START));
    for (int id : {IDOK, IDCANCEL, IDC_SCAN_REGION}) EXPECT_TRUE(IsEnabled(d, id)) << id;
    ExpectLooksLike(d, "scan_device_failed");
    Press(d, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(ScannedCount(), 77u);
}

// While one step takes 9 s the status turns to the hint at 7 s and back at 9 s;
// the next step's report stops the alternation.
TEST_F(SearchChannel, ASlowStepAlternatesTheHint) {
  StoreRegion(-1);
  // At five times normal speed the 9.5 s watched below take about 1.9 s of real time.
  PelkoSetClockSpeed(5);
  OwnerWindow owner;
  CSearchChannel dialog(owner.Wnd());
  const CString normal = u"チャンネル検索中...";
  const CString hint = u"地域電波事情によって時間がかかる場合があります.";
  owner.RunInModalLoop([&] {
    HWND d = dialog.m_hWnd;
    // Taken before the report that starts the step's clock: a change can
    // never come before its time from here, however long the call takes.
    const uint64_t start = PelkoNow();
    // WPARAM carries the step count and LPARAM the step.
    SendMessageW(d, WM_CHSCAN_PROGRESS, 50, 3);
    std::vector<std::pair<uint64_t, CString>> changes;
    CString shown = ItemText(d, IDC_SCAN_STATUS);
    EXPECT_EQ(shown, normal);
    // Records each change of the text with its time since the start. Watching until 9.5 s takes in
    // both the change to the hint and the change back.
    PumpUntil(
        [&] {
          if (ItemText(d, IDC_SCAN_STATUS) != shown) {
            shown = ItemText(d, IDC_SCAN_STATUS);
            changes.emplace_back(PelkoNow() - start, shown);
          }
          return PelkoNow() - start >= 9500;
        },
        20000);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].second, hint);
    EXPECT_GE(changes[0].first, 7000u);
    EXPECT_LT(changes[0].first, 8500u);
    EXPECT_EQ(changes[1].second, normal);
    EXPECT_GE(changes[1].first, 9000u);
    const uint64_t next = PelkoNow();
    SendMessageW(d, WM_CHSCAN_PROGRESS, 50, 4);
    PumpUntil([&] { return PelkoNow() - next >= 4900; }, 10000);
    EXPECT_EQ(ItemText(d, IDC_SCAN_STATUS), normal) << "no hint before the new step has taken 5 s";
    // 4 * 100 / 50 is 8.
    EXPECT_EQ(ItemText(d, IDC_SCAN_PERCENT), CString(u"8 %"));
    SendMessageW(d, WM_CHSCAN_COMPLETE, 0, 1001);
    EXPECT_EQ(ItemText(d, IDC_SCAN_STATUS), CString(u"装置 開ける失敗."));
    EXPECT_EQ(SendDlgItemMessageW(d, IDC_SCAN_PROGRESS, PBM_GETPOS, 0, 0), 4) << "a failure leaves the bar";
    Press(d, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// The dialog must undo what it prepared for a scan when no thread comes into being: the buttons
// return and IsScanning is false, since no completion message will ever arrive.
TEST_F(SearchChannel, AThreadThatCannotStartLeavesTheDialogIdleWithAnError) {
  StoreRegion(-1);
  OwnerWindow owner;
  CScanUnderTest dialog(owner.Wnd());
  dialog.failStart = true;
  owner.RunInModalLoop([&] {
    HWND d = dialog.m_hWnd;
    Press(d, IDC_SCAN_START);
    EXPECT_FALSE(dialog.IsScanning());
    EXPECT_EQ(ItemText(d, IDC_SCAN_STATUS), CString(u"わからない間違い(0x00000008)"));
    EXPECT_TRUE(IsShown(d, IDC_SCAN_START));
    EXPECT_FALSE(IsShown(d, IDC_SCAN_STOP));
    for (int id : {IDOK, IDCANCEL, IDC_SCAN_REGION}) EXPECT_TRUE(IsEnabled(d, id)) << id;
    Press(d, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// The main window closing: it cancels the scan with a send, and the scan's
// thread has ended when the send returns, before the tuner is closed.
TEST_F(SearchChannel, TheMainWindowClosingEndsTheScanBeforeTheTunerCloses) {
  // Stored as 12 while entry 0 is chosen below, so an unwanted store on cancelling would show as a
  // changed value.
  StoreRegion(12);
  OwnerWindow owner;
  CScanUnderTest dialog(owner.Wnd());
  bool endedBeforeClose = false;
  owner.RunInModalLoop([&] {
    HWND d = dialog.m_hWnd;
    static_cast<CComboBox*>(dialog.GetDlgItem(IDC_SCAN_REGION))->SetCurSel(0);
    Press(d, IDC_SCAN_START);
    ASSERT_TRUE(PumpUntil([&] { return ReachedStep(d, 3); }, 120000));
    HWND scan = FindWindowW(u"Pelko_1Seg_Search", nullptr);
    ASSERT_EQ(scan, d);
    SendMessageW(scan, WM_COMMAND, IDCANCEL, 0);
    // Read straight after the send and before the device is closed. Read after DoModal, it could
    // be true even if the thread had ended too late.
    endedBeforeClose = CScanUnderTest::threadEnded;
    DMB_CloseDevice(nullptr, 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(endedBeforeClose);
  EXPECT_EQ(StoredRegion(), 12u) << "a cancelled dialog stores nothing";
}

// Pulling the tuner out: the main window hears of it while the scan thread is
// in the middle of a step, and cancels the scan the same way.
TEST_F(SearchChannel, RemovingTheTunerEndsTheScanBeforeTheTunerCloses) {
  StoreRegion(-1);
  OwnerWindow owner;
  ASSERT_TRUE(DMB_RegistDeviceNotification(owner.Handle(), 0));
  PelkoTunerWatchPresence();
  CScanUnderTest dialog(owner.Wnd());
  int cancels = 0;
  bool endedBeforeClose = false;
  owner.onMessage = [&](UINT message, WPARAM wParam, LPARAM) {
    // Acts only on a completed removal, and only if the library also finds no device any more.
    if (message != WM_DEVICECHANGE || wParam != DBT_DEVICEREMOVECOMPLETE || DMB_isExistDevice(0)) return;
    if (HWND scan = FindWindowW(u"Pelko_1Seg_Search", nullptr)) {
      // Counted because the dialog must be found and cancelled exactly once for one removal.
      ++cancels;
      SendMessageW(scan, WM_COMMAND, IDCANCEL, 0);
      endedBeforeClose = CScanUnderTest::threadEnded;
    }
    // Closes the device whether or not a scan dialog was found, but only after the cancelling send
    // has returned.
    DMB_CloseDevice(nullptr, 0);
  };
  owner.RunInModalLoop([&] {
    Press(dialog.m_hWnd, IDC_SCAN_START);
    ASSERT_TRUE(PumpUntil([&] { return ReachedStep(dialog.m_hWnd, 2); }, 120000));
    ASSERT_TRUE(PelkoTunerSetPresence(false, true));
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(cancels, 1);
  EXPECT_TRUE(endedBeforeClose);
  EXPECT_FALSE(DMB_isOpened(0));
}

// The owner going away destroys the dialog; the scan ends with it.
TEST_F(SearchChannel, DestroyingTheDialogDuringAScanJoinsTheThread) {
  StoreRegion(-1);
  auto owner = std::make_unique<OwnerWindow>();
  CScanUnderTest dialog(owner->Wnd());
  owner->RunInModalLoop([&] {
    Press(dialog.m_hWnd, IDC_SCAN_START);
    ASSERT_TRUE(PumpUntil([&] { return ReachedStep(dialog.m_hWnd, 1); }, 120000));
    // Destroying a window also destroys the windows it owns before the call returns, so the thread
    // must already have ended on the next line.
    DestroyWindow(owner->Handle());
    EXPECT_TRUE(CScanUnderTest::threadEnded);
  });
  // The result is not checked, because the dialog was destroyed and not answered with a button.
  dialog.DoModal();
  EXPECT_TRUE(CScanUnderTest::threadEnded);
}

}  // namespace
