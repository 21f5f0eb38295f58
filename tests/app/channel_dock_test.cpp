// The channel window docked in the main window: opened at start when the
// settings say so, 241 pixels at the right of the picture area between the
// bars, the window growing and shrinking by as much when F8 shows and hides
// it (to the left at the work area's right edge), its play-list page
// following the play list, and the compact window.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "DlgChannel.h"
#include "DlgFileList.h"
#include "DlgVideoList.h"
#include "DlgRadioChannel.h"
#include "FrameLayout.h"
#include "FrameMetrics.h"
#include "FullControl.h"
#include "SkinButton.h"
#include "SystemTray.h"
#include "base/unicode.h"
#include "dialogs_channel_ids.h"
#include "display/framebuffer.h"
#include "golden_picture.h"
#include "paths/pathmap.h"
#include "shell_test_support.h"

using namespace shell_test;

namespace {

RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

class DockedChannelWindow : public testing::Test {
 protected:
  void SetUp() override {
    window = StartPlayer(u"", true);
    ASSERT_NE(window, nullptr);
    KeepPlaylistInHome(window);
    hwnd = window->m_hWnd;
    PumpUntil([] { return false; }, 50);
  }
  void TearDown() override {
    if (App().GetMainWndHandle() != nullptr) ClosePlayer();
    // The next start shows the TV page, as in a new home: the page shown last is stored at closing.
    App().WriteProfileInt(u"Settings\\general", u"LastMenu", 320);
    App().WriteProfileInt(u"Settings\\channel", u"page", 320);
  }
  // The pane's rectangle in the main window's client coordinates.
  CRect PaneRect() const {
    CRect pane;
    window->m_pDlgChannel->GetWindowRect(&pane);
    ::MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&pane), 2);
    return pane;
  }
  void Command(UINT id) {
    SendMessageW(hwnd, WM_COMMAND, id, 0);
    PumpUntil([] { return false; }, 20);
  }
  // Kept in the temporary folder for a look.
  void KeepPicture(const std::string& name) {
    const std::string path = (std::filesystem::temp_directory_path() / (name + ".png")).string();
    EXPECT_TRUE(PelkoSaveWindowImage(hwnd, PelkoUtf8ToUtf16(path).c_str()));
  }

  CMenuWnd* window = nullptr;
  HWND hwnd = nullptr;
};

TEST_F(DockedChannelWindow, OpensDockedBesideThePictureAndF8HidesAndShowsIt) {
  ASSERT_NE(window->m_pDlgChannel, nullptr);
  EXPECT_TRUE(window->m_pDlgChannel->IsWindowVisible());
  const RECT start = WindowRect(hwnd);
  CRect client;
  window->GetClientRect(&client);
  const FrameMetrics& f = kFullFrameMetrics;
  EXPECT_EQ(start.right - start.left, 341 + kDockedChannelWidth);
  EXPECT_EQ(PaneRect(), CRect(client.right - f.right - 241, f.top, client.right - f.right, client.bottom - f.bottom));
  EXPECT_EQ(window->m_pDlgChannel->GetActivePageId(), 320u);
  const std::string picture = (std::filesystem::temp_directory_path() / "main_window_docked.png").string();
  EXPECT_TRUE(PelkoSaveWindowImage(hwnd, PelkoUtf8ToUtf16(picture).c_str()));

  // Away from the work area's right edge (where a stored frame may have left it), the right edge moves.
  SetWindowPos(hwnd, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  const RECT moved = WindowRect(hwnd);
  Command(ID_CHANNEL_LIST);
  EXPECT_FALSE(window->m_pDlgChannel->IsWindowVisible());
  EXPECT_FALSE(window->m_bShowChannel);
  RECT now = WindowRect(hwnd);
  EXPECT_EQ(now.left, moved.left);
  EXPECT_EQ(now.right, moved.right - kDockedChannelWidth);

  Command(ID_PANEL_CHANNEL_LIST);
  EXPECT_TRUE(window->m_pDlgChannel->IsWindowVisible());
  now = WindowRect(hwnd);
  EXPECT_EQ(now.right - now.left, start.right - start.left);
  window->GetClientRect(&client);
  EXPECT_EQ(PaneRect().right, client.right - f.right);
}

TEST_F(DockedChannelWindow, AtTheWorkAreasRightEdgeTheWindowGrowsToTheLeft) {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  Command(ID_CHANNEL_LIST);  // hidden
  RECT r = WindowRect(hwnd);
  const int width = r.right - r.left;
  SetWindowPos(hwnd, nullptr, work.right - width, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Command(ID_CHANNEL_LIST);
  r = WindowRect(hwnd);
  EXPECT_EQ(r.right, work.right);
  EXPECT_EQ(r.left, work.right - width - kDockedChannelWidth);
  Command(ID_CHANNEL_LIST);
  r = WindowRect(hwnd);
  EXPECT_EQ(r.right, work.right) << "shrinking keeps the right edge there";
  EXPECT_EQ(r.right - r.left, width);
}

TEST_F(DockedChannelWindow, TheFilePageCommandShowsThePlayList) {
  Command(ID_SHOW_FILE_PAGE);
  EXPECT_EQ(window->m_pDlgChannel->GetActivePageId(), 182u);
  EXPECT_EQ(window->m_nLayoutKind, kLayoutFile);
  EXPECT_EQ(App().GetProfileInt(u"Settings\\channel", u"page", 0), 182u);
}

TEST_F(DockedChannelWindow, ThePlayListPageFollowsFilesAddedToThePlayList) {
  const std::string path = std::string(std::getenv("HOME")) + "/docked-page.ksv";
  std::ofstream(path) << "x";
  HWND list = ::GetDlgItem(window->m_pDlgChannel->FilePage()->m_hWnd, IDC_PAGE_LIST);
  window->AddPathToPlaylist(PelkoFromNativePath(path).c_str(), TRUE);
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1);
  window->ClearPlaylist();
  window->m_pDlgChannel->RefreshFileList();
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
  std::filesystem::remove(path);
}

// After a scan the main window reads the stored channels again, and the TV page with it.
TEST_F(DockedChannelWindow, TheTvPageFollowsTheStoredChannels) {
  HWND list = ::GetDlgItem(window->m_pDlgChannel->TvPage()->m_hWnd, IDC_PAGE_LIST);
  const int before = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
  App().WriteProfileInt(u"Settings\\general", u"region", 31);  // Tokyo's eight stations
  window->ResetChannelSelection();
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 8);
  EXPECT_EQ(window->m_pDlgChannel->GetActivePageId(), 320u);
  App().WriteProfileInt(u"Settings\\general", u"region", -1);
  SendMessageW(hwnd, WM_CHANNELS_CHANGED, 0, 0);
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), before);
}

