/*
 * Runs a skinned window that shows one of three pages at a time and passes keyboard input on to
 * the main window. OnInitDialog builds it in a fixed order: buttons, channel list, pages,
 * position, then the page last used. ShowPage is the single route for switching, whether by
 * button, shortcut or stored setting, and OnSize lays out the buttons and pages. The three page
 * pointers are shortcuts to pages owned elsewhere; they are cleared whenever the pages go, and the
 * public calls test them before use.
 */
#include "DlgChannel.h"

#include "ChannelListFill.h"
#include "DialogText.h"
#include "DlgEpgList.h"
#include "DlgFileList.h"
#include "DlgVideoList.h"
#include "MainWindowMessages.h"
#include "ChannelPageLook.h"
#include "SystemInfo.h"
#include "WindowMonitors.h"
#include "dialogs_channel_ids.h"

namespace {

constexpr LPCWSTR kSection = u"Settings\\channel";
constexpr UINT kAccelerators = 128;
constexpr COLORREF kTransparent = RGB(255, 0, 255);
// Skin bitmaps: strips, and the page buttons' four frames (the fourth one latched).
constexpr UINT kTopStrip = 341;
constexpr UINT kBottomStrip = 338;
constexpr UINT kBackground = 342;
constexpr UINT kTvButtonSkin = 344;
constexpr UINT kEpgButtonSkin = 469;
constexpr UINT kFileButtonSkin = 357;
constexpr int kPageButtonFrames = 4;
// Tips of the page buttons.
constexpr UINT kTvTip = 61381;
constexpr UINT kEpgTip = 145;
constexpr UINT kFileTip = 61398;

// UpdateWindow paints at once instead of waiting for the message queue to run empty, so a button's
// new state shows immediately.
void Repaint(HWND window, BOOL erase) {
  ::InvalidateRect(window, nullptr, erase);
  ::UpdateWindow(window);
}

int ReadInt(LPCWSTR entry, int fallback) { return (int)AfxGetApp()->GetProfileInt(kSection, entry, fallback); }

}  // namespace

BEGIN_MESSAGE_MAP(CDlgChannel, TStackedDialog)
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDown)
  ON_MESSAGE(WM_LBUTTONUP, OnLButtonUp)
  ON_MESSAGE(WM_EXITSIZEMOVE, OnExitSizeMove)
  ON_BN_CLICKED(IDC_CHANNEL_TV_BUTTON, OnTvButton)
  ON_BN_CLICKED(IDC_CHANNEL_EPG_BUTTON, OnEpgButton)
  ON_BN_CLICKED(IDC_CHANNEL_FILE_BUTTON, OnFileButton)
  ON_COMMAND(CDlgChannel::kCyclePagesCommand, OnCyclePages)
END_MESSAGE_MAP()

CDlgChannel::CDlgChannel(CList<CBroadItem>* channels, CList<CListItem>* playlist, int* currentFileIndex, HWND mainWnd,
                         CWnd* parent)
    : TStackedDialog(IDC_CHANNEL_PLACEHOLDER, IDD_CHANNEL_WINDOW, parent),
      m_pChannels(channels),
      m_pPlaylist(playlist),
      m_pCurrentFileIndex(currentFileIndex),
      m_hMainWnd(mainWnd) {
  CWinApp* app = AfxGetApp();
  CWnd* appMain = app != nullptr ? app->m_pMainWnd : nullptr;
  // Keys, shortcut commands and page changes go to the application's main window if it exists by
  // now, else to the window passed in. The choice is made once, so a main window created later is
  // not picked up.
  m_hNotifyWnd = appMain != nullptr && appMain->m_hWnd != nullptr ? appMain->m_hWnd : mainWnd;
  BOOL fullDrag = TRUE;
  // Only systems before major version 5 are asked; elsewhere the value stays TRUE and
  // RestoreDragSetting does nothing.
  if (GetOSMajorVersion() < 5) SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &fullDrag, 0);
  m_bFullDrag = fullDrag;
}

CDlgChannel::~CDlgChannel() {
  // The window is usually gone by now through DestroyWindow; the rest is for an object deleted
  // while its window still exists.
  if (m_hWnd == nullptr) return;
  DestroyPagesFirst();
  // The qualified call bypasses this class's own DestroyWindow, so the window position is not
  // stored on this path.
  CDialog::DestroyWindow();
}

