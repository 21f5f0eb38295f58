/*
 * Shows a play list owned elsewhere and edits it through m_editor. The page holds only pointers to
 * the list and to the current index, so both must outlive it, and a change to the index is seen by
 * their owner. Additions, drops and deletions go through EditList, which hides the list control,
 * runs the edit and sets the rows anew. Playing and stopping are left to the main window, which is
 * asked by messages.
 */
#include "DlgFileList.h"

#include <commdlg.h>

#include <vector>

#include "DialogText.h"
#include "MainWindowMessages.h"
#include "Paths.h"
#include "ChannelPageLook.h"
#include "dialogs_channel_ids.h"

namespace {

constexpr COLORREF kTransparent = RGB(255, 0, 255);
constexpr UINT kTopStrip = 382;
constexpr UINT kBottomStrip = 384;
constexpr UINT kLeftStrip = 361;
constexpr UINT kRightStrip = 358;
constexpr UINT kAddSkin = 385;
constexpr UINT kDeleteSkin = 386;
constexpr UINT kRowIconBitmap = 380;
constexpr int kRowIconWidth = 14;
constexpr UINT kAddTip = 61403;
constexpr UINT kDeleteTip = 61404;
constexpr LPCWSTR kGeneral = u"Settings\\general";
constexpr DWORD kFileBufferLength = 8192;

// Gives null when the handle has no permanent CWnd in this thread's map or when that window does
// not implement IPlaylistHost, so callers must allow for having no host.
IPlaylistHost* HostOf(HWND mainWnd) {
  return dynamic_cast<IPlaylistHost*>(CWnd::FromHandlePermanent(mainWnd));
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgFileList, TStackedPage)
  ON_WM_SIZE()
  ON_MESSAGE(WM_DROPFILES, OnDropFiles)
  ON_NOTIFY(NM_DBLCLK, IDC_PAGE_LIST, OnListDoubleClick)
  ON_BN_CLICKED(IDC_FILE_ADD, OnAdd)
  ON_BN_CLICKED(IDC_FILE_DELETE, OnDelete)
END_MESSAGE_MAP()

CDlgFileList::CDlgFileList(CList<CListItem>* playlist, int* currentFileIndex, CWnd* parent, HWND mainWnd)
    : TStackedPage(IDD_FILE_PAGE, parent),
      m_hMainWnd(mainWnd),
      m_pPlaylist(playlist),
      m_pCurrentFileIndex(currentFileIndex),
      m_editor(playlist, currentFileIndex),
      m_addButton(0, 0, 3),
      m_deleteButton(0, 0, 3),
      m_list(playlist, FALSE) {
  m_editor.SetHost(HostOf(mainWnd));
}

CDlgFileList::~CDlgFileList() = default;

void CDlgFileList::DoDataExchange(CDataExchange* pDX) {
  TStackedPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PAGE_LIST, m_list);
  DDX_Control(pDX, IDC_FILE_ADD, m_addButton);
  DDX_Control(pDX, IDC_FILE_DELETE, m_deleteButton);
}

BOOL CDlgFileList::OnInitDialog() {
  TStackedPage::OnInitDialog();
  // A button whose skin bitmap is not accepted stays hidden.
  m_addButton.ShowWindow(m_addButton.SetSkinBitmap(LoadChannelPageSkin(kAddSkin), 0) ? SW_SHOW : SW_HIDE);
  m_deleteButton.ShowWindow(m_deleteButton.SetSkinBitmap(LoadChannelPageSkin(kDeleteSkin), 0) ? SW_SHOW : SW_HIDE);
  SetFrameBitmaps(LoadChannelPageSkin(kTopStrip), LoadChannelPageSkin(kBottomStrip), LoadChannelPageSkin(kLeftStrip),
                  nullptr, LoadChannelPageSkin(kRightStrip), kTransparent);

  DressChannelPageList(m_list, m_rowHeightImages, m_rowIcons, kRowIconBitmap, kRowIconWidth);
  RefreshList();
  m_list.ShowWindow(SW_SHOW);

  m_toolTip.Create(this, TTS_ALWAYSTIP);
  m_toolTip.Activate(TRUE);
  m_toolTip.AddTool(&m_addButton, LoadDialogString(kAddTip));
  m_toolTip.AddTool(&m_deleteButton, LoadDialogString(kDeleteTip));
  m_toolTip.AddTool(&m_list, u"");
  m_toolTip.SetMaxTipWidth(300);
  RECT margins{5, 5, 5, 5};
  m_toolTip.SetMargin(&margins);
  return TRUE;
}

