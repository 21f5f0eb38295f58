/*
 * Keeps a sparse grid of text cells and paints the rows in view through a back buffer. The setters
 * change the cell and column maps, drop the row heights this touches and call Changed; MeasureRows
 * then fills in the missing heights and sums them. Painting, hit testing and scrolling rely on
 * those heights, so they call MeasureRows first. Scroll messages and clicks change the offset or
 * the hot row, invalidate the window and let UpdateScrollBar show or hide the bar. A right click
 * carries its row number through the menu command's id to OnReserve, which posts a reservation to
 * the main window.
 */
#include "MultilineList.h"

#include <algorithm>

#include "GridReservation.h"
#include "GridScrolling.h"
#include "MainWindowMessages.h"
#include "SkinResources.h"

namespace {

constexpr LPCWSTR kClassName = u"CMultilineList";
constexpr UINT kHeaderId = 101;
constexpr UINT kScrollBarId = 0xFFFF;
constexpr int kScrollBarWidth = 13;
constexpr int kHScrollLine = 25;
constexpr COLORREF kGround = RGB(52, 52, 52);
constexpr COLORREF kHotFill = RGB(32, 32, 32);
constexpr COLORREF kTimeColour = RGB(62, 175, 205);
constexpr COLORREF kTitleColour = RGB(210, 210, 210);
constexpr COLORREF kDescriptionColour = RGB(110, 110, 110);
// With DT_CALCRECT DrawText paints nothing and only adjusts the rectangle to the text, so each
// call with these flags is a measurement.
constexpr UINT kLayout = DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX;
constexpr UINT kSkinTrack = 314, kSkinThumb = 315, kSkinUpArrow = 425, kSkinDownArrow = 426;

constexpr int kListFontHeight = 12;

HFONT CreateListFont() {
  return ::CreateFontW(kListFontHeight, 0, 0, 0, 300, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0,
                       u"MS PGothic");
}

// The duration is left out because it stands beside the start on the first line and adds no
// height.
CString CellLines(const MultilineCell& cell) { return cell.text0 + u"\n" + cell.text2 + u"\n" + cell.text3; }

}  // namespace

BEGIN_MESSAGE_MAP(CMultilineList, CScrollStepOwner)
  ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_MESSAGE(WM_VSCROLL, OnVScrollMessage)
  ON_MESSAGE(WM_HSCROLL, OnHScrollMessage)
  ON_MESSAGE(WM_MOUSEWHEEL, OnMouseWheel)
  ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDown)
  ON_MESSAGE(WM_RBUTTONDOWN, OnRButtonDown)
  ON_COMMAND_RANGE(ID_EPG_RESERVE_FIRST, ID_EPG_RESERVE_LAST, OnReserve)
END_MESSAGE_MAP()

CMultilineList::CMultilineList() : m_listFont(CreateListFont()) {
  RegisterWindowClass();
  // May still be null at this point, before there is a main window; OnReserve asks again before it
  // posts.
  m_hMainWnd = ReservationReceiver();
}

CMultilineList::~CMultilineList() {
  m_cells.clear();
  // The DC has to go before the bitmap selected into it. Left to the member destructors the order
  // would be the reverse, as m_backBitmap is declared after m_memDC.
  if (m_memDC.GetSafeHdc() != nullptr) m_memDC.DeleteDC();
  // Done here and not left to the base class, so that the messages of the destruction still find
  // this class's members alive.
  if (m_hWnd != nullptr) DestroyWindow();
}

void CMultilineList::RegisterWindowClass() {
  WNDCLASSW wc{};
  if (::GetClassInfoW(nullptr, kClassName, &wc)) return;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  if (!AfxRegisterClass(&wc)) AfxThrowResourceException();
}

// Not a system-wide search by class name: that could find another process's player.
HWND CMultilineList::ReservationReceiver() {
  // The handle found last is kept while it is still a window; after that come the application's
  // main window, the thread's, and at last the root owner of this control.
  if (m_hMainWnd != nullptr && ::IsWindow(m_hMainWnd)) return m_hMainWnd;
  if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pMainWnd != nullptr) return app->m_pMainWnd->GetSafeHwnd();
  if (CWinThread* thread = AfxGetThread(); thread != nullptr && thread->m_pMainWnd != nullptr)
    return thread->m_pMainWnd->GetSafeHwnd();
  return m_hWnd != nullptr ? ::GetAncestor(m_hWnd, GA_ROOTOWNER) : nullptr;
}