TEST_F(DockedChannelWindow, TheCompactWindowOpensBelowAndClosesOnItsRequest) {
  window->SetLayoutKind(kLayoutCompact, -1);
  PumpUntil([] { return false; }, 20);
  Command(ID_PANEL_COMPACT_CHANNELS);
  ASSERT_NE(window->m_pRadioChannel, nullptr);
  EXPECT_TRUE(window->m_pRadioChannel->IsWindowVisible());
  const RECT main = WindowRect(hwnd), popup = WindowRect(window->m_pRadioChannel->m_hWnd);
  EXPECT_EQ(popup.right - popup.left, 241);
  EXPECT_EQ(popup.bottom - popup.top, 250);
  EXPECT_TRUE(popup.top == main.bottom || popup.bottom == main.top) << "below, or above at the bottom edge";
  Command(ID_PANEL_COMPACT_CHANNELS);
  EXPECT_FALSE(window->m_pRadioChannel->IsWindowVisible()) << "the same command hides it";
  SendMessageW(hwnd, WM_CLOSE_CHANNEL_POPUP, 0, 0);
  EXPECT_EQ(window->m_pRadioChannel, nullptr);
}

// Each kind with the pane docked beside the picture; the 32-pixel bar of
// the compact kind has no room for it, and the kind it returns to shows it again.
TEST_F(DockedChannelWindow, EachKindKeepsThePaneBesideThePictureAndTheCompactBarShowsNoneOfIt) {
  ASSERT_TRUE(window->m_pDlgChannel->IsWindowVisible());
  struct Row {
    int kind;
    const char* picture;
    int line;
  };
  for (const Row& row : {Row{kLayoutVideo, "main_window_docked_video", __LINE__},
                         Row{kLayoutAudio, "main_window_docked_audio", __LINE__},
                         Row{kLayoutFile, "main_window_docked_file", __LINE__}}) {
    window->SetLayoutKind(row.kind, -1);
    PumpUntil([] { return false; }, 20);
    EXPECT_TRUE(window->m_pDlgChannel->IsWindowVisible()) << "row at line " << row.line;
    CRect client;
    window->GetClientRect(&client);
    EXPECT_EQ(PaneRect().right, client.right - kFullFrameMetrics.right) << "row at line " << row.line;
    // Nothing plays, so there is nothing to capture; sound alone never has a picture.
    CSkinButton* capture = window->FrameButton(kCaptureButton);
    if (row.kind == kLayoutAudio)
      EXPECT_FALSE(capture->IsWindowVisible()) << "row at line " << row.line;
    else
      EXPECT_FALSE(capture->IsWindowEnabled()) << "row at line " << row.line;
    KeepPicture(row.picture);
  }

  window->SetLayoutKind(kLayoutAudio, -1);
  window->ToggleCompactLayout();
  PumpUntil([] { return false; }, 20);
  ASSERT_EQ(window->m_nLayoutKind, kLayoutCompact);
  EXPECT_FALSE(window->m_pDlgChannel->IsWindowVisible());
  // The bar alone, as the reviewed picture has it: nothing of the pane over it.
  ASSERT_EQ(WindowRect(hwnd).bottom - WindowRect(hwnd).top, 32);
  ExpectWindowLikeGolden(hwnd, std::string(APP_GOLDEN) + "/main_window_docked_compact.png",
                         (std::filesystem::temp_directory_path() / "main_window_docked_compact.png").string());

  window->ToggleCompactLayout();
  PumpUntil([] { return false; }, 20);
  EXPECT_EQ(window->m_nLayoutKind, kLayoutAudio);
  EXPECT_TRUE(window->m_pDlgChannel->IsWindowVisible()) << "shown again with the kind it came back to";
}

