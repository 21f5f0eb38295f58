// A reservation's station after the channel list changed under it, on the
// real main window, its dialogs, the real engine and the simulated tuner: a
// change of region and channel scans renumber the list, and the recording,
// when due, comes from the station the entry names (the recorded stream's own
// station name shows which), or nothing records and the user is told.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ChannelLookup.h"
#include "ListFileText.h"
#include "MainWindowCommands.h"
#include "MainWindowMessages.h"
#include "RegionTables.h"
#include "ReservationListFile.h"
#include "ScanStatus.h"
#include "base/unicode.h"
#include "broadcast_checks.h"
#include "device/tuner_control.h"
#include "dialogs_scan_ids.h"
#include "first_start_support.h"
#include "kernel/clock.h"
#include "live_main_window.h"
#include "paths/pathmap.h"

using namespace live_window;
using namespace shell_test;

namespace {

using app_test::LocalTimeIn;

constexpr int kSaitama = 28;
constexpr DWORD kPatienceMs = 60000;
constexpr const char* kStationGone = "予約した放送局がチャンネルリストにありません。録画できませんでした。";

// Runs the steps once a message loop, such as a dialog's modal loop, next serves the thread's timers.
class WhenModal {
 public:
  static void Run(std::function<void()> steps) {
    s_steps = std::move(steps);
    SetTimer(nullptr, 0, 10, &WhenModal::Fire);
  }