// ---- Set-up -----------------------------------------------------------------

void CMultilineList::PreSubclassWindow() {
  ModifyStyle(0, WS_BORDER);
  CRect rect;
  GetWindowRect(&rect);
  // GetWindowRect gives screen coordinates, but MoveWindow places a child in those of its parent.
  if (CWnd* parent = GetParent()) parent->ScreenToClient(&rect);
  // Narrower and back, so that the border takes effect.
  MoveWindow(rect.left, rect.top, rect.Width() - 1, rect.Height());
  MoveWindow(rect.left, rect.top, rect.Width(), rect.Height());
  EnsureBackBuffer();
  m_pen.Reset(::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_WINDOWTEXT)));
  HFONT parentFont = GetParent() != nullptr ? (HFONT)GetParent()->SendMessage(WM_GETFONT) : nullptr;
  // WM_GETFONT answers null when the parent draws in the system font, and there would be no
  // LOGFONT to copy.
  if (parentFont == nullptr) parentFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  LOGFONT lf{};
  ::GetObjectW(parentFont, sizeof lf, &lf);
  m_normalFont.Reset(::CreateFontIndirectW(&lf));
  m_rowHeights.clear();  // measured in the font this replaces
  lf.lfWeight = FW_BOLD;
  m_boldFont.Reset(::CreateFontIndirectW(&lf));
  // Comes after the bold font, which the header is handed on creation.
  CreateChildren();
  LayoutChildren();
  CScrollStepOwner::PreSubclassWindow();
}

void CMultilineList::CreateChildren() {
  m_header.Create(WS_CHILD | WS_VISIBLE | CCS_TOP, CRect(0, 0, 0, 0), this, kHeaderId);
  m_header.SendMessage(WM_SETFONT, (WPARAM)m_boldFont.Get(), 0);
  // The header stays hidden and gets no place in LayoutChildren.
  m_header.ShowWindow(SW_HIDE);
  m_scrollBar.Create(u"", WS_CHILD | WS_VISIBLE | WS_GROUP | SS_NOTIFY, CRect(0, 0, 0, 0), this, kScrollBarId);
  CClientDC dc(this);
  m_scrollBar.SetBitmaps(LoadSkinBitmap(dc.GetSafeHdc(), kSkinTrack), LoadSkinBitmap(dc.GetSafeHdc(), kSkinThumb),
                         LoadSkinBitmap(dc.GetSafeHdc(), kSkinUpArrow), LoadSkinBitmap(dc.GetSafeHdc(), kSkinDownArrow));
  m_scrollBar.m_pOwner = this;
}

void CMultilineList::LayoutChildren() {
  if (m_header.m_hWnd == nullptr || m_scrollBar.m_hWnd == nullptr) return;
  CRect client;
  GetClientRect(&client);
  m_scrollBar.MoveWindow(client.right - kScrollBarWidth, 0, kScrollBarWidth, client.Height());
}

CRect CMultilineList::GetListRect() {
  CRect rect;
  GetClientRect(&rect);
  // IsWindowVisible also needs the parents to be visible, so while the list itself is hidden the
  // bar's width is not taken off.
  if (m_scrollBar.m_hWnd != nullptr && m_scrollBar.IsWindowVisible()) {
    CRect bar;
    m_scrollBar.GetClientRect(&bar);
    rect.right -= bar.Width();
  }
  return rect;
}

// Makes the memory DC and its bitmap fit the window, and does nothing while the size is unchanged.
// A new bitmap starts without the old picture, which is harmless because OnPaint draws the whole
// list area again. After a failure the bitmap is missing, so the next call tries again.
BOOL CMultilineList::EnsureBackBuffer() {
  if (m_hWnd == nullptr) return FALSE;
  CRect window;
  GetWindowRect(&window);
  if (m_backBitmap.GetSafeHandle() != nullptr && m_nBackWidth == window.Width() && m_nBackHeight == window.Height())
    return TRUE;
  CWindowDC dc(this);
  // A new DC, so that the old bitmap is selected nowhere when it goes.
  if (m_memDC.GetSafeHdc() != nullptr) m_memDC.DeleteDC();
  m_backBitmap.DeleteObject();
  if (!m_memDC.CreateCompatibleDC(&dc)) return FALSE;
  // A window collapsed to nothing still gets a bitmap of one pixel, while the real size is what is
  // remembered below, so the size comparison holds next time.
  if (!m_backBitmap.CreateCompatibleBitmap(&dc, std::max(1, window.Width()), std::max(1, window.Height())))
    return FALSE;
  m_memDC.SelectObject(&m_backBitmap);
  m_nBackWidth = window.Width();
  m_nBackHeight = window.Height();
  return TRUE;
}

