/*
 * Turns the clicks on a spin button into steps of a number field. Value, step and range are kept
 * by the CNumEdit buddy, which Buddy() looks up afresh on each call, so a buddy changed through
 * the window message is noticed too.
 */
#include "NumSpinCtrl.h"

namespace {

// The spin control's own range; its position stays in the middle.
constexpr int kSpinRange = 1000;
constexpr int kSpinMiddle = 500;

}  // namespace

BEGIN_MESSAGE_MAP(CNumSpinCtrl, CSpinButtonCtrl)
  ON_NOTIFY_REFLECT(UDN_DELTAPOS, OnDeltaPos)
END_MESSAGE_MAP()

CNumSpinCtrl::CNumSpinCtrl() = default;

CNumSpinCtrl::~CNumSpinCtrl() = default;

CNumEdit* CNumSpinCtrl::Buddy() {
  CWnd* buddy = GetBuddyEdit();
  if (buddy == nullptr) return nullptr;
  // GetBuddyEdit may return a temporary wrapper, which tells nothing of the real class. The
  // permanent map yields the object attached to the window, so the cast rests on the IsKindOf
  // test.
  CWnd* bound = CWnd::FromHandlePermanent(buddy->m_hWnd);
  return bound != nullptr && bound->IsKindOf(RUNTIME_CLASS(CNumEdit)) ? static_cast<CNumEdit*>(bound) : nullptr;
}

void CNumSpinCtrl::SetStep(float fStep) {
  if (CNumEdit* edit = Buddy()) edit->SetStep(fStep);
}

float CNumSpinCtrl::GetStep() {
  CNumEdit* edit = Buddy();
  return edit != nullptr ? edit->GetStep() : 0.0f;
}

void CNumSpinCtrl::SetBuddyEdit(CWnd* pBuddy) {
  SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(pBuddy != nullptr ? pBuddy->m_hWnd : nullptr));
  // The buddy must be set first, as Buddy() asks the control for it. A range without 0 makes
  // SetValue refuse, and the text stays.
  if (CNumEdit* edit = Buddy()) edit->SetValue(0.0f);
}

CWnd* CNumSpinCtrl::GetBuddyEdit() {
  const HWND buddy = reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY));
  return buddy != nullptr ? CWnd::FromHandle(buddy) : nullptr;
}

void CNumSpinCtrl::GetRange(float* pMin, float* pMax) {
  // Without a CNumEdit buddy neither output is written, so callers should preset both.
  if (CNumEdit* edit = Buddy()) edit->GetRange(pMin, pMax);
}

void CNumSpinCtrl::SetRange(float fMin, float fMax) {
  SendMessage(UDM_SETRANGE, 0, MAKELPARAM(kSpinRange, 0));
  if (CNumEdit* edit = Buddy()) edit->SetRange(fMin, fMax);
}

float CNumSpinCtrl::GetValue() {
  CNumEdit* edit = Buddy();
  return edit != nullptr ? edit->GetValue() : 0.0f;
}

void CNumSpinCtrl::SetValue(float fValue) {
  // Parking the position halfway between 0 and 1000 leaves room for clicks in both directions.
  SendMessage(UDM_SETPOS, 0, MAKELPARAM(kSpinMiddle, 0));
  if (CNumEdit* edit = Buddy()) edit->SetValue(fValue);
}

void CNumSpinCtrl::OnDeltaPos(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* change = reinterpret_cast<NMUPDOWN*>(pNMHDR);
  if (change->iDelta >= change->iPos || change->iPos >= kSpinRange - change->iDelta) change->iPos = kSpinMiddle;
  if (CNumEdit* edit = Buddy()) edit->StepBy(change->iDelta);
  *pResult = 0;
}