void CDlgFileList::RefreshList() {
  if (m_list.m_hWnd == nullptr) return;
  // The rows' text and images come from the play list itself: only their number is set.
  m_list.DeleteAllItems();
  m_list.SetRowCount((int)m_pPlaylist->GetCount());
  // A list with entries gets a current one: -1 becomes 0, written through the shared pointer. An
  // empty list leaves the index alone.
  if (!m_pPlaylist->IsEmpty() && *m_pCurrentFileIndex == -1) *m_pCurrentFileIndex = 0;
  m_list.SetCurrentRow(*m_pCurrentFileIndex, TRUE);
}

// Moves only the mark in the control; the shared index is not changed.
void CDlgFileList::SelectItem(int index) {
  if (m_list.m_hWnd == nullptr) return;
  m_list.DeselectAll();
  m_list.SetCurrentRow(index, TRUE);
}

// The edit runs before this returns, so the callers' lambdas may capture their locals by
// reference. Until RefreshList the control still has the old row count while the play list has
// already changed, hence the hiding.
void CDlgFileList::EditList(const std::function<void()>& edit) {
  m_list.ShowWindow(SW_HIDE);
  edit();
  RefreshList();
  m_list.ShowWindow(SW_SHOW);
}

void CDlgFileList::OnSize(UINT nType, int cx, int cy) {
  TStackedPage::OnSize(nType, cx, cy);
  // Sizes also arrive before DoDataExchange has bound the list, and with zero extents; neither can
  // be laid out.
  if (cx == 0 || cy == 0 || m_list.m_hWnd == nullptr) return;
  const StackedFrame& f = m_frame;
  m_list.MoveWindow(f.LeftWidth(), f.TopHeight(), cx - f.RightWidth() - f.LeftWidth(),
                    cy - f.BottomHeight() - f.TopHeight());
  // The single column is made anew at each size so that it fills the list's width less the slider.
  m_list.DeleteColumn(0);
  m_list.InsertColumn(0, u"NO", LVCFMT_LEFT, cx - f.RightWidth() - f.LeftWidth() - m_list.GetSliderWidth());
  m_addButton.SetWindowPos(nullptr, 27, cy - 26, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_deleteButton.SetWindowPos(nullptr, 127, cy - 26, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CDlgFileList::PreTranslateMessage(MSG* pMsg) {
  // Mouse moves over the buttons and the list go to those child windows, so they are relayed to
  // the tooltip here, before dispatch.
  if (pMsg->message == WM_MOUSEMOVE && m_toolTip.m_hWnd != nullptr) m_toolTip.RelayEvent(pMsg);
  return TStackedPage::PreTranslateMessage(pMsg);
}

void CDlgFileList::OnListDoubleClick(NMHDR*, LRESULT* result) {
  if (result != nullptr) *result = 0;
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  // With no row selected, or a row past the play list's end, there is no position and the double
  // click does nothing.
  POSITION at = row >= 0 ? m_pPlaylist->FindIndex(row) : nullptr;
  if (at == nullptr) return;
  *m_pCurrentFileIndex = row;
  m_list.SetCurrentRow(row, TRUE);
  // The copy keeps the text alive until SendMessage returns, even if the handler changes the play
  // list.
  const CString path = m_pPlaylist->GetAt(at).text;
  ::SendMessageW(m_hMainWnd, WM_PLAY_FILE, reinterpret_cast<WPARAM>(path.GetString()), row);
}

void CDlgFileList::DeleteSelected() {
  // The selected rows are collected first, in ascending order, because the edit rebuilds the
  // control and loses the selection. With nothing selected the list is not even hidden.
  std::vector<int> rows;
  for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED))
    rows.push_back(row);
  if (rows.empty()) return;
  // The editor receives the stop request as a callback. It is sent, not posted, so the main window
  // has handled it before the editor goes on.
  EditList([&] {
    m_editor.DeleteEntries(rows, [this] { ::SendMessageW(m_hMainWnd, WM_STOP_FILE_PLAYBACK, 0, 0); });
  });
  // The index is read again here, after the edit, since the editor works on the same variable.
  SelectItem(*m_pCurrentFileIndex);
}

void CDlgFileList::OnDelete() { DeleteSelected(); }

void CDlgFileList::DropPaths(const CStringList& paths, int row) {
  if (paths.IsEmpty()) return;
  m_editor.m_lastDroppedPath = paths.GetTail();
  // With five entries and row 2 current, a drop on row 2 gets position 3; with row 4 current, a
  // drop on row 4 gets -1, as there is no row after it. Drops on other rows keep their row.
  int position = row;
  // A drop on the playing row goes after it.
  if (row >= 0 && row == m_list.GetCurrentRow()) position = row + 1 < (int)m_pPlaylist->GetCount() ? row + 1 : -1;
  EditList([&] { m_editor.AddPaths(paths, position); });
}

LRESULT CDlgFileList::OnDropFiles(WPARAM wParam, LPARAM) {
  HDROP drop = reinterpret_cast<HDROP>(wParam);
  CStringList paths;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // Without a buffer the call returns the length less the terminating null, hence the + 1 below.
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    CString path;
    DragQueryFileW(drop, i, path.GetBuffer((int)length + 1), length + 1);
    path.ReleaseBuffer();
    paths.AddTail(path);
  }
  // The drop's point, in the page's client area, becomes the list's row there.
  POINT at{};
  // The point has to be read before DragFinish, which frees the drop handle; the paths are copied
  // by then.
  DragQueryPoint(drop, &at);
  DragFinish(drop);
  ::MapWindowPoints(m_hWnd, m_list.m_hWnd, &at, 1);
  CRect listClient;
  m_list.GetClientRect(&listClient);
  // A point outside the list, such as one on the page's frame, counts as no row.
  const int row = listClient.PtInRect(at) ? m_list.RowFromPoint(at) : -1;
  DropPaths(paths, row);
  return 0;
}