// ---- Contents ---------------------------------------------------------------

int CMultilineList::ColumnWidth(int nColumn) const {
  // A column never set has the default width of 100 and gets no entry by being asked for.
  const auto found = m_columns.find(nColumn);
  return found != m_columns.end() ? found->second.width : MultilineColumn{}.width;
}

const MultilineCell& CMultilineList::CellAt(int nColumn, int nRow) const {
  // One shared empty cell stands for those not in the map, so a lookup never adds to it. Its start
  // text is empty, which makes MeasureRow pass over it.
  static const MultilineCell empty;
  const auto found = m_cells.find({nColumn, nRow});
  return found != m_cells.end() ? found->second : empty;
}

// Works before there is a window too: EnsureBackBuffer then fails, the rows stay unmeasured and a
// later MeasureRows catches up.
void CMultilineList::Changed() {
  if (m_hWnd != nullptr) Invalidate(FALSE);
  MeasureRows();
  UpdateScrollBar();
}

void CMultilineList::SetSize(int nColumns, int nRows) {
  nColumns = std::max(0, nColumns);
  nRows = std::max(0, nRows);
  if (nColumns == m_nColumns && nRows == m_nRows) return;
  std::erase_if(m_cells, [&](const auto& cell) { return cell.first.first >= nColumns || cell.first.second >= nRows; });
  std::erase_if(m_columns, [&](const auto& column) { return column.first >= nColumns; });
  // A row is as high as its tallest cell, so another number of columns can change each height.
  // Another number of rows leaves the remaining heights as they were.
  if (nColumns != m_nColumns) m_rowHeights.clear();
  else std::erase_if(m_rowHeights, [&](const auto& row) { return row.first >= nRows; });
  m_nColumns = nColumns;
  m_nRows = nRows;
  Changed();
}

void CMultilineList::GetSize(int* pColumns, int* pRows) {
  if (pColumns != nullptr) *pColumns = m_nColumns;
  if (pRows != nullptr) *pRows = m_nRows;
}

void CMultilineList::SetColumnWidth(int nColumn, int nWidth) {
  const auto found = m_columns.find(nColumn);
  if (found != m_columns.end() && found->second.width == nWidth) return;
  MultilineColumn& column = m_columns[nColumn];
  column.width = nWidth;
  // The wrapping depends on the width, so no measured height can be kept.
  m_rowHeights.clear();
  Changed();
}

void CMultilineList::SetItem(int nColumn, int nRow, LPCWSTR text0, LPCWSTR text1, LPCWSTR text2,
                             const TagMarkList* marks2, LPCWSTR text3, const TagMarkList* marks3) {
  // SetSize has to come before the cells are filled.
  if (nColumn < 0 || nColumn >= m_nColumns || nRow < 0 || nRow >= m_nRows) return;
  MultilineCell& cell = m_cells[{nColumn, nRow}];
  cell.text0 = text0 != nullptr ? text0 : u"";
  cell.text1 = text1 != nullptr ? text1 : u"";
  cell.text2 = text2 != nullptr ? text2 : u"";
  cell.text3 = text3 != nullptr ? text3 : u"";
  if (marks2 != nullptr) CopyTagMarks(cell.marks2, *marks2);
  else ClearTagMarks(cell.marks2);
  if (marks3 != nullptr) CopyTagMarks(cell.marks3, *marks3);
  else ClearTagMarks(cell.marks3);
  // The other rows keep their heights; Changed measures just this one again if the rest are known.
  m_rowHeights.erase(nRow);
  Changed();
}

// A number outside the grid, such as -1, highlights nothing.
void CMultilineList::SetHotRow(int nRow) {
  m_nHotRow = nRow;
  if (m_hWnd != nullptr) Invalidate(FALSE);
  UpdateScrollBar();
}

void CMultilineList::ScrollToTop() { m_nScrollY = 0; }

// ---- Measuring and scroll bar -----------------------------------------------

int CMultilineList::RowHeight(int nRow) const {
  const auto found = m_rowHeights.find(nRow);
  // A row not measured yet counts as 0 pixels high.
  return found != m_rowHeights.end() ? found->second : 0;
}

