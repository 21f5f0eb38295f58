/*
 * Shows the present programme in an upper grid and the following ones in a lower grid, with a
 * movable splitter between them. Rows come from outside through SetPresentEvent and
 * AddFollowingEvent and are written by one shared helper. The split is kept as a percentage of the
 * page height, which OnSize turns into pixels and OnSplitterMoved recalculates after a drag, so it
 * survives resizing.
 */
#include "DlgEpgList.h"

#include "ChannelPageLook.h"
#include "dialogs_channel_ids.h"

namespace {

constexpr COLORREF kTransparent = RGB(255, 0, 255);
constexpr UINT kTopStrip = 471;
constexpr UINT kBottomStrip = 384;
constexpr UINT kLeftStrip = 361;
constexpr UINT kRightStrip = 358;

}  // namespace

BEGIN_MESSAGE_MAP(CDlgEpgList, TStackedPage)
  ON_WM_PAINT()
  ON_WM_SIZE()
END_MESSAGE_MAP()

CDlgEpgList::CDlgEpgList(CWnd* parent, HWND mainWnd) : TStackedPage(IDD_EPG_PAGE, parent), m_hMainWnd(mainWnd) {}

CDlgEpgList::~CDlgEpgList() = default;

void CDlgEpgList::DoDataExchange(CDataExchange* pDX) {
  TStackedPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_EPG_PRESENT, m_presentGrid);
  DDX_Control(pDX, IDC_EPG_FOLLOWING, m_followingGrid);
}

BOOL CDlgEpgList::OnInitDialog() {
  TStackedPage::OnInitDialog();
  SetFrameBitmaps(LoadChannelPageSkin(kTopStrip), LoadChannelPageSkin(kBottomStrip), LoadChannelPageSkin(kLeftStrip),
                  nullptr, LoadChannelPageSkin(kRightStrip), kTransparent);
  m_presentGrid.SetSize(1, 0);
  m_nSplitPercent = kInitialSplitPercent;
  m_splitter.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 0), this, IDC_EPG_SPLITTER);
  m_followingGrid.SetSize(1, 0);
  return TRUE;
}

void CDlgEpgList::ClearRows() {
  // Besides removing the rows, the hot row and scroll position are reset so that neither refers to
  // rows of the former channel.
  for (CMultilineList* grid : {&m_presentGrid, &m_followingGrid}) {
    grid->SetSize(1, 0);
    grid->SetHotRow(-1);
    grid->ScrollToTop();
  }
}

void CDlgEpgList::SetRow(CMultilineList& grid, int row, const EpgRow& epg) {
  grid.SetItem(0, row, epg.start, epg.duration, epg.title, &epg.titleMarks, epg.description, &epg.descriptionMarks);
}

void CDlgEpgList::SetPresentEvent(const EpgRow& row) {
  m_presentGrid.SetSize(1, 1);
  SetRow(m_presentGrid, 0, row);
}

// Places an event by its index, counted from 1 because 0 is the present event. The grid grows when
// needed and never shrinks here: index 3 with one row present makes three rows and fills row 2, so
// events may arrive in any order.
void CDlgEpgList::AddFollowingEvent(const EpgRow& row) {
  if (row.index < 1) return;
  int columns = 0, rows = 0;
  m_followingGrid.GetSize(&columns, &rows);
  if (rows < row.index) m_followingGrid.SetSize(columns, row.index);
  SetRow(m_followingGrid, row.index - 1, row);
}

void CDlgEpgList::SetReservationBlocked(BOOL blocked) {
  m_presentGrid.m_bNoReservation = blocked;
  m_followingGrid.m_bNoReservation = blocked;
}

void CDlgEpgList::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(0, 0, 0));
}

void CDlgEpgList::OnSize(UINT nType, int cx, int cy) {
  TStackedPage::OnSize(nType, cx, cy);
  // Sizes that arrive before OnInitDialog has created the splitter are ignored.
  if (m_splitter.m_hWnd == nullptr) return;
  // For a height of 400 and a split of 40, y is 160: the upper grid covers 11 to 155, the splitter
  // 160 to 163 and the lower grid 168 to 388.
  const int y = m_nSplitPercent * cy / 100;
  m_presentGrid.MoveWindow(3, 11, cx - 6, y - 16);
  m_presentGrid.SetColumnWidth(0, cx - 8);
  m_splitter.MoveWindow(3, y, cx - 8, 3);
  // Keeps the splitter at least 50 pixels from the top and bottom of the page.
  m_splitter.SetRange(50, cy - 50);
  m_followingGrid.MoveWindow(3, y + 8, cx - 6, cy - y - 20);
  m_followingGrid.SetColumnWidth(0, cx - 8);
}

// Converts the share to pixels, adds the drag distance and converts back: 40 percent of 500 is
// 200, moved by 25 gives 225, which is 45 percent. Both divisions drop the fraction.
int CDlgEpgList::SplitPercentAfterMove(int percent, int height, int delta) {
  // A page without height keeps its share.
  if (height <= 0) return percent;
  int p = percent * height / 100;
  // A share that comes to 0 pixels is counted as 50 before the distance is added.
  if (p == 0) p = 50;
  return (p + delta) * 100 / height;
}

void CDlgEpgList::OnSplitterMoved(int delta) {
  CSplitterControl::ResizeNeighbour(&m_presentGrid, delta, 3);
  // The distance is negated because the lower grid gives up what the upper one gains.
  CSplitterControl::ResizeNeighbour(&m_followingGrid, -delta, 4);
  CRect client;
  GetClientRect(&client);
  // Stored so that the next OnSize puts the splitter where the user left it.
  m_nSplitPercent = SplitPercentAfterMove(m_nSplitPercent, client.Height(), delta);
  Invalidate(TRUE);
  UpdateWindow();
}

LRESULT CDlgEpgList::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // The id and code are checked first, because only this notification carries the larger
    // SplitterNotify structure that the cast relies on. The message still goes on to the base
    // class afterwards.
    if (header != nullptr && header->idFrom == IDC_EPG_SPLITTER && header->code == SPLITTER_MOVED)
      OnSplitterMoved(reinterpret_cast<const SplitterNotify*>(lParam)->delta);
  }
  return TStackedPage::DefWindowProc(message, wParam, lParam);
}
