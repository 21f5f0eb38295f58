// Every dialog of the area on the SDL2 display of an X server of the test's
// own: the screen shows the dialog's own picture. The screens are left in the
// test's home folder for a look.
#include <afxwin.h>

#include "DialogIEPG.h"
#include "DlgChannel.h"
#include "DlgErrorBox.h"
#include "DlgIEPGAdd.h"
#include "DlgMessageBox.h"
#include "DlgRecordProperty.h"
#include "DlgReservedRecord.h"
#include "DlgUpdate.h"
#include "SearchChannel.h"
#include "display/framebuffer.h"
#include "dialogs_channel_ids.h"
#include "dialogs_scan_ids.h"
#include "player_dialogs_test_support.h"
#include "screen_capture.h"
#include "sdl_test_support.h"

namespace {

constexpr int kScreenWidth = 800, kScreenHeight = 600;  // as the test's X server is started

std::string HomeFile(const std::string& name) {
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "/tmp") + "/" + name;
}

ScreenPicture Screen() { return CaptureScreen(TestXvfb().Display(), kScreenWidth, kScreenHeight); }

// Pixels of the window's rectangle on the screen that differ from its framebuffer.
int DifferingPixels(HWND window, const ScreenPicture& screen) {
  RECT at;
  GetWindowRect(window, &at);
  int wrong = 0;
  for (int y = std::max(0L, (long)at.top); y < std::min((long)kScreenHeight, (long)at.bottom); ++y)
    for (int x = std::max(0L, (long)at.left); x < std::min((long)kScreenWidth, (long)at.right); ++x) {
      DWORD argb = 0;
      if (!PelkoFramebufferPixel(window, x - at.left, y - at.top, &argb)) return -1;
      wrong += screen.At(x, y) != (argb & 0xFFFFFF);
    }
  return wrong;
}

// A shown top-level window's framebuffer on the screen.
void ExpectWindowOnScreen(HWND window, const std::string& name) {
  ScreenPicture screen;
  int wrong = 0;
  const bool shown = PumpUntil(
      [&] {
        screen = Screen();
        if (screen.width != kScreenWidth) return false;
        wrong = DifferingPixels(window, screen);
        return wrong == 0;
      },
      8000);
  const std::string path = HomeFile("dialog_" + name + "_screen.png");
  WritePng(path, screen);
  EXPECT_TRUE(shown) << name << ": " << wrong << " pixels differ; the screen is in " << path;
}

void ExpectOnScreen(CDialog& dialog, const std::string& name) {
  ASSERT_NE(dialog.m_hWnd, nullptr) << name;
  dialog.ShowWindow(SW_SHOW);
  ExpectWindowOnScreen(dialog.m_hWnd, name);
  dialog.DestroyWindow();
}

TEST(DialogsOnScreen, EveryDialogShowsItsPicture) {
  NEED_XVFB();
  dialogs_test::App();
  dialogs_test::RegisterScanDialogClass();
  CList<CChannelItem> reservations;
  CChannelItem entry;
  entry.kind = u"Video";
  entry.station = u"NHK総合";
  entry.SetStart(2009, 1, 5, 9, 0);
  entry.SetEnd(2009, 1, 5, 10, 30);
  reservations.AddTail(entry);

  CSearchChannel scan;
  scan.Create(IDD_SEARCH_CHANNEL);
  ExpectOnScreen(scan, "scan");
  CDlgErrorBox error;
  error.m_hrError = (HRESULT)0x80040216;
  error.Create(IDD_ERROR_BOX);
  ExpectOnScreen(error, "error_box");
  CDlgMessageBox message;
  message.SetMessage(u"最適の性能をするためには DirectX 8.0 またはその後バージョンが必要です。");
  message.SetCheckText(u"次からこのメッセージを表示しないです。");
  message.Create(IDD_CHECK_MESSAGE_BOX);
  ExpectOnScreen(message, "message_box");
  CDlgUpdate update;
  update.m_strMessage = u"Pelko プレーヤーがバージョン  1.0.2.1でアップデートになりました。";
  update.Create(IDD_UPDATE_PROMPT);
  ExpectOnScreen(update, "update_prompt");
  CDlgRecordProperty property(&reservations);
  property.Create(IDD_RECORD_PROPERTY);
  ExpectOnScreen(property, "record_property");
  CDlgReservedRecord list(&reservations);
  list.Create(IDD_RESERVED_RECORD);
  ExpectOnScreen(list, "reservation_list");
  CDialogIEPG sites;
  sites.m_strIniPath = u"C:\\nonexistent\\iepg.ini";
  sites.Create(IDD_IEPG_SITES);
  ExpectOnScreen(sites, "iepg_sites");
  CDlgIEPGAdd site;
  site.m_strTitle = u"番組表";
  site.m_strUrl = u"https://epg.example.com/";
  site.Create(IDD_IEPG_SITE_ENTRY);
  ExpectOnScreen(site, "iepg_site_entry");

  // The channel window is a child: it shows inside a top-level window of its size.
  dialogs_test::OwnerWindow owner;
  ::SetWindowPos(owner.Handle(), nullptr, 0, 0, 241, 420, SWP_NOZORDER | SWP_NOMOVE);
  CList<CBroadItem> channels;
  CList<CListItem> playlist;
  int current = -1;
  CDlgChannel pane(&channels, &playlist, &current, owner.Handle(), owner.Wnd());
  ASSERT_TRUE(pane.Create(IDD_CHANNEL_WINDOW, owner.Wnd()));
  pane.SetWindowPos(nullptr, 0, 0, 241, 420, SWP_NOZORDER | SWP_SHOWWINDOW);
  ExpectWindowOnScreen(owner.Handle(), "channel_window");
  pane.DestroyWindow();
}