void CDlgFileList::OnAdd() {
  CWinApp* app = AfxGetApp();
  m_strInitialFolder = app->GetProfileString(kGeneral, u"rec_folder", GetDataFolder());
  // The folder always ends in a backslash from here on.
  if (m_strInitialFolder.Right(1) != u"\\") m_strInitialFolder += u"\\";
  WCHAR filter[512] = {};
  if (IPlaylistHost* host = HostOf(m_hMainWnd)) host->GetOpenFileFilter(filter);
  std::vector<WCHAR> names(kFileBufferLength, 0);
  const BOOL recent = app->GetProfileInt(kGeneral, u"recent_documents", 0) != 0;
  OPENFILENAMEW ofn{};
  ofn.lStructSize = 88;
  ofn.hwndOwner = m_hWnd;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = app->GetProfileInt(kGeneral, u"filter_index", 1);
  ofn.lpstrFile = names.data();
  ofn.nMaxFile = kFileBufferLength;
  ofn.lpstrInitialDir = m_strInitialFolder;
  ofn.lpstrTitle = u"ファイル追加";
  ofn.lpstrDefExt = u"*.ksv";
  ofn.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
              (recent ? 0 : OFN_DONTADDTORECENT);
  // When the dialog is cancelled or fails, nothing is added and the filter choice is not stored.
  if (GetOpenFileNameW(&ofn)) {
    app->WriteProfileInt(kGeneral, u"filter_index", (int)ofn.nFilterIndex);
    if (!recent) RemoveNewestOpenSaveMRU();
    // One full path, or the folder followed by each chosen name.
    CStringList paths;
    const CString first = names.data();
    // An Explorer-style multiple choice comes back as strings parted by single nulls and closed by
    // two. "C:\a", "b.ts", "c.ts" gives C:\a\b.ts and C:\a\c.ts. After a single choice the next
    // character is already the closing null, so the first string is the whole path.
    const WCHAR* next = names.data() + first.GetLength() + 1;
    if (*next == 0) {
      paths.AddTail(first);
    } else {
      const CString folder = first.Right(1) == u"\\" ? first : first + u"\\";
      for (; *next != 0; next += wcslen(next) + 1) paths.AddTail(folder + next);
    }
    EditList([&] { m_editor.AddPaths(paths, -1); });
  }
  app->WriteProfileString(kGeneral, u"LastFilePath", m_strInitialFolder);
}