// Only the rows whose height a change dropped.
void CMultilineList::MeasureRows() {
  // The heights' keys stay within 0 to m_nRows - 1, because SetSize erases those beyond. Fewer
  // entries than rows therefore means that some are missing, and a full map skips the measuring
  // and is only summed.
  if (std::ssize(m_rowHeights) < m_nRows && EnsureBackBuffer()) {
    const int saved = m_memDC.SaveDC();
    ::SelectObject(m_memDC.GetSafeHdc(), m_normalFont.Get());
    for (int row = 0; row < m_nRows; ++row)
      if (!m_rowHeights.contains(row)) m_rowHeights[row] = MeasureRow(row);
    // Takes the font out of the DC again, so that it can be replaced without being selected
    // anywhere.
    m_memDC.RestoreDC(saved);
  }
  m_nTotalHeight = 0;
  for (const auto& [row, height] : m_rowHeights) m_nTotalHeight += height;
  m_nScrollSteps = GridScrollSteps(m_nTotalHeight);
}

int CMultilineList::MeasureRow(int nRow) {
  ++m_nRowsMeasured;
  int height = 0;
  for (int column = 0; column < m_nColumns; ++column) {
    const MultilineCell& cell = CellAt(column, nRow);
    // A cell without a start time adds no height, and a row made up of such cells is 0 high.
    if (cell.text0.IsEmpty()) continue;
    CRect text(0, 0, ColumnWidth(column), 0);
    // A column 100 wide leaves 96 pixels for the text to wrap in. If the lines then take 36
    // pixels, the cell asks for 36 + 11 = 47.
    text.DeflateRect(2, 2);
    m_memDC.DrawText(CellLines(cell), &text, kLayout);
    height = std::max(height, text.Height() + 11);
  }
  return height;
}

// The bar's enabled state remembers whether it is in use, so that it is switched only when the
// answer changes. Visibility would not do, since it also reads false while a parent is hidden.
// Once the rows fit, the offset returns to 0, as there is no bar left to scroll back with.
void CMultilineList::UpdateScrollBar() {
  if (m_scrollBar.m_hWnd == nullptr) return;
  const bool fits = m_nTotalHeight <= GetListRect().Height();
  if (fits && m_scrollBar.IsWindowEnabled()) {
    m_nScrollY = 0;
    m_scrollBar.EnableWindow(FALSE);
    m_scrollBar.ShowWindow(SW_HIDE);
  } else if (!fits && !m_scrollBar.IsWindowEnabled()) {
    m_scrollBar.EnableWindow(TRUE);
    m_scrollBar.ShowWindow(SW_SHOW);
  }
}

// ---- Painting ---------------------------------------------------------------

LRESULT CMultilineList::OnEraseBkgnd(WPARAM, LPARAM) {
  if (m_scrollBar.m_hWnd != nullptr) m_scrollBar.UpdateThumb();
  // Tells Windows that the background is done; DrawRows fills the list area itself, so nothing
  // flashes in between.
  return TRUE;
}

void CMultilineList::OnPaint() {
  // Made before the first return: its BeginPaint validates the window, and without it WM_PAINT
  // would keep coming.
  CPaintDC dc(this);
  if (!EnsureBackBuffer()) return;
  LOGPEN pen{};
  // The pen's colour is read back from GDI and compared with the system's, so a changed colour
  // scheme is picked up at the next paint.
  if (!m_pen || !::GetObjectW(m_pen.Get(), sizeof pen, &pen) || pen.lopnColor != ::GetSysColor(COLOR_WINDOWTEXT))
    m_pen.Reset(::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_WINDOWTEXT)));
  // DrawRows looks heights up without measuring, so they must be known by now.
  MeasureRows();
  const int saved = m_memDC.SaveDC();
  ::SelectObject(m_memDC.GetSafeHdc(), m_normalFont.Get());
  const CRect list = GetListRect();
  DrawRows(&m_memDC, list);
  // Only the list area is copied; the scroll bar's strip is left to the bar.
  dc.BitBlt(list.left, list.top, list.Width(), list.Height(), &m_memDC, list.left, list.top, SRCCOPY);
  m_memDC.RestoreDC(saved);
  if (m_scrollBar.m_hWnd != nullptr) m_scrollBar.UpdateThumb();
}

