/*
 * Asks whether to update now and, on either answer, stores the check box in the profile and, when
 * it is ticked, the date a week ahead.
 */
#include "DlgUpdate.h"

#include "dialogs_scan_ids.h"

namespace {
constexpr int kDaysToWait = 7;
}

CDlgUpdate::CDlgUpdate(CWnd* pParent) : CDialog(IDD_UPDATE_PROMPT, pParent) {}

CDlgUpdate::~CDlgUpdate() = default;

// Calendar days, not 7 x 86400 s: across a change of daylight saving time a
// week of seconds can end on the wrong day.
CString CDlgUpdate::DateAWeekAfter(__time64_t now) {
  struct tm date {};
  if (_localtime64_s(&date, &now) != 0) return CString();
  // The day may pass the month's end: 28 January plus 7 is 35, which _mktime64 turns into 4
  // February.
  date.tm_mday += kDaysToWait;
  date.tm_isdst = -1;
  if (_mktime64(&date) == -1) return CString();
  CString text;
  text.Format(u"%04d%02d%02d", date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
  return text;
}

void CDlgUpdate::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_UPDATE_MESSAGE, m_strMessage);
  DDX_Check(pDX, IDC_UPDATE_NOT_FOR_A_WEEK, m_bNotForAWeek);
}

void CDlgUpdate::StoreAnswer() {
  // The check box must be read first; until then the member holds the value from before the
  // dialog.
  UpdateData(TRUE);
  CWinApp* app = AfxGetApp();
  app->WriteProfileInt(u"Settings\\update", u"b_update_term", m_bNotForAWeek ? 1 : 0);
  if (m_bNotForAWeek) app->WriteProfileString(u"Settings\\update", u"update_date", DateAWeekAfter(_time64(nullptr)));
}

void CDlgUpdate::OnOK() {
  StoreAnswer();
  CDialog::OnOK();
}

void CDlgUpdate::OnCancel() {
  StoreAnswer();
  CDialog::OnCancel();
}
