// The main window's reservation dialogs: the property dialog over each new
// reservation (channel pages, iEPG files) and the reservation list; and the
// iEPG files a second start hands over, imported after its request returned.
#include "DlgRecordProperty.h"
#include "DlgReservedRecord.h"
#include "MenuWnd.h"

int CMenuWnd::ConfirmReservation(CChannelItem& item) {
  CDlgRecordProperty property(&m_reservations, this);
  if (property.LoadItem(item, -1) == 0) return 0;
  if (property.DoModal() != IDOK) return IDCANCEL;
  item.station = property.m_strStation;
  item.channel = property.m_nChosenChannel;
  item.SetStart((int)property.m_nStartYear, (int)property.m_nStartMonth, (int)property.m_nStartDay,
                (int)property.m_nStartHour, (int)property.m_nStartMinute);
  item.SetEnd((int)property.m_nEndYear, (int)property.m_nEndMonth, (int)property.m_nEndDay, (int)property.m_nEndHour,
               (int)property.m_nEndMinute);
  return IDOK;
}

INT_PTR CMenuWnd::ShowReservationList(const CString& kind, int row, BOOL video) {
  CDlgReservedRecord list(&m_reservations, this);
  list.m_strKind = kind;
  list.m_nCurrentChannel = row;
  list.m_bVideo = video;
  return list.DoModal();
}

void CMenuWnd::QueueIepgImport(const CString& path) {
  m_queuedIepgFiles.push_back(path);
  CWnd::PostMessage(WM_IMPORT_QUEUED_IEPG);
}

LRESULT CMenuWnd::OnImportQueuedIepg(WPARAM, LPARAM) {
  // A file handed over while a property dialog is open waits for it to close.
  if (m_bImportingIepg) return 0;
  m_bImportingIepg = TRUE;
  while (!m_queuedIepgFiles.empty()) {
    const CString path = m_queuedIepgFiles.front();
    m_queuedIepgFiles.pop_front();
    ImportIepgFile(path);
  }
  m_bImportingIepg = FALSE;
  return 0;
}