void CMultilineList::DrawRows(CDC* pDC, const CRect& rect) {
  const int saved = pDC->SaveDC();
  ::SelectObject(pDC->GetSafeHdc(), m_listFont.Get());
  pDC->FillSolidRect(&rect, kGround);
  // FillSolidRect leaves its colour as the DC's background colour; transparent mode keeps it from
  // showing behind the letters.
  pDC->SetBkMode(TRANSPARENT);
  if (m_pen) ::SelectObject(pDC->GetSafeHdc(), m_pen.Get());
  // Finds the first row that reaches below the scroll offset. With heights 50, 60 and 40 and an
  // offset of 70, row 0 ends at 50 and is skipped, row 1 ends at 110 and is taken.
  int first = -1, sum = 0;
  for (int row = 0; row < m_nRows; ++row) {
    const int height = RowHeight(row);
    if (sum + height > m_nScrollY) {
      first = row;
      break;
    }
    sum += height;
  }
  // In that example 50 - 70 puts row 1 at 20 pixels above the list's top, so its upper part is cut
  // off.
  int y = rect.top + sum - m_nScrollY;
  // With no row in reach first stays -1 and only the ground is painted.
  for (int row = first; first >= 0 && row < m_nRows && y <= rect.bottom; ++row) {
    int x = rect.left - m_nScrollX;
    int bottom = y;
    for (int column = 0; column < m_nColumns; ++column) {
      const MultilineCell& cell = CellAt(column, row);
      CRect text(x, y, rect.right, y);
      text.DeflateRect(2, 2);
      pDC->DrawText(CellLines(cell), &text, kLayout);
      text.bottom += 5;
      text.right = rect.right - 2;
      // Painted before this cell's texts, and from its own x onwards, so it covers neither them
      // nor the cells to the left.
      if (row == m_nHotRow) pDC->FillSolidRect(x, y + 1, rect.right - x, RowHeight(row), kHotFill);
      text.top += 5;
      text.bottom += 9;
      // The tallest cell decides where the lines are drawn and where the next row begins.
      bottom = std::max(bottom, (int)text.bottom);

      pDC->SetTextColor(kTimeColour);
      // Measured apart from the drawing below, because the duration needs the right end of the
      // start time and the title needs its bottom.
      CRect firstLine(text.left, text.top, text.right, text.top);
      pDC->DrawText(cell.text0, &firstLine, kLayout);
      const int lineBottom = firstLine.bottom, lineHeight = firstLine.Height();
      CRect start = text;
      pDC->DrawText(cell.text0, &start, DT_WORDBREAK | DT_NOPREFIX);
      // Half the width, as laid out for a narrower font; a wider start time
      // pushes the duration right (as far as it still fits) instead of into it.
      const int half = text.left + text.Width() / 2;
      const int afterStart = firstLine.right + pDC->GetTextExtent(CString(u" ")).cx;
      const int lastFitting = text.right - pDC->GetTextExtent(cell.text1).cx;
      // With text from 2 to 202, half is 102; a duration 50 wide fits up to 152. A start ending at
      // 80 gives 102, one at 120 gives 120, one at 170 gives 152. The inner max keeps the upper
      // bound from falling below half, which std::clamp does not allow.
      CRect duration(std::clamp(afterStart, half, std::max(half, lastFitting)), text.top, text.right, text.bottom);
      pDC->DrawText(cell.text1, &duration, DT_WORDBREAK | DT_NOPREFIX);

      // The title wraps as the row was measured, so the description starts below all its lines.
      CRect titleLines(text.left, lineBottom, text.right, lineBottom);
      pDC->DrawText(cell.text2, &titleLines, kLayout);
      // The title takes up at least one line, even when its measured height is less than that of
      // the start time.
      const int titleBottom = lineBottom + std::max(lineHeight, titleLines.Height());
      pDC->SetTextColor(kTitleColour);
      m_runDrawer.Draw(pDC, cell.text2, CRect(text.left, lineBottom, text.right, titleBottom),
                       DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS, cell.marks2, m_listFont.Get(),
                       kListFontHeight, TagRunDrawer::Colours::kFromMarks);
      pDC->SetTextColor(kDescriptionColour);
      m_runDrawer.Draw(pDC, cell.text3, CRect(text.left, titleBottom, text.right, text.bottom),
                       DT_WORDBREAK | DT_NOPREFIX, cell.marks3, m_listFont.Get(), kListFontHeight,
                       TagRunDrawer::Colours::kFromMarks);
      x += ColumnWidth(column);
    }
    // A single row gets no line below it.
    if (m_nRows > 1) {
      pDC->MoveTo(rect.left, bottom + 1);
      pDC->LineTo(x, bottom + 1);
    }
    if (row != first) {
      pDC->MoveTo(rect.left, y + 1);
      pDC->LineTo(x, y + 1);
    }
    int x0 = rect.left - m_nScrollX;
    for (int column = 0; column < m_nColumns && x0 <= rect.right; ++column) {
      x0 += ColumnWidth(column);
      pDC->MoveTo(x0, y + 1);
      pDC->LineTo(x0, bottom + 1);
    }
    y = bottom;
  }
  // Puts back the font, pen, colours and background mode, so nothing selected here stays in the
  // caller's DC.
  pDC->RestoreDC(saved);
}

