/*
 * Shows the TV channels as a list page with skinned scan and reservation buttons, and turns clicks
 * and menu choices into messages for the main window. RefreshList copies the shared channels into
 * m_rows, which the list control was given at construction, so changed channels appear only after
 * a refresh. Play, scan and preset deletion post their message and return at once, while the
 * request for the reservations is sent and waits for the main window. m_nCurrentChannel remembers
 * the marked channel across refreshes.
 */
#include "DlgVideoList.h"

#include "DialogText.h"
#include "MainWindowCommands.h"
#include "MainWindowMessages.h"
#include "PresetTables.h"
#include "ChannelPageLook.h"
#include "dialogs_channel_ids.h"

namespace {

constexpr COLORREF kTransparent = RGB(255, 0, 255);
constexpr UINT kTopStrip = 360;
constexpr UINT kBottomStrip = 384;
constexpr UINT kLeftStrip = 361;
constexpr UINT kRightStrip = 358;
constexpr UINT kScanSkin = 362;
constexpr UINT kReservationSkin = 389;
constexpr UINT kRowIconBitmap = 463;
constexpr int kRowIconWidth = 13;
constexpr UINT kScanTip = 135;
constexpr UINT kReservationTip = 136;
// Commands of the channel menu: the channel's index is added to each base.
constexpr UINT kDeleteFromPreset = 63000;
// The base for preset n is kDeleteFromPreset + n * 100; OnAddToPreset relies on this spacing to
// get the preset and the channel back from one id.
constexpr UINT kAddToPreset1 = 63100;
constexpr UINT kAddToPreset2 = 63200;
constexpr UINT kAddToPreset3 = 63300;
constexpr UINT kPresetRangeLength = 21;  // channels 0 to 20

// With nothing stored the region is -1, which is not a preset region.
int StoredRegion() { return (int)AfxGetApp()->GetProfileInt(u"Settings\\general", u"region", -1); }

bool IsPresetRegion(int region) { return region >= -4 && region <= -2; }

}  // namespace

BEGIN_MESSAGE_MAP(CDlgVideoList, TStackedPage)
  ON_WM_SIZE()
  ON_MESSAGE(WM_CHLIST_CLICK, OnListClick)
  ON_MESSAGE(WM_CHLIST_DBLCLK, OnListDoubleClick)
  ON_MESSAGE(WM_CHLIST_CHANNELMENU, OnListChannelMenu)
  ON_COMMAND_RANGE(ID_CHANNEL_FIRST, ID_CHANNEL_LAST, OnPlayChannel)
  ON_COMMAND_RANGE(40800, 40899, OnIgnored)
  ON_COMMAND_RANGE(kAddToPreset1, kAddToPreset1 + kPresetRangeLength - 1, OnAddToPreset)
  ON_COMMAND_RANGE(kAddToPreset2, kAddToPreset2 + kPresetRangeLength - 1, OnAddToPreset)
  ON_COMMAND_RANGE(kAddToPreset3, kAddToPreset3 + kPresetRangeLength - 1, OnAddToPreset)
  ON_COMMAND_RANGE(kDeleteFromPreset, kDeleteFromPreset + kPresetRangeLength - 1, OnDeleteFromPreset)
  ON_BN_CLICKED(IDC_TV_SCAN, OnScan)
  ON_BN_CLICKED(IDC_TV_RESERVATIONS, OnReservations)
END_MESSAGE_MAP()

CDlgVideoList::CDlgVideoList(CList<CBroadItem>* channels, CWnd* parent, HWND mainWnd)
    : TStackedPage(IDD_TV_PAGE, parent),
      m_hMainWnd(mainWnd),
      m_pChannels(channels),
      m_nCurrentChannel((int)AfxGetApp()->GetProfileInt(u"Settings\\general", u"LastVideoChannel", 0)),
      m_scanButton(0, 0, 3),
      m_reservationButton(0, 0, 3),
      m_list(&m_rows, FALSE) {}

CDlgVideoList::~CDlgVideoList() = default;

void CDlgVideoList::DoDataExchange(CDataExchange* pDX) {
  TStackedPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PAGE_LIST, m_list);
  DDX_Control(pDX, IDC_TV_SCAN, m_scanButton);
  DDX_Control(pDX, IDC_TV_RESERVATIONS, m_reservationButton);
}