// Pages go before the pane: once the pane's destruction has begun their
// windows can no longer be destroyed, and page objects deleted then would
// leave their controls' windows without their own window procedures.
void CDlgChannel::DestroyPagesFirst() {
  DestroyAllPages();
  // DestroyAllPages deletes the objects these point to, so they must not be left set.
  m_pTvPage = nullptr;
  m_pEpgPage = nullptr;
  m_pFilePage = nullptr;
}

CSkinButton& CDlgChannel::PageButton(UINT pageId) {
  // Any id other than the EPG and file pages yields the TV button, so callers have to check the id
  // first.
  return pageId == IDD_EPG_PAGE ? m_epgButton : pageId == IDD_FILE_PAGE ? m_fileButton : m_tvButton;
}

// Makes the page object for an id and keeps a typed pointer to it, so that later calls can reach
// page-specific methods without a cast. An unknown id gives null.
TStackedPage* CDlgChannel::CreatePage(UINT pageId) {
  switch (pageId) {
    case IDD_TV_PAGE:
      return m_pTvPage = new CDlgVideoList(m_pChannels, this, m_hMainWnd);
    case IDD_EPG_PAGE:
      return m_pEpgPage = new CDlgEpgList(this, m_hMainWnd);
    case IDD_FILE_PAGE:
      return m_pFilePage = new CDlgFileList(m_pPlaylist, m_pCurrentFileIndex, this, m_hMainWnd);
    default:
      return nullptr;
  }
}

BOOL CDlgChannel::OnInitDialog() {
  TStackedDialog::OnInitDialog();
  SetFrameBitmaps(LoadChannelPageSkin(kTopStrip), LoadChannelPageSkin(kBottomStrip), nullptr,
                  LoadChannelPageSkin(kBackground), nullptr, kTransparent);
  const struct {
    CSkinButton* button;
    UINT id;
    UINT skin;
  } buttons[] = {{&m_tvButton, IDC_CHANNEL_TV_BUTTON, kTvButtonSkin},
                 {&m_epgButton, IDC_CHANNEL_EPG_BUTTON, kEpgButtonSkin},
                 {&m_fileButton, IDC_CHANNEL_FILE_BUTTON, kFileButtonSkin}};
  for (const auto& b : buttons) {
    b.button->SubclassDlgItem(b.id, this);
    b.button->m_nFrames = kPageButtonFrames;
    // A button whose picture cannot be set is hidden rather than shown without a skin.
    b.button->ShowWindow(b.button->SetSkinBitmap(LoadChannelPageSkin(b.skin), 0) ? SW_SHOW : SW_HIDE);
  }
  // The placeholder only marks the pages' spot: hidden, it cannot stand over
  // them for drops, which come from the desktop's thread and so are not let
  // through a static as the pointer is.
  if (CWnd* placeholder = GetDlgItem(IDC_CHANNEL_PLACEHOLDER)) placeholder->ShowWindow(SW_HIDE);
  // Runs before the pages exist, so it only fills the shared list; the TV page is then constructed
  // with a list that is already complete.
  ReloadChannelList();
  m_hAccel = LoadAcceleratorsW(AfxGetApp()->m_hInstance, MAKEINTRESOURCEW(kAccelerators));
  AddPage(IDD_TV_PAGE);
  AddPage(IDD_EPG_PAGE);
  AddPage(IDD_FILE_PAGE);
  PlaceFirstTime();
  // Comes after AddPage and PlaceFirstTime because ShowPage needs the page windows to move and
  // latch. kDefaultPage is used when no page has been stored yet.
  ShowPage((UINT)ReadInt(u"page", kDefaultPage));

  m_toolTip.Create(this, TTS_ALWAYSTIP);
  m_toolTip.Activate(TRUE);
  m_toolTip.AddTool(&m_tvButton, LoadDialogString(kTvTip));
  m_toolTip.AddTool(&m_epgButton, LoadDialogString(kEpgTip));
  m_toolTip.AddTool(&m_fileButton, LoadDialogString(kFileTip));
  return TRUE;
}