// ---- Scrolling --------------------------------------------------------------

LRESULT CMultilineList::OnVScrollMessage(WPARAM wParam, LPARAM) {
  // The number of steps given to GridStepAfterScroll comes from the total height, which has to be
  // current.
  MeasureRows();
  const int code = LOWORD(wParam);
  // Only 16 bits of the thumb's position travel in the message, and they are read as signed.
  const int position = (short)HIWORD(wParam);
  const int step = GridStepAfterScroll(code, position, m_nScrollStep, m_nScrollSteps);
  switch (code) {
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
    case SB_PAGEUP:
    case SB_PAGEDOWN:
      m_nScrollStep = step;
      // The thumb and the pages put the offset right on the step grid.
      m_nScrollY = kGridScrollStep * step;
      break;
    case SB_LINEUP:
    case SB_LINEDOWN:
      // Lines move it by the difference, so an offset that EnsureRowVisible left between steps
      // stays between them: with steps of 12, going from step 2 to 3 takes 30 to 42, not to 36.
      m_nScrollY += kGridScrollStep * (step - m_nScrollStep);
      m_nScrollStep = step;
      break;
    default:
      break;
  }
  m_nScrollY = std::max(0, m_nScrollY);
  Invalidate(TRUE);
  UpdateScrollBar();
  return 0;
}

LRESULT CMultilineList::OnMouseWheel(WPARAM wParam, LPARAM lParam) {
  // One step for each message, however large its delta; a delta of 0 counts as up.
  OnVScrollMessage(GET_WHEEL_DELTA_WPARAM(wParam) < 0 ? SB_LINEDOWN : SB_LINEUP, 0);
  // The default handling passes the wheel on to the parent as well.
  return DefWindowProc(WM_MOUSEWHEEL, wParam, lParam);
}

LRESULT CMultilineList::OnHScrollMessage(WPARAM wParam, LPARAM lParam) {
  const LRESULT result = Default();
  int total = 0;
  for (int column = 0; column < m_nColumns; ++column) total += ColumnWidth(column);
  const int width = GetListRect().Width();
  switch (LOWORD(wParam)) {
    case SB_LINELEFT: m_nScrollX -= kHScrollLine; break;
    case SB_LINERIGHT:
      // Moves only while the columns still reach beyond the right edge.
      if (total - m_nScrollX > width) m_nScrollX += kHScrollLine;
      break;
    case SB_PAGELEFT: m_nScrollX -= width; break;
    // The last page is cut short: with columns of 500, a width of 300 and an offset of 100, only
    // 100 are left, and the offset ends at 200.
    case SB_PAGERIGHT: m_nScrollX += total - m_nScrollX - width < width ? total - m_nScrollX - width : width; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: m_nScrollX = (short)HIWORD(wParam); break;
    default: break;
  }
  (void)lParam;
  // Also catches a page to the right when the columns are narrower than the list, where the rest
  // above is negative.
  m_nScrollX = std::max(0, m_nScrollX);
  Invalidate(TRUE);
  UpdateScrollBar();
  return result;
}

void CMultilineList::OnSize(UINT nType, int cx, int cy) {
  CScrollStepOwner::OnSize(nType, cx, cy);
  LayoutChildren();
  // No height is dropped on a resize, since rows wrap at the column widths, but whether they fit
  // may have changed. The back buffer follows at its next use.
  UpdateScrollBar();
}

// ---- Rows under the pointer -------------------------------------------------

