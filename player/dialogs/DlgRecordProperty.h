// One reservation's channel, start and end date and time, and recording
// folder. It checks the times against the clock and the other reservations
// before it closes with OK; the caller builds or updates the entry from its
// fields. It refuses a date that does not exist and a missing channel.
#pragma once

#include <afxtempl.h>
#include <afxwin.h>

#include "ChannelItem.h"
#include "NumEdit.h"
#include "NumSpinCtrl.h"

class CDlgRecordProperty : public CDialog {
 public:
  CDlgRecordProperty(CList<CChannelItem>* pList, CWnd* pParent = nullptr);
  ~CDlgRecordProperty() override;

  void SetChannel(LPCTSTR kind, int channel);
  // Loads an entry at position index of the list; 0 (and the start only) when it has ended.
  int LoadItem(const CChannelItem& item, int index);

  CList<CChannelItem>* m_pList;
  CString m_strFolder;
  UINT m_nStartYear = 0, m_nStartMonth = 0, m_nStartDay = 0, m_nStartHour = 0, m_nStartMinute = 0;
  UINT m_nEndYear = 0, m_nEndMonth = 0, m_nEndDay = 0, m_nEndHour = 0, m_nEndMinute = 0;
  // 1: the start may not lie in the past. 0 (an entry being recorded): no
  // past check, and the start fields cannot be typed in.
  int m_nCheckPast = 1;
  int m_nEditMode = 0;
  int m_nSkipIndex = -1;
  CString m_strKind = u"Video";
  int m_nChannel = -1;
  int m_nChosenChannel = -1;
  CString m_strStation;

  // Why OK refused the fields, beside the reservation checks' codes 1 to 4.
  enum { kInvalidDate = 5, kNoChannel = 6 };
  // The message shown for a refusal code.
  static CString RefusalText(int code);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  enum { kFieldCount = 10 };
  CNumEdit m_edits[kFieldCount];
  CNumSpinCtrl m_spins[kFieldCount];
  CComboBox m_channelCombo;
  BOOL m_bInitialised = FALSE;

 private:
  UINT* Field(int index);
  void ReadFields();
  void ShowFields();
  void SetUpSpins();
  void FillChannels();
  // The day's range follows its month; a day past the month's end becomes its last day.
  void FitDay(UINT year, UINT month, int dayField);
  bool FieldsNameRealDates();

  afx_msg void OnStartYearChanged();
  afx_msg void OnStartMonthChanged();
  afx_msg void OnEndYearOrMonthChanged();
  afx_msg void OnBrowseFolder();
  DECLARE_MESSAGE_MAP()
};