BOOL CDlgVideoList::OnInitDialog() {
  TStackedPage::OnInitDialog();
  SetFrameBitmaps(LoadChannelPageSkin(kTopStrip), LoadChannelPageSkin(kBottomStrip), LoadChannelPageSkin(kLeftStrip),
                  nullptr, LoadChannelPageSkin(kRightStrip), kTransparent);
  // A button whose skin cannot be set is hidden.
  m_scanButton.ShowWindow(m_scanButton.SetSkinBitmap(LoadChannelPageSkin(kScanSkin), 0) ? SW_SHOW : SW_HIDE);
  m_reservationButton.ShowWindow(m_reservationButton.SetSkinBitmap(LoadChannelPageSkin(kReservationSkin), 0) ? SW_SHOW
                                                                                                           : SW_HIDE);

  DressChannelPageList(m_list, m_rowHeightImages, m_rowIcons, kRowIconBitmap, kRowIconWidth);
  RefreshList();
  m_list.ShowWindow(SW_SHOW);

  m_toolTip.Create(this);
  m_toolTip.Activate(TRUE);
  m_toolTip.AddTool(&m_scanButton, LoadDialogString(kScanTip));
  m_toolTip.AddTool(&m_reservationButton, LoadDialogString(kReservationTip));
  return TRUE;
}

void CDlgVideoList::RefreshList() {
  // Calls before the window exists do nothing; OnInitDialog fills the list itself.
  if (m_list.m_hWnd == nullptr) return;
  m_list.DeleteAllItems();
  // The control holds a pointer to m_rows, so its items go before the data does, and below the
  // data is complete before the control gets its rows.
  m_rows.RemoveAll();
  if (m_pChannels != nullptr) {
    for (POSITION pos = m_pChannels->GetHeadPosition(); pos != nullptr;) {
      const CBroadItem& channel = m_pChannels->GetNext(pos);
      m_rows.AddTail(CListItem(channel.name, channel.number));
    }
  }
  for (int i = 0; i < (int)m_rows.GetCount(); ++i) m_list.InsertRow(i, 0);
  // -1 stands for no channel; the first one is marked instead.
  if (m_nCurrentChannel == -1) m_nCurrentChannel = 0;
  m_list.SetCurrentRow(m_nCurrentChannel, FALSE);
}

void CDlgVideoList::SelectChannel(int index) {
  // The index is kept even without a window, so the next RefreshList marks it.
  m_nCurrentChannel = index;
  if (m_list.m_hWnd == nullptr) return;
  m_list.DeselectAll();
  m_list.SetCurrentRow(m_list.RowFromChannelIndex(index), TRUE);
}