int CMultilineList::HitTestRow(CPoint point) {
  MeasureRows();
  const CRect list = GetListRect();
  if (!list.PtInRect(point)) return -1;
  // Turns the point into a distance from the top of the first row. With heights 50 and 60 and an
  // offset of 30, a click at 25 means 55 and hits row 1.
  const int y = m_nScrollY - list.top + point.y;
  int sum = 0;
  for (int row = 0; row < m_nRows; ++row) {
    sum += RowHeight(row);
    if (sum > y) return row;
  }
  // Below the last row.
  return -1;
}

void CMultilineList::EnsureRowVisible(int nRow) {
  MeasureRows();
  int top = 0;
  for (int row = 0; row < nRow; ++row) top += RowHeight(row);
  const int height = RowHeight(nRow);
  const int page = GetListRect().Height();
  // A row above the view is brought to the top edge. One below it is brought to the bottom edge:
  // top 200, height 50 and a page of 150 give an offset of 100. A row as high as the page or
  // higher shows its top instead.
  if (top < m_nScrollY) m_nScrollY = top;
  else if (top + height > m_nScrollY + page) m_nScrollY = height < page ? top + height - page : top;
  Invalidate(FALSE);
  UpdateScrollBar();
}

LRESULT CMultilineList::OnLButtonDown(WPARAM, LPARAM lParam) {
  // With one row or none there is nothing to choose, and the parent hears nothing.
  if (m_nRows <= 1) return 0;
  m_nHotRow = HitTestRow(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
  Invalidate(FALSE);
  UpdateScrollBar();
  if (m_nHotRow != -1) EnsureRowVisible(m_nHotRow);
  // The parent gets this control's id with notification code 1, also when the click hit no row and
  // cleared the hot one. It is posted, so the parent acts after this handler has returned.
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 1), (LPARAM)m_hWnd);
  return 0;
}

LRESULT CMultilineList::OnRButtonDown(WPARAM wParam, LPARAM lParam) {
  if (m_bNoReservation) return 0;
  CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  // Comes before the point is converted: the hit test wants client coordinates, the menu screen
  // ones.
  const int row = HitTestRow(point);
  if (row == -1) return 0;
  CMenu menu;
  if (!menu.LoadMenu(IDR_EPG_RESERVE_MENU)) return 0;
  ::ClientToScreen(m_hWnd, &point);
  ::SetForegroundWindow(m_hWnd);
  if (CMenu* popup = menu.GetSubMenu(0)) {
    // The row travels in the command id, so row 3 becomes 62343 and OnReserve subtracts the base
    // again.
    popup->ModifyMenu(0, MF_BYPOSITION | MF_STRING, ID_EPG_RESERVE_FIRST + row, u"予約録画");
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
  }
  DefWindowProc(WM_RBUTTONDOWN, wParam, lParam);
  menu.DestroyMenu();
  return 0;
}

void CMultilineList::OnReserve(UINT nID) {
  // The ids of the message map, 62340 to 62360, stand for rows 0 to 20; the times are taken from
  // the row's first column.
  const MultilineCell& cell = CellAt(0, (int)(nID - ID_EPG_RESERVE_FIRST));
  auto item = std::make_unique<CChannelItem>();
  // Rows whose times are unknown ("**:**:**") give no reservation.
  if (!ReservationFromRowTexts(cell.text0, cell.text1, item.get())) return;
  m_hMainWnd = ReservationReceiver();
  // Once the post succeeds the item belongs to the receiver, which has to free it. If there is no
  // window or the post fails, the unique_ptr still owns it and frees it here.
  if (m_hMainWnd != nullptr && ::PostMessageW(m_hMainWnd, WM_ADD_RESERVATION, (WPARAM)item.get(), 0)) item.release();
}

// The header's tracking changes the column widths.
BOOL CMultilineList::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHEADERW*>(lParam);
  // Other notifications carry other structures, so the header's own fields are read only after the
  // id and the code match.
  if (header != nullptr && header->hdr.idFrom == kHeaderId &&
      (header->hdr.code == HDN_TRACKW || header->hdr.code == HDN_ENDTRACKW) && header->pitem != nullptr) {
    m_columns[header->iItem].width = header->pitem->cxy;
    // Each row may wrap differently now, so the heights are measured anew while the header is
    // dragged.
    m_rowHeights.clear();
    Invalidate(FALSE);
    MeasureRows();
    UpdateScrollBar();
  }
  return CScrollStepOwner::OnNotify(wParam, lParam, pResult);
}