 private:
  static void CALLBACK Fire(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    auto steps = std::move(s_steps);
    s_steps = nullptr;
    if (steps) steps();
  }
  static inline std::function<void()> s_steps;
};

void Press(HWND dialog, int id) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

CString StationAt(int index) {
  int khz = 0, rate = 0;
  CString broadcaster, station;
  GetChannelInfo(index, &khz, &broadcaster, &station, &rate);
  return station;
}

int IndexOf(const CString& station) {
  for (int i = 0; i < GetChannelCount(); ++i)
    if (StationAt(i) == station) return i;
  return -1;
}

// The entry as the property dialog makes it on the current list, for tomorrow.
CChannelItem ReservationFor(int index) {
  CChannelItem item;
  item.kind = u"Video";
  item.station = StationAt(index);
  item.channel = index;
  item.start = LocalTimeIn(24 * 3600);
  item.end = LocalTimeIn(25 * 3600);
  return item;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A station's name as its stream's NIT carries it, from the generator's truth file.
std::string BroadcastName(const char* uhf) {
  const std::string hex =
      broadcast_checks::ReadTruth(std::string(SAMPLE_BROADCAST) + "/" + uhf + ".truth").at("nit.ts_name_hex");
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

class ReservedStationLive : public LiveMainWindow {
 protected:
  void SetUp() override {
    LiveMainWindow::SetUp();
    std::filesystem::remove_all(m_recordings);
    std::filesystem::create_directories(m_recordings);
    std::filesystem::remove(std::string(std::getenv("XDG_DOCUMENTS_DIR")) + "/Pelko/Pelko.ksr");
    // A first start without a region asks to scan; the tests begin on Tokyo's list.
    HKEY general = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko\\Settings\\general", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &general, nullptr),
              ERROR_SUCCESS);
    const DWORD tokyo = 31;
    RegSetValueExW(general, u"region", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&tokyo), sizeof tokyo);
    RegCloseKey(general);
    m_window = StartWindow();
    ASSERT_NE(m_window, nullptr);
    AfxGetApp()->WriteProfileString(u"Settings\\general", u"rec_folder",
                                    (PelkoFromNativePath(m_recordings) + u"\\").c_str());
    m_window->m_reservations.RemoveAll();
    TakeMessageBoxes();
  }
  void TearDown() override {
    PelkoSetClockSpeed(1.0);
    setenv("PELKO_TUNER_DIR", SAMPLE_BROADCAST, 1);
    LiveMainWindow::TearDown();
  }

  void Add(const CChannelItem& item) {
    m_window->m_reservations.AddTail(item);
    SendMessageW(m_window->m_hWnd, WM_RESERVATIONS_CHANGED, 0, 0);
  }
  // The first entry falls due now and ends in an hour.
  void MakeFirstDue() {
    CChannelItem& first = m_window->m_reservations.GetHead();
    first.start = LocalTimeIn(-2);
    first.end = LocalTimeIn(3600);
    SendMessageW(m_window->m_hWnd, WM_RESERVATIONS_CHANGED, 0, 0);
  }

  struct ListSeen {
    std::vector<CString> states;
    int chosen = -2;  // the property dialog's channel for the row
    CString chosenText;
  };
  // RES, then 修正 on the row, as the person does: what the list and the property dialog show.
  ListSeen OpenForChange(int row) {
    ListSeen seen;
    WhenModal::Run([&] {
      HWND list = FindWindowW(u"#32770", u"予約録画");
      if (list == nullptr) return;
      HWND rows = GetDlgItem(list, IDC_RESERVED_LIST);
      const int count = (int)SendMessageW(rows, LVM_GETITEMCOUNT, 0, 0);
      for (int r = 0; r < count; ++r) {
        WCHAR text[64] = {};
        LVITEMW item{};
        item.iSubItem = 1;
        item.pszText = text;
        item.cchTextMax = 64;
        SendMessageW(rows, LVM_GETITEMTEXTW, r, (LPARAM)&item);
        seen.states.emplace_back(text);
      }
      WhenModal::Run([&] {
        HWND property = FindWindowW(u"#32770", u"予約録画 修正");
        if (property == nullptr) return;
        seen.chosen = (int)SendDlgItemMessageW(property, IDC_RECORD_CHANNEL, CB_GETCURSEL, 0, 0);
        WCHAR text[64] = {};
        if (seen.chosen >= 0)
          SendDlgItemMessageW(property, IDC_RECORD_CHANNEL, CB_GETLBTEXT, seen.chosen, (LPARAM)text);
        seen.chosenText = text;
        Press(property, IDCANCEL);
      });
      LVITEMW select{};
      select.stateMask = select.state = LVIS_SELECTED | LVIS_FOCUSED;
      SendMessageW(rows, LVM_SETITEMSTATE, row, (LPARAM)&select);
      Press(list, IDC_RESERVED_CHANGE);
      Press(list, IDCANCEL);
    });
    SendMessageW(m_window->m_hWnd, WM_SHOW_RESERVATIONS, reinterpret_cast<WPARAM>(u"Video"), 0);
    return seen;
  }

  // チャンネルスキャン from the menu, as the person uses its dialog: a
  // region chosen in its list and OK; or, for the scanned list (its first
  // entry, 全局スキャン), a scan of the air of the folder's broadcast, then OK
  // once it has ended. The count of channels the player then has.
  int ChooseInScanDialog(int region, const std::string& broadcastFolder = SAMPLE_BROADCAST) {
    setenv("PELKO_TUNER_DIR", broadcastFolder.c_str(), 1);
    PelkoTunerReloadBroadcast();
    static int regionRow;
    static bool started, confirmed;
    regionRow = RegionComboIndex(region);
    started = confirmed = false;
    const UINT_PTR user = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
      HWND scan = FindWindowW(kScanWindowClass, nullptr);
      if (scan == nullptr || !IsWindowVisible(scan) || confirmed) return;
      HWND start = GetDlgItem(scan, IDC_SCAN_START);
      HWND regions = GetDlgItem(scan, IDC_SCAN_REGION);
      if (SendMessageW(regions, CB_GETCURSEL, 0, 0) != regionRow) {
        SendMessageW(regions, CB_SETCURSEL, regionRow, 0);
        SendMessageW(scan, WM_COMMAND, MAKEWPARAM(IDC_SCAN_REGION, CBN_SELCHANGE), (LPARAM)regions);
        return;
      }
      if (regionRow != 0) {
        confirmed = true;
        PostMessageW(scan, WM_COMMAND, IDOK, 0);
        return;
      }
      if (!started) {
        if (!IsWindowEnabled(start)) return;
        started = true;
        PostMessageW(scan, WM_COMMAND, MAKEWPARAM(IDC_SCAN_START, BN_CLICKED), (LPARAM)start);
        return;
      }
      // Idle again with the start button back: the scan has ended.
      if (!IsWindowVisible(start) || !IsWindowEnabled(GetDlgItem(scan, IDOK))) return;
      confirmed = true;
      PostMessageW(scan, WM_COMMAND, IDOK, 0);
    });
    PelkoSetClockSpeed(10.0);
    SendMessageW(m_window->m_hWnd, WM_COMMAND, ID_CHANNEL_SCAN, 0);
    PelkoSetClockSpeed(1.0);
    KillTimer(nullptr, user);
    EXPECT_TRUE(confirmed) << "the scan dialog was answered";
    return GetChannelCount();
  }

  // Records until the file holds a few seconds, then stops as the person would: the recorded bytes.
  std::string RecordingOfDueEntry() {
    if (!PumpUntil([&] { return m_window->m_bReservedRecording != FALSE; }, kPatienceMs)) return {};
    const CString path = m_window->m_strRecordingPath;
    PumpUntil([&] {
      std::error_code error;
      const auto size = std::filesystem::file_size(PelkoToNativePath(path), error);
      return !error && size > 400 + 200 * 188;
    }, kPatienceMs);
    SendMessageW(m_window->m_hWnd, WM_COMMAND, ID_RECORD_STOP, 0);
    std::string bytes;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_recordings))
      if (entry.path().extension() == ".ksv") bytes += ReadBytes(entry.path());
    return bytes;
  }

  std::vector<std::string> RecordingFiles() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_recordings))
      if (entry.is_regular_file()) files.push_back(entry.path());
    return files;
  }

  CMenuWnd* m_window = nullptr;
  const std::string m_recordings = std::string(std::getenv("HOME")) + "/reserved-station-recordings";
};

