// Message maps: CCmdTarget and the tables that route window messages and
// commands to handler members (ON_MESSAGE, ON_COMMAND, ON_WM_*,
// ON_UPDATE_COMMAND_UI), and CCmdUI, through which handlers set a command's state.
#pragma once

#include "mfc/cstring.h"
#include "mfc/object.h"
#include "user/messages.h"
#include "user/window.h"
#include "user/control_messages.h"

#define afx_msg

class CCmdTarget;
class CDC;
class CCmdUI;
class CWnd;
typedef void (CCmdTarget::*AFX_PMSG)(void);

// How a handler is called: its parameters and result.
enum AfxSig : UINT_PTR {
  AfxSig_end = 0,
  AfxSig_lwl,       // LRESULT (WPARAM, LPARAM)
  AfxSig_is,        // int (LPCREATESTRUCT)
  AfxSig_vv,        // void ()
  AfxSig_vtimer,    // void (UINT_PTR)
  AfxSig_vwii,      // void (UINT, int, int)
  AfxSig_vbw,       // void (BOOL, UINT)
  AfxSig_bwl,       // BOOL (UINT, DWORD_PTR)
  AfxSig_bWCDS,     // BOOL (CWnd*, COPYDATASTRUCT*)
  AfxSig_cmd,       // void () for a command
  AfxSig_cmdrange,  // void (UINT) for a range of commands
  AfxSig_cmdui,     // void (CCmdUI*)
  AfxSig_notify,    // void (NMHDR*, LRESULT*)
  AfxSig_ctlcolor,  // HBRUSH (CDC*, CWnd*, UINT)
  AfxSig_ctlcolorreflect,  // HBRUSH (CDC*, UINT)
  AfxSig_drawitem,         // void (int, LPDRAWITEMSTRUCT)
  AfxSig_measureitem,      // void (int, LPMEASUREITEMSTRUCT)
};

// A message a parent hands back to the control that sent it is looked up in
// the control's map under its number plus this.
#define WM_REFLECT_BASE 0xBC00

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;
  UINT nCode;    // control notification or CN_* code
  UINT nID;      // first command id
  UINT nLastID;  // last command id of a range
  UINT_PTR nSig;
  AFX_PMSG pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))

class PELKO_API CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget() = default;
  // Runs the handler of command `nID` (code CN_COMMAND or a control
  // notification), or the update handler when nCode is CN_UPDATE_COMMAND_UI
  // (pCmdUI then describes the command). FALSE when no entry handles it.
  virtual BOOL OnCmdMsg(UINT nID, UINT nCode, CCmdUI* pCmdUI);

  // The first entry of this object's maps (its class's, then its bases')
  // that matches, or null.
  const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const;
  // Whether a command reaches a handler from here (a window also asks
  // where it routes commands on to).
  virtual BOOL HasCommandHandler(UINT nID) const;

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
};

// The state of one command (menu item, button) as its update handler sets
// it. Menus and bars derive from it to show the state.
class PELKO_API CCmdUI {
 public:
  CCmdUI() = default;
  virtual ~CCmdUI() = default;
  virtual void Enable(BOOL bOn = TRUE);
  virtual void SetCheck(int nCheck = 1);
  virtual void SetRadio(BOOL bOn = TRUE) { SetCheck(bOn ? 1 : 0); }
  virtual void SetText(LPCTSTR lpszText);
  // Asks `pTarget` for the state; without a handler the command is disabled
  // when bDisableIfNoHndler is set. TRUE when a handler ran.
  BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

  UINT m_nID = 0;
  UINT m_nIndex = 0;
  BOOL m_bEnabled = TRUE;
  int m_nCheck = 0;
  CString m_strText;
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;
};

#define DECLARE_MESSAGE_MAP()                    \
 protected:                                      \
  static const AFX_MSGMAP* GetThisMessageMap();  \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
    using ThisClass [[maybe_unused]] = theClass;                                    \
    using TheBaseClass = baseClass;                                                 \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                               \
  {0, 0, 0, 0, AfxSig_end, (AFX_PMSG)0}                                                 \
  }                                                                                     \
  ;                                                                                     \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                                   \
  }

#define PELKO_WND_HANDLER(signature, member) \
  reinterpret_cast<AFX_PMSG>(static_cast<signature>(&ThisClass::member))

#define ON_MESSAGE(message, memberFxn) \
  {message, 0, 0, 0, AfxSig_lwl, PELKO_WND_HANDLER(LRESULT (CWnd::*)(WPARAM, LPARAM), memberFxn)},
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
  {0xC000, 0, 0, 0, (UINT_PTR)&nMessageVariable, PELKO_WND_HANDLER(LRESULT (CWnd::*)(WPARAM, LPARAM), memberFxn)},