// A mouse user picks a scan of the air in the scan dialog: a click drops the
// region list, a click on its first row chooses it, and Scan can be pressed.
TEST(DialogsOnScreen, TheScanDialogsRegionListOpensWithAClick) {
  NEED_XVFB();
  dialogs_test::RegisterScanDialogClass();
  CSearchChannel scan;
  ASSERT_TRUE(scan.Create(IDD_SEARCH_CHANNEL));
  scan.ShowWindow(SW_SHOW);
  ExpectWindowOnScreen(scan.m_hWnd, "scan_region_closed");
  HWND region = scan.GetDlgItem(IDC_SCAN_REGION)->m_hWnd;
  HWND start = scan.GetDlgItem(IDC_SCAN_START)->m_hWnd;
  // A preset region is chosen: nothing to scan.
  SendMessageW(region, CB_SETCURSEL, 2, 0);
  SendMessageW(scan.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_SCAN_REGION, CBN_SELCHANGE), (LPARAM)region);
  ASSERT_FALSE(IsWindowEnabled(start));
  RECT field{};
  GetWindowRect(region, &field);
  RunTool({"xdotool", "mousemove", "--sync", std::to_string(field.left + 20),
           std::to_string((field.top + field.bottom) / 2), "click", "1"});
  HWND list = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    list = FindWindowW(u"ComboLBox", nullptr);
    return list != nullptr && IsWindowVisible(list);
  }, 5000)) << "the region list did not drop";
  ExpectWindowOnScreen(list, "scan_region_list");
  ASSERT_TRUE(IsWindowVisible(list)) << "the list closed by itself";
  RECT rows{};
  GetWindowRect(list, &rows);
  const int rowHeight = (int)SendMessageW(region, CB_GETITEMHEIGHT, 0, 0);
  RunTool({"xdotool", "mousemove", "--sync", std::to_string(rows.left + 20),
           std::to_string(rows.top + 1 + rowHeight / 2), "click", "1"});
  // The first row asks for a scan of the air.
  EXPECT_TRUE(PumpUntil([&] { return SendMessageW(region, CB_GETCURSEL, 0, 0) == 0; }, 5000)) << "the row not chosen";
  EXPECT_TRUE(PumpUntil([&] { return IsWindowEnabled(start) != FALSE; }, 5000)) << "Scan stays greyed";
  scan.DestroyWindow();
}


// The pointer on the screen at (x, y) of the window's client area, and
// what it does there.
void PointerAt(HWND window, int x, int y, const std::vector<std::string>& then) {
  POINT at{x, y};
  ClientToScreen(window, &at);
  std::vector<std::string> args{"xdotool", "mousemove", "--sync", std::to_string(at.x), std::to_string(at.y)};
  args.insert(args.end(), then.begin(), then.end());
  RunTool(args);
}

