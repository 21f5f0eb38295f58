/*
 * Turns an error code and a mode into the text of an error dialog. The caller sets the code, the
 * mode and optionally the source before the dialog opens; OnInitDialog then hands them to
 * BuildMessage, which joins a title, the source and a cause. The wording comes from the string
 * table, while the choice of cause is made here: first the two codes that depend on the mode, then
 * a fixed table, then a general failure text.
 */
#include "DlgErrorBox.h"

#include "DialogText.h"
#include "dialogs_scan_ids.h"

namespace {

constexpr UINT kIconId = 128;
constexpr UINT kBroadcastTitle = 61407;  // "放送再生エラー   (エラーコード:%1)"
constexpr UINT kFileTitle = 61210;
constexpr UINT kCauseHeading = 61349;  // "▶ 原因", before two line breaks
constexpr UINT kFiltersNotRegistered = 61406;
constexpr UINT kFailed = 61350;
constexpr UINT kNoFilterOrCodec = 61352;
constexpr UINT kUnsupportedStream = 61364;
constexpr UINT kNoSuchFile = 61348;
constexpr UINT kNoCodec = 61351;
constexpr UINT kUnknownMediaType = 61347;
constexpr UINT kNoSourceFilter = 213;
constexpr UINT kNoAudioDevice = 61408;
constexpr UINT kCodecNotInstalled = 61365;
constexpr UINT kNoSystemDevice = 61353;
constexpr UINT kSharingViolation = 138;
constexpr UINT kEmptyFile = 61368;

struct CauseRow {
  DWORD code;
  UINT cause;
};

// Codes whose cause does not depend on the mode.
constexpr CauseRow kCauses[] = {
    {0x80040154, kFiltersNotRegistered}, {0x80040111, kNoFilterOrCodec},    {0x80040200, kNoFilterOrCodec},
    {0x80040201, kNoFilterOrCodec},      {0x80040204, kUnsupportedStream},  {0x80040207, kUnsupportedStream},
    {0x80044066, kUnsupportedStream},    {0x00040242, kUnsupportedStream},  {0x80040216, kNoSuchFile},
    {0x80040217, kNoCodec},              {0x80040218, kNoCodec},            {0x80040255, kNoCodec},
    {0x8004022F, kUnknownMediaType},     {0x80070020, kUnknownMediaType},   {0x80040241, kNoSourceFilter},
    {0x80040256, kNoAudioDevice},        {0x00040258, kNoAudioDevice},      {0x80040265, kCodecNotInstalled},
    {0x10000001, kNoSystemDevice},       {0xA0000020, kSharingViolation},
};

}  // namespace

CDlgErrorBox::CDlgErrorBox(CWnd* pParent) : CDialog(IDD_ERROR_BOX, pParent) {}

CDlgErrorBox::~CDlgErrorBox() = default;

UINT CDlgErrorBox::TitleStringId(int mode) { return mode == kModeBroadcast ? kBroadcastTitle : kFileTitle; }

// E_FAIL and 0 are settled before the table because their cause depends on the mode: 0 gives
// kEmptyFile with kModeEmptyFile and kFailed otherwise. A code such as 0x80040217 gives kNoCodec
// in every mode, and one that the table lacks ends as kFailed.
UINT CDlgErrorBox::CauseStringId(HRESULT code, int mode) {
  const DWORD value = (DWORD)code;
  if (value == (DWORD)E_FAIL) return mode == kModeBroadcast ? kFiltersNotRegistered : kFailed;
  if (value == 0) return mode == kModeEmptyFile ? kEmptyFile : kFailed;
  for (const CauseRow& row : kCauses)
    if (row.code == value) return row.cause;
  return kFailed;
}

// The title's %1 is replaced by the code as eight hex digits, so E_FAIL reads 0x80004005; a title
// without %1 stays as it is. An empty source adds no line.
CString CDlgErrorBox::BuildMessage(HRESULT code, int mode, const CString& source) {
  CString number;
  number.Format(u"0x%08x", (unsigned)code);
  CString text = LoadDialogString(TitleStringId(mode));
  text.Replace(u"%1", number);
  if (!source.IsEmpty()) text += u"\r\n" + source;
  return text + u"\r\n\r\n\r\n" + LoadDialogString(kCauseHeading) + u"\r\n\r\n" + LoadDialogString(CauseStringId(code, mode));
}

void CDlgErrorBox::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ERROR_TEXT, m_edit);
  DDX_Control(pDX, IDC_ERROR_UNUSED, m_unusedButton);
}

BOOL CDlgErrorBox::OnInitDialog() {
  // The base call runs DoDataExchange, which binds m_edit and m_unusedButton; the lines below need
  // both bound.
  CDialog::OnInitDialog();
  SendMessage(WM_SETICON, ICON_BIG,
              reinterpret_cast<LPARAM>(LoadIconW(AfxGetApp() != nullptr ? AfxGetApp()->m_hInstance : nullptr,
                                                 MAKEINTRESOURCEW(kIconId))));
  m_unusedButton.EnableWindow(FALSE);
  m_edit.SetReadOnly(TRUE);
  m_edit.SetWindowText(BuildMessage(m_hrError, m_nMode, m_strSource));
  // The text is to be read, not shown selected.
  GotoDlgCtrl(GetDlgItem(IDOK));
  // FALSE tells the dialog manager that the focus is already set; TRUE would move it to the first
  // control.
  return FALSE;
}