// Reserved on Tokyo's list, recorded after the scan dialog switched to Saitama's,
// where the same station stands one place later and its old place is another
// station's (on no channel of the air): the dialog shows it, it records, and
// the list file names its new place.
TEST_F(ReservedStationLive, AChangeOfRegionMovesTheStationAndItRecordsFromItsNewPlace) {
  const CChannelItem nipponTv = ReservationFor(2);
  ASSERT_EQ(nipponTv.station, CString(u"日本テレビ"));
  const CChannelItem tvTokyo = ReservationFor(5);
  ASSERT_EQ(tvTokyo.station, CString(u"テレビ東京"));
  Add(nipponTv);
  CChannelItem later = tvTokyo;
  later.start = LocalTimeIn(48 * 3600), later.end = LocalTimeIn(49 * 3600);
  Add(later);

  ASSERT_EQ(ChooseInScanDialog(kSaitama), 8);
  const int moved = IndexOf(u"日本テレビ");
  ASSERT_EQ(moved, 3);
  ASSERT_NE(StationAt(2), CString(u"日本テレビ"));
  const ListSeen seen = OpenForChange(0);
  EXPECT_EQ(seen.states, (std::vector<CString>{u"待期中", u"待期中"}));
  EXPECT_EQ(seen.chosen, moved);
  EXPECT_EQ(seen.chosenText, CString(u"日本テレビ"));

  MakeFirstDue();
  const std::string recorded = RecordingOfDueEntry();
  EXPECT_EQ(m_window->m_nLastChannel, moved) << "tuned the reserved station";
  ASSERT_FALSE(recorded.empty()) << "nothing recorded";
  EXPECT_NE(recorded.find(BroadcastName("uhf25")), std::string::npos) << "the stream of UHF 25, the station's";
  EXPECT_EQ(recorded.find(BroadcastName("uhf27")), std::string::npos);
  EXPECT_EQ(recorded.find(BroadcastName("uhf21")), std::string::npos);
  EXPECT_TRUE(TakeMessageBoxes().empty());

  ClosePlayer();
  CList<CChannelItem> saved;
  ReadAllReservations(DecodeListFileBytes(ReadBytes(std::string(std::getenv("XDG_DOCUMENTS_DIR")) +
                                                    "/Pelko/Pelko.ksr")).lines,
                      saved);
  bool found = false;
  for (POSITION pos = saved.GetHeadPosition(); pos != nullptr;) {
    const CChannelItem& item = saved.GetNext(pos);
    if (item.station != CString(u"テレビ東京")) continue;
    found = true;
    EXPECT_EQ(item.channel, IndexOf(u"テレビ東京")) << "the file's index follows the station";
  }
  EXPECT_TRUE(found);
}

