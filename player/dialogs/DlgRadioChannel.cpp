/*
 * Runs a skinned popup window that holds either the file page or the TV page under a title strip.
 * OnInitDialog loads the frame bitmaps, creates the one page that the page kind asks for and calls
 * Layout, which later sizes also go through; it places the close button and the page and cuts the
 * window to the frame's shape. The public refresh and select calls are passed to whichever page
 * exists. A press on the window's own area becomes a caption drag, while closing and accelerators
 * are handed to the main window.
 */
#include "DlgRadioChannel.h"

#include "DlgFileList.h"
#include "DlgVideoList.h"
#include "MainWindowMessages.h"
#include "SkinRegions.h"
#include "SkinResources.h"
#include "SystemInfo.h"
#include "dialogs_channel_ids.h"

namespace {

constexpr UINT kAccelerators = 128;
constexpr COLORREF kTransparent = RGB(255, 0, 255);
// Plain bitmaps, in the order of the pieces.
constexpr UINT kPieceBitmaps[] = {432, 433, 429, 430, 431};
constexpr UINT kCloseSkin = 434;
constexpr UINT kPressTimerMs = 1000;

// Stretches the whole bitmap over the target; a missing bitmap draws nothing. The former bitmap is
// selected back before the DC goes, so that the piece is free for its next use.
void PaintBitmap(HDC dc, HBITMAP bitmap, int x, int y, int width, int height) {
  if (bitmap == nullptr) return;
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  StretchBlt(dc, x, y, width, height, memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgRadioChannel, CDialog)
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_CTLCOLOR()
  ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDown)
  ON_MESSAGE(WM_LBUTTONUP, OnLButtonUp)
  ON_WM_TIMER()
  ON_WM_CLOSE()
  ON_MESSAGE(WM_CONTEXTMENU, OnContextMenu)
  ON_BN_CLICKED(IDC_COMPACT_CLOSE, OnCloseButton)
END_MESSAGE_MAP()

CDlgRadioChannel::CDlgRadioChannel(CList<CBroadItem>* channels, CList<CListItem>* playlist, int pageKind,
                                   int* currentFileIndex, HWND mainWnd, CWnd* parent)
    : CDialog(IDD_COMPACT_CHANNELS, parent),
      m_hMainWnd(mainWnd),
      m_pCurrentFileIndex(currentFileIndex),
      m_pPlaylist(playlist),
      m_pChannels(channels),
      m_nPageKind(pageKind) {
  // The system setting is read only on major versions below 5. Elsewhere the value stays TRUE, and
  // the press and release handlers then leave the setting alone.
  BOOL fullDrag = TRUE;
  if (GetOSMajorVersion() < 5) SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &fullDrag, 0);
  m_bFullDrag = fullDrag;
}

CDlgRadioChannel::~CDlgRadioChannel() {
  // Destroyed here while the pages and bitmaps still exist; in the base destructor this class's
  // DestroyWindow would no longer be called.
  if (m_hWnd != nullptr) DestroyWindow();
}

void CDlgRadioChannel::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_COMPACT_CLOSE, m_closeButton);
}

// A piece that was not loaded measures 0 by 0, so the layout and the region still work without it.
SIZE CDlgRadioChannel::PieceSize(Piece piece) const {
  BITMAP info{};
  if (m_pieces[piece]) GetObjectW(m_pieces[piece].Get(), sizeof info, &info);
  return SIZE{info.bmWidth, info.bmHeight};
}

BOOL CDlgRadioChannel::OnInitDialog() {
  CDialog::OnInitDialog();
  m_hAccel = LoadAcceleratorsW(AfxGetApp()->m_hInstance, MAKEINTRESOURCEW(kAccelerators));
  m_background.Reset(CreateSolidBrush(RGB(0, 0, 0)));
  for (int i = 0; i < kPieceCount; ++i)
    m_pieces[i].Reset(LoadBitmapW(AfxGetApp()->m_hInstance, MAKEINTRESOURCEW(kPieceBitmaps[i])));
  HDC screen = ::GetDC(nullptr);
  HBITMAP close = LoadSkinBitmap(screen, kCloseSkin);
  ::ReleaseDC(nullptr, screen);
  m_closeButton.ShowWindow(m_closeButton.SetSkinBitmap(close, 0) ? SW_SHOW : SW_HIDE);
  RefreshChannelList();
  // At most one page is created. The other pointer stays null, and the methods below test for
  // that.
  if (m_nPageKind == kFilePage) {
    m_pFilePage = std::make_unique<CDlgFileList>(m_pPlaylist, m_pCurrentFileIndex, this, m_hMainWnd);
    m_pFilePage->Create(IDD_FILE_PAGE, this);
    m_pFilePage->EnableWindow(TRUE);
    m_pFilePage->ShowWindow(SW_SHOW);
  } else if (m_nPageKind == kTvPage) {
    m_pTvPage = std::make_unique<CDlgVideoList>(m_pChannels, this, m_hMainWnd);
    m_pTvPage->Create(IDD_TV_PAGE, this);
    m_pTvPage->EnableWindow(TRUE);
    m_pTvPage->ShowWindow(SW_SHOW);
  }
  // Sizes that came before the page was created could not place it, so the layout is done once
  // more now.
  CRect client;
  GetClientRect(&client);
  Layout(client.Width(), client.Height());
  return TRUE;
}

