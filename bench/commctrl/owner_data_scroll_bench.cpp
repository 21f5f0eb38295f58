// Scrolling a 10 000-row owner-data list view down by one page and painting
// the new page (texts asked of the parent with LVN_GETDISPINFO), against
// painting the same rows' texts with DrawTextW straight into the same window,
// timed in turn in one run. The counter "ratio" is the list's time over the
// direct drawing's.
#include <benchmark/benchmark.h>
#include <commctrl.h>

#include <chrono>
#include <cstdio>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRows = 10000;

// The row texts both sides draw.
int RowText(int row, WCHAR* buffer, int size) {
  // The text is pure ASCII, so widening it byte by byte is exact. Row 42 gives "Channel 00042
  // programme of the row", 35 characters. The size counts the terminator, and a smaller buffer
  // cuts the text.
  char narrow[64];
  const int n = std::snprintf(narrow, sizeof narrow, "Channel %05d  programme of the row", row);
  int i = 0;
  for (; i < n && i < size - 1; ++i) buffer[i] = (WCHAR)narrow[i];
  buffer[i] = 0;
  return i;
}

// Supplies the texts the list does not store. The notification header is the first member of the
// structure, so the code can be read before it is known that the rest is display info; the text is
// written into the buffer the list provides.
LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
    if (info->hdr.code == LVN_GETDISPINFOW && (info->item.mask & LVIF_TEXT))
      RowText(info->item.iItem, info->item.pszText, info->item.cchTextMax);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Empties the queue without waiting, so the window's first messages are handled before measuring
// starts.
void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

void BM_OwnerDataListScrollsAPage(benchmark::State& state) {
  InitCommonControls();
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = ParentProc;
  wc.lpszClassName = u"BenchListParent";
  // A later call of this function finds the class registered already; the result is ignored and
  // the first registration serves.
  RegisterClassExW(&wc);
  HWND parent = CreateWindowExW(0, u"BenchListParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr,
                                nullptr, nullptr);
  // Without a column header the rows start at the top of the client area, as they do in the direct
  // drawing below.
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA | LVS_NOCOLUMNHEADER,
                              0, 0, 400, 400, parent, nullptr, nullptr, nullptr);
  LVCOLUMNW column{LVCF_WIDTH, 0, 380};
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, (LPARAM)&column);
  SendMessageW(list, LVM_SETITEMCOUNT, kRows, 0);
  ShowScrollBar(list, SB_VERT, FALSE);
  Pump();
  const int perPage = (int)SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0);
  // LVM_GETITEMRECT reads the wanted part from the left member, so it must hold LVIR_BOUNDS before
  // the call.
  RECT first{LVIR_BOUNDS};
  SendMessageW(list, LVM_GETITEMRECT, 0, (LPARAM)&first);
  const int rowHeight = first.bottom - first.top;

  double oursSeconds = 0, peerSeconds = 0;
  for (auto _ : state) {
    int top = (int)SendMessageW(list, LVM_GETTOPINDEX, 0, 0);
    // Rewinds before the clock starts when the next page would not be full. With 20 rows a page,
    // top 9960 still passes (9960 + 40 = 10000), while 9980 goes back to row 0.
    if (top + 2 * perPage > kRows) SendMessageW(list, LVM_SCROLL, 0, -top * rowHeight);
    const auto start = Clock::now();
    // In report view the distance is in pixels, hence the row height.
    SendMessageW(list, LVM_SCROLL, 0, perPage * rowHeight);
    // Forces the pending paint now; otherwise it would wait for the message loop and fall outside
    // the measured time.
    UpdateWindow(list);
    const auto middle = Clock::now();
    // Read again after the scroll, so the direct drawing covers the very rows the list has just
    // painted.
    top = (int)SendMessageW(list, LVM_GETTOPINDEX, 0, 0);
    HDC dc = GetDC(list);
    RECT client;
    GetClientRect(list, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    WCHAR text[260];
    for (int row = top; row < top + perPage; ++row) {
      const int n = RowText(row, text, 260);
      RECT r{2, (row - top) * rowHeight, 378, (row - top + 1) * rowHeight};
      DrawTextW(dc, text, n, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    const auto end = Clock::now();
    oursSeconds += std::chrono::duration<double>(middle - start).count();
    peerSeconds += std::chrono::duration<double>(end - middle).count();
  }
  state.counters["ratio"] = peerSeconds > 0 ? oursSeconds / peerSeconds : 0;
  state.counters["rows_per_page"] = perPage;
  state.SetItemsProcessed(state.iterations());
  // Takes the list with it, as its child window.
  DestroyWindow(parent);
}
BENCHMARK(BM_OwnerDataListScrollsAPage)->Unit(benchmark::kMicrosecond);

}  // namespace