// A mouse user reaches every region of the scan dialog's long list: the
// wheel brings the last region into view and a click chooses it; dropped
// again, the list's thumb dragged up and its arrows bring back the first
// rows, and a click on "全局スキャン" lets Scan be pressed.
TEST(DialogsOnScreen, TheScanDialogsRegionListScrollsByTheMouse) {
  NEED_XVFB();
  dialogs_test::RegisterScanDialogClass();
  CSearchChannel scan;
  ASSERT_TRUE(scan.Create(IDD_SEARCH_CHANNEL));
  scan.ShowWindow(SW_SHOW);
  HWND region = scan.GetDlgItem(IDC_SCAN_REGION)->m_hWnd;
  HWND start = scan.GetDlgItem(IDC_SCAN_START)->m_hWnd;
  SendMessageW(region, CB_SETCURSEL, 2, 0);
  SendMessageW(scan.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_SCAN_REGION, CBN_SELCHANGE), (LPARAM)region);
  ASSERT_FALSE(IsWindowEnabled(start));
  ExpectWindowOnScreen(scan.m_hWnd, "scan_before_scrolling");
  const int count = (int)SendMessageW(region, CB_GETCOUNT, 0, 0);
  const int rowHeight = (int)SendMessageW(region, CB_GETITEMHEIGHT, 0, 0);
  auto drop = [&] {
    RECT field{};
    GetClientRect(region, &field);
    PointerAt(region, 20, field.bottom / 2, {"click", "1"});
    HWND list = nullptr;
    EXPECT_TRUE(PumpUntil([&] {
      list = FindWindowW(u"ComboLBox", nullptr);
      return list != nullptr && IsWindowVisible(list);
    }, 5000)) << "the region list did not drop";
    return list;
  };
  auto top = [](HWND list) { return GetScrollPos(list, SB_VERT); };

  HWND list = drop();
  ASSERT_NE(list, nullptr);
  RECT rows{};
  GetClientRect(list, &rows);
  const int shown = rows.bottom / rowHeight;
  ASSERT_LT(shown, count);
  HWND bar = GetWindow(list, GW_CHILD);
  ASSERT_TRUE(bar != nullptr && IsWindowVisible(bar)) << "no scroll bar beside the rows";
  // The wheel turned down over the list until it stops at the last region.
  PointerAt(list, 20, rows.bottom / 2, {"click", "--repeat", std::to_string(count / 3 + 2), "--delay", "20", "5"});
  EXPECT_TRUE(PumpUntil([&] { return top(list) == count - shown; }, 5000)) << "the wheel left the list at " << top(list);
  ExpectWindowOnScreen(list, "scan_region_list_end");
  PointerAt(list, 20, (shown - 1) * rowHeight + rowHeight / 2, {"click", "1"});
  EXPECT_TRUE(PumpUntil([&] { return SendMessageW(region, CB_GETCURSEL, 0, 0) == count - 1; }, 5000))
      << "the last region was not chosen";
  EXPECT_TRUE(PumpUntil([&] { return FindWindowW(u"ComboLBox", nullptr) == nullptr; }, 5000));

  // Dropped again on the last region: the thumb, at the track's end, dragged up to the top.
  list = drop();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(top(list), count - shown);
  bar = GetWindow(list, GW_CHILD);
  ASSERT_NE(bar, nullptr);
  RECT track{};
  GetClientRect(bar, &track);
  const int middle = track.right / 2, arrow = track.right;
  POINT above{middle, -30};
  ClientToScreen(bar, &above);
  PointerAt(bar, middle, track.bottom - arrow - 3,
            {"mousedown", "1", "mousemove", "--sync", std::to_string(above.x), std::to_string(above.y + 60),
             "mousemove", "--sync", std::to_string(above.x), std::to_string(above.y), "mouseup", "1"});
  EXPECT_TRUE(PumpUntil([&] { return top(list) == 0; }, 5000)) << "the thumb left the list at " << top(list);
  // The down arrow twice, the up arrow once.
  PointerAt(bar, middle, track.bottom - 3, {"click", "--repeat", "2", "--delay", "100", "1"});
  EXPECT_TRUE(PumpUntil([&] { return top(list) == 2; }, 5000)) << "the down arrow left the list at " << top(list);
  PointerAt(bar, middle, 3, {"click", "1"});
  EXPECT_TRUE(PumpUntil([&] { return top(list) == 1; }, 5000)) << "the up arrow left the list at " << top(list);
  ASSERT_TRUE(IsWindowVisible(list)) << "the list closed on its scroll bar";
  PointerAt(bar, middle, 3, {"click", "1"});
  EXPECT_TRUE(PumpUntil([&] { return top(list) == 0; }, 5000));
  ExpectWindowOnScreen(list, "scan_region_list_top");
  PointerAt(list, 20, rowHeight / 2, {"click", "1"});
  EXPECT_TRUE(PumpUntil([&] { return SendMessageW(region, CB_GETCURSEL, 0, 0) == 0; }, 5000)) << "the row not chosen";
  EXPECT_TRUE(PumpUntil([&] { return IsWindowEnabled(start) != FALSE; }, 5000)) << "Scan stays greyed";
  scan.DestroyWindow();
}

}  // namespace