void CDlgRadioChannel::SelectItem(UINT pageId, int index) {
  if (pageId == IDD_FILE_PAGE && m_pFilePage) m_pFilePage->SelectItem(index);
  if (pageId == IDD_TV_PAGE && m_pTvPage) m_pTvPage->SelectChannel(index);
}

void CDlgRadioChannel::RefreshChannelList() {
  if (m_pTvPage) m_pTvPage->RefreshList();
}

void CDlgRadioChannel::RefreshFileList() {
  if (m_pFilePage) m_pFilePage->RefreshList();
}

// Builds a twelve-point cross that leaves out the four corners, then adds the opaque shape of each
// corner bitmap. With corners of 10 by 20 in a 300 by 200 window, the cross spans x 10 to 290 at
// full height and the full width for y 20 to 180. The heights come from the right-hand pieces, so
// the left ones must match them. The caller owns the result.
HRGN CDlgRadioChannel::CreateFrameRegion(int W, int H) const {
  const int lw = PieceSize(kTopLeft).cx, rw = PieceSize(kTopRight).cx, th = PieceSize(kTopRight).cy;
  const int brw = PieceSize(kBottomRight).cx, blw = PieceSize(kBottomLeft).cx, bh = PieceSize(kBottomRight).cy;
  const POINT points[12] = {{lw, 0},       {W - rw, 0},       {W - rw, th}, {W, th},        {W, H - bh}, {W - brw, H - bh},
                            {W - brw, H}, {blw, H},          {blw, H - bh}, {0, H - bh},   {0, th},     {lw, th}};
  HRGN region = CreatePolygonRgn(points, 12, WINDING);
  const struct {
    Piece piece;
    int x, y;
  } corners[] = {{kTopLeft, 0, 0}, {kTopRight, W - rw, 0}, {kBottomLeft, 0, H - bh}, {kBottomRight, W - brw, H - bh}};
  for (const auto& c : corners) {
    UniqueGdiObject<HRGN> part(CreateSkinRegion(m_pieces[c.piece].Get(), kTransparent));
    // A corner without a shape of its own stays cut out of the window.
    if (!part) continue;
    OffsetRgn(part.Get(), c.x, c.y);
    CombineRgn(region, region, part.Get(), RGN_OR);
  }
  return region;
}

void CDlgRadioChannel::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  Layout(cx, cy);
}