// Restores the stored top left corner if the window would still be visible there, and otherwise
// puts it directly below the main window. The size is left as the dialog template made it.
void CDlgChannel::PlaceFirstTime() {
  CRect window;
  GetWindowRect(&window);
  // -1 stands for a value that was never stored.
  const int left = ReadInt(u"left", -1), top = ReadInt(u"top", -1);
  CRect target;
  bool stored = false;
  if (left != -1 && top != -1) {
    target.SetRect(left, top, left + window.Width(), top + window.Height());
    RECT work{};
    GetWindowMonitorRects(m_hWnd, &work, nullptr);
    CRect overlap;
    // Any overlap with the work area is enough. A stored left of 5000 against a work area from 0
    // to 1920 has none, so the window goes below the main window instead of off screen.
    stored = overlap.IntersectRect(&target, &work) != FALSE;
  }
  if (!stored) {
    CRect main;
    ::GetWindowRect(m_hMainWnd, &main);
    target.SetRect(main.left, main.bottom, main.left + window.Width(), main.bottom + window.Height());
  }
  // A child takes its place in its parent's client coordinates.
  if (GetStyle() & WS_CHILD) ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<POINT*>(&target), 2);
  SetWindowPos(nullptr, target.left, target.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Switches pages in steps: all buttons are released, the new page is moved to the placeholder's
// spot and its button latched, the choice is stored and announced, and the base class then does
// the actual switch. The early return keeps a repeated click from storing and announcing the same
// page again.
void CDlgChannel::ShowPage(UINT pageId) {
  if (GetActivePageId() == pageId && pageId != 0) return;
  for (CSkinButton* button : {&m_tvButton, &m_epgButton, &m_fileButton}) {
    button->m_bLatched = FALSE;
    if (button->m_hWnd != nullptr) Repaint(button->m_hWnd, FALSE);
  }
  // The hidden placeholder still carries the rectangle for the pages. It is read in screen
  // coordinates and converted, because MoveWindow on a child expects the parent's client
  // coordinates.
  CRect spot;
  if (CWnd* placeholder = GetDlgItem(IDC_CHANNEL_PLACEHOLDER)) {
    placeholder->GetWindowRect(&spot);
    ScreenToClient(&spot);
  }
  TStackedPage* page = pageId == IDD_TV_PAGE    ? static_cast<TStackedPage*>(m_pTvPage)
                       : pageId == IDD_EPG_PAGE ? static_cast<TStackedPage*>(m_pEpgPage)
                       : pageId == IDD_FILE_PAGE ? static_cast<TStackedPage*>(m_pFilePage)
                                                 : nullptr;
  // An id without a page window latches no button, yet it is still stored and announced below.
  if (page != nullptr && page->m_hWnd != nullptr) {
    page->MoveWindow(spot.left, spot.top, spot.Width(), spot.Height());
    PageButton(pageId).m_bLatched = TRUE;
    Repaint(PageButton(pageId).m_hWnd, FALSE);
  }
  AfxGetApp()->WriteProfileInt(kSection, u"page", (int)pageId);
  ::PostMessageW(m_hNotifyWnd, WM_CHANNEL_PAGE_CHANGED, pageId, 1);
  TStackedDialog::ShowPage(pageId);
  Repaint(m_hWnd, FALSE);
}

void CDlgChannel::OnTvButton() { ShowPage(IDD_TV_PAGE); }
void CDlgChannel::OnEpgButton() { ShowPage(IDD_EPG_PAGE); }
void CDlgChannel::OnFileButton() { ShowPage(IDD_FILE_PAGE); }

void CDlgChannel::OnCyclePages() {
  const UINT shown = GetActivePageId();
  // Goes from TV to EPG to file and back to TV; with no known page shown it starts at TV.
  ShowPage(shown == IDD_TV_PAGE ? IDD_EPG_PAGE : shown == IDD_EPG_PAGE ? IDD_FILE_PAGE : IDD_TV_PAGE);
}

void CDlgChannel::OnSize(UINT nType, int cx, int cy) {
  TStackedDialog::OnSize(nType, cx, cy);
  // WM_SIZE already arrives while the window is being created. The file button is subclassed last,
  // so once it has a window the other two have theirs as well.
  if (m_fileButton.m_hWnd == nullptr) return;
  const int y = m_frame.TopHeight();
  int x = 0;
  for (CSkinButton* button : {&m_tvButton, &m_epgButton, &m_fileButton}) {
    CRect r;
    button->GetWindowRect(&r);
    // The buttons stand side by side from the left edge, just below the top strip, each starting
    // where the previous one ends.
    button->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    x += r.Width();
  }
  CRect file;
  m_fileButton.GetWindowRect(&file);
  const int y0 = y + file.Height();
  // The bottom never rises above the top: with y0 at 44 and a client height of 30 the spot runs
  // from 44 to 44, giving height 0 instead of a negative one.
  const CRect spot(0, y0, cx, cy > y0 ? cy : y0);
  if (CWnd* placeholder = GetDlgItem(IDC_CHANNEL_PLACEHOLDER)) placeholder->MoveWindow(spot.left, spot.top, spot.Width(), spot.Height());
  // Hidden pages are resized too, so they already fit when they are shown.
  for (TStackedPage* page : {static_cast<TStackedPage*>(m_pTvPage), static_cast<TStackedPage*>(m_pEpgPage),
                             static_cast<TStackedPage*>(m_pFilePage)})
    if (page != nullptr && page->m_hWnd != nullptr) page->MoveWindow(spot.left, spot.top, spot.Width(), spot.Height());
}

BOOL CDlgChannel::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_LBUTTONUP) {
    // The tool tip control sees no mouse messages of the buttons by itself; without this relay no
    // tip would appear.
    if (m_toolTip.m_hWnd != nullptr) m_toolTip.RelayEvent(pMsg);
  }
  // Shortcuts have to be tried before the key messages are forwarded below, since those are all
  // consumed. The resulting command goes to the notify window, not to this pane.
  if (m_hAccel != nullptr && TranslateAcceleratorW(m_hNotifyWnd, m_hAccel, pMsg)) return TRUE;
  switch (pMsg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
      ::PostMessageW(m_hNotifyWnd, pMsg->message, pMsg->wParam, pMsg->lParam);
      // The key counts as handled, so neither the focused control nor dialog navigation sees it,
      // and no WM_CHAR is made from it here.
      return TRUE;
    default:
      return TStackedDialog::PreTranslateMessage(pMsg);
  }
}