TEST_F(DockedChannelWindow, TheLiveButtonsOfFrameAndPanelFollowTheChannelPage) {
  CSkinButton* frameLive = window->FrameButton(kLiveButton);
  ASSERT_NE(window->m_pFullControl, nullptr);
  CSkinButton* panelLive = window->m_pFullControl->Button(kLiveButton);
  ASSERT_NE(frameLive, nullptr);
  ASSERT_NE(panelLive, nullptr);
  const HWND pane = window->m_pDlgChannel->m_hWnd;
  struct Row {
    int button;
    UINT page;
    BOOL latched;
    int line;
  };
  for (const Row& row : {Row{IDC_CHANNEL_FILE_BUTTON, IDD_FILE_PAGE, FALSE, __LINE__},
                         Row{IDC_CHANNEL_TV_BUTTON, IDD_TV_PAGE, TRUE, __LINE__},
                         Row{IDC_CHANNEL_FILE_BUTTON, IDD_FILE_PAGE, FALSE, __LINE__}}) {
    SendMessageW(pane, WM_COMMAND, MAKEWPARAM(row.button, BN_CLICKED), (LPARAM)::GetDlgItem(pane, row.button));
    PumpUntil([] { return false; }, 20);
    EXPECT_EQ(window->m_pDlgChannel->GetActivePageId(), row.page) << "row at line " << row.line;
    EXPECT_EQ(frameLive->m_bLatched, row.latched) << "row at line " << row.line;
    EXPECT_EQ(panelLive->m_bLatched, row.latched) << "the panel's, row at line " << row.line;
  }
}

// The play-list page is brought up unless the window would show files anyway
// while nothing plays: after a sound-only channel, or in the compact bar.
TEST_F(DockedChannelWindow, TheFilePageCommandActsUnlessTheIdleKindIsFile) {
  struct Row {
    const WCHAR* lastChannelType;
    int kindBefore;
    int kindAfter;
    UINT pageAfter;
    int line;
  };
  for (const Row& row : {Row{u"Audio", kLayoutVideo, kLayoutVideo, IDD_TV_PAGE, __LINE__},
                         Row{u"Video", kLayoutFile, kLayoutFile, IDD_FILE_PAGE, __LINE__},
                         Row{u"Video", kLayoutVideo, kLayoutFile, IDD_FILE_PAGE, __LINE__}}) {
    window->m_pDlgChannel->ShowPage(IDD_TV_PAGE);
    window->SetLayoutKind(row.kindBefore, -1);
    window->m_strLastChannelType = row.lastChannelType;
    Command(ID_SHOW_FILE_PAGE);
    EXPECT_EQ(window->m_nLayoutKind, row.kindAfter) << "row at line " << row.line;
    EXPECT_EQ(window->m_pDlgChannel->GetActivePageId(), row.pageAfter) << "row at line " << row.line;
  }
}

TEST_F(DockedChannelWindow, BackFromTheTrayThePaneIsDockedAgain) {
  SendMessageW(hwnd, WM_MINIMIZE_TO_TRAY, 0, 0);
  PumpUntil([] { return false; }, 20);
  SendMessageW(hwnd, WM_RESTORE_FROM_TRAY, 0, 0);
  PumpUntil([] { return false; }, 20);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_TRUE(window->m_pDlgChannel->IsWindowVisible());
  CRect client;
  window->GetClientRect(&client);
  EXPECT_EQ(PaneRect().right, client.right - kFullFrameMetrics.right);
}

}  // namespace