#define ON_COMMAND(id, memberFxn) \
  {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), AfxSig_cmd, static_cast<AFX_PMSG>(&ThisClass::memberFxn)},
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                  \
  {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(idLast), AfxSig_cmdrange, \
   reinterpret_cast<AFX_PMSG>(static_cast<void (CCmdTarget::*)(UINT)>(&ThisClass::memberFxn))},
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
  {WM_COMMAND, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSig_cmd, static_cast<AFX_PMSG>(&ThisClass::memberFxn)},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                             \
  {WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSig_notify, \
   PELKO_WND_HANDLER(void (CWnd::*)(NMHDR*, LRESULT*), memberFxn)},
// Handlers a control keeps for the notifications it sent its parent.
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn) \
  {WM_COMMAND + WM_REFLECT_BASE, (UINT)(wNotifyCode), 0, 0, AfxSig_cmd, static_cast<AFX_PMSG>(&ThisClass::memberFxn)},
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                          \
  {WM_NOTIFY + WM_REFLECT_BASE, (UINT)(wNotifyCode), 0, 0, AfxSig_notify, \
   PELKO_WND_HANDLER(void (CWnd::*)(NMHDR*, LRESULT*), memberFxn)},
#define ON_WM_CTLCOLOR_REFLECT()                              \
  {WM_CTLCOLOR + WM_REFLECT_BASE, 0, 0, 0, AfxSig_ctlcolorreflect, \
   PELKO_WND_HANDLER(HBRUSH (CWnd::*)(CDC*, UINT), CtlColor)},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                        \
  {WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(idLast), AfxSig_cmdui, \
   reinterpret_cast<AFX_PMSG>(static_cast<void (CCmdTarget::*)(CCmdUI*)>(&ThisClass::memberFxn))},
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                        \
  {WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(id), AfxSig_cmdui, \
   reinterpret_cast<AFX_PMSG>(static_cast<void (CCmdTarget::*)(CCmdUI*)>(&ThisClass::memberFxn))},

#define ON_WM_CREATE() {WM_CREATE, 0, 0, 0, AfxSig_is, PELKO_WND_HANDLER(int (CWnd::*)(LPCREATESTRUCT), OnCreate)},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, AfxSig_vv, PELKO_WND_HANDLER(void (CWnd::*)(), OnDestroy)},
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, 0, AfxSig_vv, PELKO_WND_HANDLER(void (CWnd::*)(), OnClose)},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, AfxSig_vv, PELKO_WND_HANDLER(void (CWnd::*)(), OnPaint)},
#define ON_WM_TIMER() {WM_TIMER, 0, 0, 0, AfxSig_vtimer, PELKO_WND_HANDLER(void (CWnd::*)(UINT_PTR), OnTimer)},
#define ON_WM_SIZE() {WM_SIZE, 0, 0, 0, AfxSig_vwii, PELKO_WND_HANDLER(void (CWnd::*)(UINT, int, int), OnSize)},
#define ON_WM_SHOWWINDOW() \
  {WM_SHOWWINDOW, 0, 0, 0, AfxSig_vbw, PELKO_WND_HANDLER(void (CWnd::*)(BOOL, UINT), OnShowWindow)},
#define ON_WM_DEVICECHANGE() \
  {WM_DEVICECHANGE, 0, 0, 0, AfxSig_bwl, PELKO_WND_HANDLER(BOOL (CWnd::*)(UINT, DWORD_PTR), OnDeviceChange)},
#define ON_WM_CTLCOLOR() \
  {WM_CTLCOLOR, 0, 0, 0, AfxSig_ctlcolor, PELKO_WND_HANDLER(HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), OnCtlColor)},
#define ON_WM_DRAWITEM() \
  {WM_DRAWITEM, 0, 0, 0, AfxSig_drawitem, PELKO_WND_HANDLER(void (CWnd::*)(int, LPDRAWITEMSTRUCT), OnDrawItem)},
#define ON_WM_MEASUREITEM()                          \
  {WM_MEASUREITEM, 0, 0, 0, AfxSig_measureitem, \
   PELKO_WND_HANDLER(void (CWnd::*)(int, LPMEASUREITEMSTRUCT), OnMeasureItem)},
#define ON_WM_COPYDATA() \
  {WM_COPYDATA, 0, 0, 0, AfxSig_bWCDS, PELKO_WND_HANDLER(BOOL (CWnd::*)(CWnd*, COPYDATASTRUCT*), OnCopyData)},
