/*
 * Finds the handler for a message or command by walking the static tables of a class and then of
 * its bases, and runs it for commands. CCmdUI::DoUpdate sends its request through the same
 * OnCmdMsg path, and the handler writes the state back into the CCmdUI. The root table here is
 * empty and has no base, which ends the walk.
 */
#include "mfc/msgmap.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
  static const AFX_MSGMAP map = {nullptr, entries};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const {
  for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
      // Marks an ON_REGISTERED_MESSAGE entry: nSig holds the address of the variable with the
      // message number, so a caller must test nMessage before treating nSig as a signature.
      if (e->nMessage == 0xC000) {
        if (nMessage == *(const UINT*)e->nSig) return e;  // registered message
        continue;
      }
      // Single ids have nID equal to nLastID; a range of 100 to 105 accepts 103.
      if (e->nMessage == nMessage && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID) return e;
    }
  }
  return nullptr;
}

BOOL CCmdTarget::HasCommandHandler(UINT nID) const {
  return FindMessageEntry(WM_COMMAND, CN_COMMAND, nID) != nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, UINT nCode, CCmdUI* pCmdUI) {
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_COMMAND, nCode, nID);
  if (e == nullptr) return FALSE;
  switch (e->nSig) {
    case AfxSig_cmd:
      (this->*e->pfn)();
      return TRUE;
    case AfxSig_cmdrange:
      (this->*reinterpret_cast<void (CCmdTarget::*)(UINT)>(e->pfn))(nID);
      return TRUE;
    case AfxSig_cmdui: {
      if (pCmdUI == nullptr) return FALSE;
      // Cleared before the call, so a TRUE afterwards means this handler passed the command on,
      // and the result is FALSE.
      pCmdUI->m_bContinueRouting = FALSE;
      (this->*reinterpret_cast<void (CCmdTarget::*)(CCmdUI*)>(e->pfn))(pCmdUI);
      return !pCmdUI->m_bContinueRouting;
    }
  }
  return FALSE;
}

void CCmdUI::Enable(BOOL bOn) {
  m_bEnabled = bOn;
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) { m_nCheck = nCheck; }

void CCmdUI::SetText(LPCTSTR lpszText) { m_strText = lpszText; }

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  // Cleared for each pass, so afterwards it tells whether Enable was called, by the handler or
  // below.
  m_bEnableChanged = FALSE;
  const BOOL handled = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this);
  // A command nobody handles cannot be chosen.
  if (!handled && bDisableIfNoHndler && !pTarget->HasCommandHandler(m_nID))
    Enable(FALSE);
  return handled;
}