void CDlgRadioChannel::Layout(int cx, int cy) {
  // WM_SIZE can arrive before DoDataExchange has bound the button; there is nothing to place yet.
  if (m_closeButton.m_hWnd == nullptr) return;
  CRect button;
  m_closeButton.GetWindowRect(&button);
  m_closeButton.SetWindowPos(nullptr, cx - button.Width() - 2, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  const int h = PieceSize(kTopRight).cy;
  CWnd* page = m_pFilePage ? static_cast<CWnd*>(m_pFilePage.get()) : m_pTvPage.get();
  // The page takes the full width and all the height below the top strip.
  if (page != nullptr && page->m_hWnd != nullptr) page->MoveWindow(0, h, cx, cy - h);
  HRGN region = CreateFrameRegion(cx, cy);
  // Once SetWindowRgn succeeds the system owns the region, and it must not be deleted or used
  // here; only after a failure is it still ours to free.
  if (region != nullptr && !::SetWindowRgn(m_hWnd, region, TRUE)) DeleteObject(region);
}

// Composes the frame in an off-screen bitmap and copies just the top and bottom strips, each in
// one step, which avoids flicker. The area between them belongs to the page and is not drawn.
void CDlgRadioChannel::OnPaint() {
  CPaintDC dc(this);
  if (!m_pieces[kTopLeft]) return;
  CRect client;
  GetClientRect(&client);
  const int W = client.Width(), H = client.Height();
  const SIZE tl = PieceSize(kTopLeft), tm = PieceSize(kTopMiddle), tr = PieceSize(kTopRight);
  const SIZE bl = PieceSize(kBottomLeft), br = PieceSize(kBottomRight);
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap picture;
  picture.CreateCompatibleBitmap(&dc, W, H);
  CBitmap* old = memory.SelectObject(&picture);
  HDC m = memory.GetSafeHdc();
  PaintBitmap(m, m_pieces[kTopLeft].Get(), 0, 0, tl.cx, tl.cy);
  PaintBitmap(m, m_pieces[kTopRight].Get(), W - tr.cx, 0, tr.cx, tr.cy);
  // The middle piece is stretched between the corners: in a window 300 wide with corners of 10 it
  // covers 280.
  PaintBitmap(m, m_pieces[kTopMiddle].Get(), tl.cx, 0, W - tr.cx - tl.cx, tm.cy);
  // The button goes into the same picture before the copy, so the strip does not paint over it.
  m_closeButton.PaintToParentDC(&memory);
  dc.BitBlt(0, 0, W, tm.cy, &memory, 0, 0, SRCCOPY);
  PaintBitmap(m, m_pieces[kBottomLeft].Get(), 0, H - bl.cy, bl.cx, bl.cy);
  PaintBitmap(m, m_pieces[kBottomRight].Get(), W - br.cx, H - br.cy, br.cx, br.cy);
  dc.BitBlt(0, H - br.cy, W, br.cy, &memory, 0, H - br.cy, SRCCOPY);
  // The bitmap has to leave the DC before its destructor can delete it.
  memory.SelectObject(old);
}

// One brush serves every control. The window keeps ownership, so the brush must live as long as
// the controls may paint.
HBRUSH CDlgRadioChannel::OnCtlColor(CDC*, CWnd*, UINT) { return m_background.Get(); }

// An armed press is posted back to the queue once and disarms itself; the copy, arriving unarmed,
// starts the drag. Without the disarming the message would be posted again without end.
LRESULT CDlgRadioChannel::OnLButtonDown(WPARAM wParam, LPARAM lParam) {
  if (m_bPressArmed) {
    PostMessage(WM_LBUTTONDOWN, wParam, lParam);
    m_bPressArmed = FALSE;
    // Arms the press again after a second even if no button release reaches this window, as the
    // system's move loop can take the release itself.
    SetTimer(kPressTimer, kPressTimerMs, nullptr);
    return 0;
  }
  if (!m_bFullDrag) SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, TRUE, nullptr, 0);
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ::ClientToScreen(m_hWnd, &point);
  // A press reported on the caption makes the default handling move the window, though it is the
  // client area that was hit. This message carries screen coordinates, hence the conversion above.
  PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
  return 0;
}

LRESULT CDlgRadioChannel::OnLButtonUp(WPARAM, LPARAM) {
  if (!m_bFullDrag) SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, FALSE, nullptr, 0);
  m_bPressArmed = TRUE;
  return Default();
}

void CDlgRadioChannel::OnTimer(UINT_PTR id) {
  if (id != kPressTimer) return;
  // Windows timers repeat until they are killed; this one is to fire once per press.
  KillTimer(kPressTimer);
  m_bPressArmed = TRUE;
}

// The menu key and Shift+F10 (no point) open the main window's menu, as they
// do from the main window; a right click here opens none, as on the channel
// window, and one on the list opens the list's own.
LRESULT CDlgRadioChannel::OnContextMenu(WPARAM wParam, LPARAM lParam) {
  if (GET_X_LPARAM(lParam) == -1 && GET_Y_LPARAM(lParam) == -1)
    ::SendMessageW(m_hMainWnd, WM_CONTEXTMENU, wParam, lParam);
  return 0;
}

// Posted, not sent, so the button's click handling is over before the main window acts on it.
void CDlgRadioChannel::OnCloseButton() { ::PostMessageW(m_hMainWnd, WM_CLOSE_CHANNEL_POPUP, 0, 0); }

// Alt+F4 here, as the platform's or the window manager's close, ends the
// player as it does from the main window; ✕ closes only this window.
void CDlgRadioChannel::OnClose() { ::PostMessageW(m_hMainWnd, WM_CLOSE, 0, 0); }

// An accelerator is sent as a command to the main window and goes no further here. The releases of
// the three keys below are posted there as a copy and still get their normal handling in this
// window.
BOOL CDlgRadioChannel::PreTranslateMessage(MSG* pMsg) {
  if (m_hAccel != nullptr && TranslateAcceleratorW(m_hMainWnd, m_hAccel, pMsg)) return TRUE;
  // Whether the release ends a chord is the main window's to judge: it has
  // read every key of the player, the presses an accelerator took too.
  const WPARAM key = pMsg->wParam;
  if (pMsg->message == WM_KEYUP && (key == VK_UP || key == VK_DOWN || key == VK_F8))
    ::PostMessageW(m_hMainWnd, pMsg->message, key, pMsg->lParam);
  return CDialog::PreTranslateMessage(pMsg);
}

// Frees the brush and the frame bitmaps, which OnInitDialog loads. A paint after this finds no top
// left piece and draws nothing.
BOOL CDlgRadioChannel::DestroyWindow() {
  m_background.Reset();
  for (auto& piece : m_pieces) piece.Reset();
  return CDialog::DestroyWindow();
}