void CDlgVideoList::OnSize(UINT nType, int cx, int cy) {
  TStackedPage::OnSize(nType, cx, cy);
  // A size of zero leaves no room to lay out, and an early WM_SIZE can arrive before the list
  // control is attached.
  if (cx == 0 || cy == 0 || m_list.m_hWnd == nullptr) return;
  const StackedFrame& f = m_frame;
  m_list.MoveWindow(f.LeftWidth(), f.TopHeight(), cx - f.RightWidth() - f.LeftWidth(),
                    cy - f.BottomHeight() - f.TopHeight());
  // The single column is replaced to give it the new width, which leaves out the frame and the
  // slider: with 250 in all, sides of 10 each and a slider of 12, it gets 218.
  m_list.DeleteColumn(0);
  m_list.InsertColumn(0, u"NO", LVCFMT_LEFT, cx - f.RightWidth() - f.LeftWidth() - m_list.GetSliderWidth());
  m_scanButton.SetWindowPos(nullptr, 129, 4, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Measured from the bottom edge, so the button follows the height: a page 300 high puts it at
  // 274. SWP_NOSIZE makes the two zeros for the size irrelevant.
  m_reservationButton.SetWindowPos(nullptr, 72, cy - 26, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CDlgVideoList::PreTranslateMessage(MSG* pMsg) {
  // The mouse moves go to the buttons, so the tip learns of them only by this relay. Messages can
  // come through here before the tip window has been created.
  if (pMsg->message == WM_MOUSEMOVE && m_toolTip.m_hWnd != nullptr) m_toolTip.RelayEvent(pMsg);
  return TStackedPage::PreTranslateMessage(pMsg);
}

LRESULT CDlgVideoList::OnListClick(WPARAM wParam, LPARAM) {
  const int row = (int)wParam;
  // A single click only moves the selection; m_nCurrentChannel changes on a double click.
  m_list.DeselectAll();
  m_list.SelectRow(row, TRUE);
  m_list.EnsureVisible(row, FALSE);
  return 0;
}

LRESULT CDlgVideoList::OnListDoubleClick(WPARAM wParam, LPARAM) {
  const int channel = m_list.ChannelIndexFromRow((int)wParam);
  if (channel < 0) return 0;
  ::PostMessageW(m_hMainWnd, WM_COMMAND, ID_CHANNEL_FIRST + channel, 0);
  // The channel is marked at once, without waiting for the main window to handle the posted
  // command.
  m_nCurrentChannel = channel;
  m_list.DeselectAll();
  m_list.SetCurrentRow(channel, TRUE);
  return 0;
}

// The channel travels inside the command id: for channel 5 the three add commands are 63105, 63205
// and 63305, and the delete command is 63005. The menu's existing first entry is turned into the
// play command.
void CDlgVideoList::AppendChannelMenuItems(CMenu* popup, int channel, int region) {
  popup->ModifyMenu(0, MF_BYPOSITION | MF_STRING, ID_CHANNEL_FIRST + channel, u"再生");
  if (!IsPresetRegion(region)) {
    popup->AppendMenu(MF_STRING, kAddToPreset1 + channel, u"ユーザープリセット1 追加");
    popup->AppendMenu(MF_STRING, kAddToPreset2 + channel, u"ユーザープリセット2 追加");
    popup->AppendMenu(MF_STRING, kAddToPreset3 + channel, u"ユーザープリセット3 追加");
  } else {
    popup->AppendMenu(MF_STRING, kDeleteFromPreset + channel, u"チャンネル 削除");
  }
}

LRESULT CDlgVideoList::OnListChannelMenu(WPARAM wParam, LPARAM lParam) {
  const int channel = m_list.ChannelIndexFromRow((int)wParam);
  // lParam points to the sender's own POINT, so this message has to be sent, not posted.
  const POINT* at = reinterpret_cast<const POINT*>(lParam);
  if (channel < 0 || at == nullptr) return 0;
  CMenu menu;
  if (!menu.LoadMenu(IDR_BROADCAST_MENU)) return 0;
  CMenu* popup = menu.GetSubMenu(0);
  if (popup == nullptr) return 0;
  ::SetForegroundWindow(m_hWnd);
  AppendChannelMenuItems(popup, channel, StoredRegion());
  // The choice comes back to this page as WM_COMMAND and reaches the command ranges in the message
  // map. The popup belongs to the loaded menu, which lives until this function ends.
  popup->TrackPopupMenu(TPM_RIGHTBUTTON, at->x, at->y, this);
  return 0;
}

// The id already contains the channel and is passed on unchanged.
void CDlgVideoList::OnPlayChannel(UINT id) { ::PostMessageW(m_hMainWnd, WM_COMMAND, id, 0); }

// An empty handler still counts as handled, so these commands end here instead of travelling on
// through MFC's command routing.
void CDlgVideoList::OnIgnored(UINT) {}

void CDlgVideoList::OnAddToPreset(UINT id) {
  // For id 63205 the difference is 205, so the preset is 2 and the channel 205 - 200 = 5.
  const int preset = (int)(id - kDeleteFromPreset) / 100;
  AddChannelToPreset(preset, (int)(id - kDeleteFromPreset - preset * 100));
}

void CDlgVideoList::OnDeleteFromPreset(UINT id) {
  const int region = StoredRegion();
  if (!IsPresetRegion(region)) return;
  // Regions -4, -3 and -2 become presets 1, 2 and 3.
  DeletePresetEntry(region + 5, (int)(id - kDeleteFromPreset));
  ::PostMessageW(m_hMainWnd, WM_CHANNELS_CHANGED, 0, 0);
}

void CDlgVideoList::OnScan() { ::PostMessageW(m_hMainWnd, WM_COMMAND, ID_CHANNEL_SCAN, 0); }

void CDlgVideoList::OnReservations() {
  // With no row selected, 0 is passed instead of -1.
  const int selected = m_list.GetNextItem(-1, LVNI_SELECTED);
  ::SendMessageW(m_hMainWnd, WM_SHOW_RESERVATIONS, reinterpret_cast<WPARAM>(u"Video"), selected < 0 ? 0 : selected);
}
