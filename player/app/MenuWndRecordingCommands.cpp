// The main window's commands and messages of recording, time-shift and
// reservations, handed to the recording part.
#include "MenuWnd.h"

void CMenuWnd::OnRecordCommand() { OnRecord(); }
void CMenuWnd::OnRecordStopCommand() { OnRecordStop(); }
void CMenuWnd::OnPanelRecordCommand() { OnPanelRecord(); }
void CMenuWnd::OnPanelLiveCommand() { OnPanelLive(); }
void CMenuWnd::OnTimeShiftCommand() { ToggleTimeShift(); }

// wParam carries a heap CChannelItem that OnAddReservation takes over and deletes on every path,
// so the sender must allocate it with new and not touch it afterwards.
LRESULT CMenuWnd::OnAddReservationMessage(WPARAM wParam, LPARAM lParam) { return OnAddReservation(wParam, lParam); }

LRESULT CMenuWnd::OnShowReservationsMessage(WPARAM wParam, LPARAM lParam) {
  return OnShowReservations(wParam, lParam);
}

LRESULT CMenuWnd::OnReservationsChangedMessage(WPARAM wParam, LPARAM lParam) {
  return OnReservationsChanged(wParam, lParam);
}

// A null title pointer gives 0 and leaves the shown title alone; otherwise the stored copy is
// shown.
LRESULT CMenuWnd::OnSetProgramTitleMessage(WPARAM wParam, LPARAM lParam) {
  const LRESULT taken = OnSetProgramTitle(wParam, lParam);
  if (taken) ShowProgramTitle(ProgramTitle());
  return taken;
}
