// The recording part's signs on the main window's frame and on the control
// panel of full screen: the record, time-shift and play buttons' pictures and tips.
#include "MenuWnd.h"

#include "FrameLayout.h"
#include "FullControl.h"
#include "SkinButton.h"

namespace {

constexpr COLORREF kTransparent = RGB(255, 0, 255);

// The lit pictures are packed strips of their own.
bool IsPacked(UINT bitmap) { return (bitmap >= 458 && bitmap <= 461) || bitmap == 476; }

}  // namespace

// Zero for either id leaves that part as it is, so picture and tip can change separately.
void CMenuWnd::SetRecordButton(UINT bitmap, UINT tip) {
  CSkinButton* button = FrameButton(kRecordButton);
  if (bitmap != 0) SetButtonBitmap(button, bitmap, kTransparent, IsPacked(bitmap));
  // The tip control needs its window before its text can be updated; without one the new tip is
  // dropped.
  if (tip != 0 && button != nullptr && m_pFrameTips != nullptr && m_pFrameTips->m_hWnd != nullptr)
    m_pFrameTips->UpdateTipText(tip, button);
}

// Zero is not filtered out here, unlike for the record button. IsPacked picks the strip format by
// id: 461 goes as packed, 462 as plain.
void CMenuWnd::SetTimeShiftButton(UINT bitmap) {
  SetButtonBitmap(FrameButton(kTimeShiftButton), bitmap, kTransparent, IsPacked(bitmap));
}

void CMenuWnd::SetPlayButton(UINT bitmap) {
  SetButtonBitmap(FrameButton(kPlayButton), bitmap, kTransparent, IsPacked(bitmap));
}

// SwitchTimeShift turns this off while time-shift runs and on again at its end. Before the button
// has its window the call does nothing and the state is not kept.
void CMenuWnd::EnableRecordButton(BOOL on) {
  if (CSkinButton* button = FrameButton(kRecordButton); button != nullptr && button->m_hWnd != nullptr)
    button->EnableWindow(on);
}

void CMenuWnd::ShowRecordButton(BOOL show) {
  if (CSkinButton* button = FrameButton(kRecordButton); button != nullptr && button->m_hWnd != nullptr)
    button->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CMenuWnd::EnableTimeShiftButton(BOOL on) {
  if (CSkinButton* button = FrameButton(kTimeShiftButton); button != nullptr && button->m_hWnd != nullptr)
    button->EnableWindow(on);
}

void CMenuWnd::SetPanelRecordButton(UINT bitmap) { SetPanelButton(kRecordButton, bitmap); }

void CMenuWnd::SetPanelTimeShiftButton(UINT bitmap) { SetPanelButton(kTimeShiftButton, bitmap); }

// Takes the same control numbers as the frame's buttons. With no panel the picture is dropped, not
// stored for a later one.
void CMenuWnd::SetPanelButton(int control, UINT bitmap) {
  if (m_pFullControl == nullptr) return;
  SetButtonBitmap(m_pFullControl->Button(control), bitmap, kTransparent, IsPacked(bitmap));
}