// 日本テレビ reserved on Tokyo's list, then a scan finds two stations of
// other names: the entry is marked, offers no channel, and when due tells
// the user and records nothing. A station reserved on that scan's list, then
// a scan of three stations that puts another station in its place: it
// records from its own.
TEST_F(ReservedStationLive, ScansRenumberTheListAndTheReservedStationDecides) {
  // The air without UHF 27: the scanned list lacks the station that comes first in a scan of all three.
  const std::string twoStations = std::string(std::getenv("HOME")) + "/two-stations";
  std::filesystem::create_directories(twoStations);
  {
    std::ofstream ini(twoStations + "/channels.ini");
    ini << "[broadcast]\nregion=31\n";
    for (const char* uhf : {"25", "21"})
      ini << "[UHF" << uhf << "]\nfile=" << SAMPLE_BROADCAST << "/uhf" << uhf << ".ts\n";
  }
  Add(ReservationFor(2));
  ASSERT_EQ(m_window->m_reservations.GetHead().station, CString(u"日本テレビ"));
  ASSERT_EQ(ChooseInScanDialog(kRegionScanned, twoStations), 2);
  ASSERT_EQ(IndexOf(u"日本テレビ"), -1);

  ListSeen seen = OpenForChange(0);
  EXPECT_EQ(seen.states, (std::vector<CString>{u"局なし"}));
  EXPECT_EQ(seen.chosen, CB_ERR) << "no station offered in its place";
  MakeFirstDue();
  std::vector<std::string> told;
  EXPECT_TRUE(PumpUntil([&] {
    for (std::string& box : TakeMessageBoxes()) told.push_back(box);
    return !told.empty();
  }, kPatienceMs));
  PumpUntil([] { return false; }, 2500);
  for (std::string& box : TakeMessageBoxes()) told.push_back(box);
  ASSERT_EQ(told.size(), 1u) << "told once";
  EXPECT_NE(told[0].find(kStationGone), std::string::npos) << told[0];
  EXPECT_NE(told[0].find("日本テレビ"), std::string::npos) << told[0];
  EXPECT_EQ(m_window->Player(), nullptr) << "no station tuned";
  EXPECT_FALSE(m_window->m_bReservedRecording);
  EXPECT_TRUE(RecordingFiles().empty());
  ASSERT_EQ(m_window->m_reservations.GetCount(), 1) << "kept in the list until its end";
  EXPECT_EQ(m_window->m_reservations.GetHead().state, 2);
  m_window->m_reservations.RemoveAll();

  const CString reserved = StationAt(1);
  Add(ReservationFor(1));
  ASSERT_EQ(ChooseInScanDialog(kRegionScanned), 3);
  const int moved = IndexOf(reserved);
  ASSERT_NE(moved, 1) << "the scan renumbered the station";
  ASSERT_NE(StationAt(1), reserved) << "another station in its place";
  seen = OpenForChange(0);
  EXPECT_EQ(seen.states, (std::vector<CString>{u"待期中"}));
  EXPECT_EQ(seen.chosen, moved);
  EXPECT_EQ(seen.chosenText, reserved);

  MakeFirstDue();
  const std::string recorded = RecordingOfDueEntry();
  EXPECT_EQ(m_window->m_nLastChannel, moved);
  ASSERT_FALSE(recorded.empty()) << "nothing recorded";
  const std::string own = BroadcastName(reserved == CString(u"PTV東京") ? "uhf21" : "uhf25");
  const std::string other = BroadcastName(reserved == CString(u"PTV東京") ? "uhf25" : "uhf21");
  EXPECT_NE(recorded.find(own), std::string::npos) << "the reserved station's stream";
  EXPECT_EQ(recorded.find(other), std::string::npos) << "not the station now in its old place";
  EXPECT_TRUE(TakeMessageBoxes().empty());
}

}  // namespace
