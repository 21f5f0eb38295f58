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
#include "FrameMetrics.h"
#include "base/unicode.h"
#include "dialogs_channel_ids.h"
#include "display/framebuffer.h"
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

}  // namespace