LRESULT CDlgChannel::OnLButtonDown(WPARAM, LPARAM) { return 0; }

// Also reached when the window goes without DestroyWindow being called, for example together with
// its parent. Clearing the pointers makes later calls such as SelectItem or ClearEpg do nothing.
void CDlgChannel::OnDestroy() {
  TStackedDialog::OnDestroy();
  m_pTvPage = nullptr;
  m_pEpgPage = nullptr;
  m_pFilePage = nullptr;
}

// Switches full-window dragging off again, but only if the constructor found it off, so a user who
// has it on keeps it.
void CDlgChannel::RestoreDragSetting() {
  if (!m_bFullDrag) SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, FALSE, nullptr, 0);
}

LRESULT CDlgChannel::OnLButtonUp(WPARAM, LPARAM) {
  RestoreDragSetting();
  return Default();
}

LRESULT CDlgChannel::OnExitSizeMove(WPARAM, LPARAM) {
  RestoreDragSetting();
  return Default();
}

BOOL CDlgChannel::DestroyWindow() {
  // The rectangle can only be read while the window exists, so this comes before the base call; a
  // second call finds no window and leaves the stored values alone. PlaceFirstTime reads left and
  // top back.
  if (m_hWnd != nullptr) {
    CRect r;
    GetWindowRect(&r);
    CWinApp* app = AfxGetApp();
    app->WriteProfileInt(kSection, u"left", r.left);
    app->WriteProfileInt(kSection, u"top", r.top);
    app->WriteProfileInt(kSection, u"right", r.right);
    app->WriteProfileInt(kSection, u"bottom", r.bottom);
    DestroyPagesFirst();
  }
  return TStackedDialog::DestroyWindow();
}

void CDlgChannel::SelectItem(UINT pageId, int index) {
  if (pageId == IDD_FILE_PAGE && m_pFilePage != nullptr) m_pFilePage->SelectItem(index);
  if (pageId == IDD_TV_PAGE && m_pTvPage != nullptr) m_pTvPage->SelectChannel(index);
}

void CDlgChannel::RefreshFileList() {
  if (m_pFilePage != nullptr) m_pFilePage->RefreshList();
}

void CDlgChannel::ClearEpg() {
  if (m_pEpgPage != nullptr) m_pEpgPage->ClearRows();
}

// Index 0 is the present event and starts a new set: both grids are emptied before it is entered.
// It has to come before the rows with higher indexes, or it would wipe them out.
void CDlgChannel::SetEpgRow(const EpgRow& row) {
  if (m_pEpgPage == nullptr) return;
  m_pEpgPage->SetReservationBlocked(row.fromFile);
  if (row.index == 0) {
    m_pEpgPage->ClearRows();
    m_pEpgPage->SetPresentEvent(row);
  } else {
    m_pEpgPage->AddFollowingEvent(row);
  }
}

void CDlgChannel::ReloadChannelList() {
  // The TV page works on this same list, so the list must be filled before the page is told to
  // refresh.
  FillChannelList(m_pChannels);
  if (m_pTvPage != nullptr) m_pTvPage->RefreshList();
}
