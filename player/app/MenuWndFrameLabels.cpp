// The frame's scrolling texts: the station (or file name) and programme
// title on the control bar, the same over the picture area of a live
// channel without picture, and the control panel's copy of the first.
#include "FrameLabels.h"
#include "FullControl.h"
#include "MenuWnd.h"

void CMenuWnd::CreateFrameLabels() {
  for (auto* label : {&m_pStationTitle, &m_pNoPictureText})
    if (*label != nullptr && (*label)->GetSafeHwnd() != nullptr) (*label)->DestroyWindow();
  m_pStationTitle = CreateStationTitleLabel(this);
  m_pNoPictureText = CreateNoPictureLabel(this);
}

CSkinScrollStatic* CMenuWnd::StationTitleLabel() const { return m_pStationTitle.get(); }

CSkinScrollStatic* CMenuWnd::NoPictureLabel() const { return m_pNoPictureText.get(); }

CWnd* CMenuWnd::ProgramTitleLabel() { return m_pNoPictureText.get(); }

// After the layout placed them: the station-and-title text takes the bars
// under it and shows where it fits in a window; the no-picture text lies on black.
void CMenuWnd::PlaceFrameLabels(bool stationTitleFits) {
  CRect client;
  GetClientRect(&client);
  PlaceStationTitleLabel(m_pStationTitle.get(), stationTitleFits && m_nScreenMode <= 1, BarKind(), client.Width(),
                         client.Height(), m_frame, &m_frameBitmaps);
  if (CSkinScrollStatic* label = m_pNoPictureText.get(); label != nullptr && label->GetSafeHwnd() != nullptr) {
    label->CreateSolidBackground();
    label->RefreshText();
  }
}

bool CMenuWnd::StationTitleShown() const {
  return m_pStationTitle != nullptr && m_pStationTitle->GetSafeHwnd() != nullptr &&
         m_pStationTitle->IsWindowVisible() != FALSE;
}

void CMenuWnd::SetStationTitleTexts(const CString& first, const CString& second) {
  if (m_pStationTitle != nullptr && m_pStationTitle->GetSafeHwnd() != nullptr) m_pStationTitle->SetTexts(first, second);
  if (m_pFullControl != nullptr) m_pFullControl->SetStationTitle(first, second);
}

void CMenuWnd::ShowSourceLabels(const CString& name, const CString& programTitle) {
  SetStationTitleTexts(name, programTitle);
  // Radio has no picture: the same texts over the picture area.
  if (Player() != nullptr && Player()->IsLive()) SetNoPictureTexts(name, programTitle);
}

void CMenuWnd::ShowProgramTitle(const CString& title) {
  CPlaybackPlayer* player = Player();
  if (player == nullptr || !player->IsLive()) return;  // a file shows its name alone
  CString station, shown;
  if (m_pStationTitle != nullptr) m_pStationTitle->GetTexts(station, shown);
  SetStationTitleTexts(station, title);
  // Emptied by time-shift, the no-picture text stays empty until it ends.
  if (player->IsTimeShifting() == 0) SetNoPictureTexts(station, title);
}

void CMenuWnd::ClearFrameLabels() {
  SetStationTitleTexts(CString(), CString());
  SetNoPictureTexts(CString(), CString());
}

void CMenuWnd::SetNoPictureTexts(const CString& first, const CString& second) {
  if (m_pNoPictureText != nullptr && m_pNoPictureText->GetSafeHwnd() != nullptr)
    m_pNoPictureText->SetTexts(first, second);
}

void CMenuWnd::ShowNoPictureText() {
  if (m_pNoPictureText != nullptr && m_pNoPictureText->GetSafeHwnd() != nullptr && m_nScreenMode <= 1)
    m_pNoPictureText->ShowWindow(SW_SHOW);
}

// The recording header names the station the frame shows.
CString CMenuWnd::ShownStation() {
  if (m_pStationTitle == nullptr || m_pStationTitle->GetSafeHwnd() == nullptr) return CMenuWndRecording::ShownStation();
  CString station, title;
  m_pStationTitle->GetTexts(station, title);
  return station.IsEmpty() ? CMenuWndRecording::ShownStation() : station;
}
