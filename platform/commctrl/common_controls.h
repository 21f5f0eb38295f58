// What every common control shares: registering the classes, the WM_NOTIFY
// header and its common codes, custom drawing, and the owner-draw records.
#pragma once

#include "base/wintypes.h"
#include "user/control_messages.h"
#include "user/messages.h"

// The caller fills both fields: dwSize with the size of the structure, dwICC with any combination
// of ICC_ bits.
typedef struct tagINITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;

#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
#define ICC_UPDOWN_CLASS 0x00000010
#define ICC_PROGRESS_CLASS 0x00000020
#define ICC_HOTKEY_CLASS 0x00000040
#define ICC_ANIMATE_CLASS 0x00000080
// The OR of the eight bits above, 0x01 to 0x80.
#define ICC_WIN95_CLASSES 0x000000FF
#define ICC_DATE_CLASSES 0x00000100
#define ICC_USEREX_CLASSES 0x00000200
#define ICC_COOL_CLASSES 0x00000400
#define ICC_STANDARD_CLASSES 0x00004000

// CreateWindow finds a class by this text, so the class must be registered before a control is
// created.
#define WC_LISTVIEWW u"SysListView32"
#define WC_HEADERW u"SysHeader32"
#define TRACKBAR_CLASSW u"msctls_trackbar32"
#define UPDOWN_CLASSW u"msctls_updown32"
#define PROGRESS_CLASSW u"msctls_progress32"
#define TOOLTIPS_CLASSW u"tooltips_class32"
#define WC_TABCONTROLW u"SysTabControl32"
#define TOOLBARCLASSNAMEW u"ToolbarWindow32"
#define WC_LISTVIEW WC_LISTVIEWW
#define WC_HEADER WC_HEADERW
#define TRACKBAR_CLASS TRACKBAR_CLASSW
#define UPDOWN_CLASS UPDOWN_CLASSW
#define PROGRESS_CLASS PROGRESS_CLASSW
#define TOOLTIPS_CLASS TOOLTIPS_CLASSW
#define WC_TABCONTROL WC_TABCONTROLW
#define TOOLBARCLASSNAME TOOLBARCLASSNAMEW

// Styles every bar-like control knows.
#define CCS_TOP 0x00000001L
#define CCS_NOMOVEY 0x00000002L
// Equals CCS_TOP | CCS_NOMOVEY, so a plain AND with it also hits those two; mask with 3 and
// compare.
#define CCS_BOTTOM 0x00000003L
#define CCS_NORESIZE 0x00000004L
#define CCS_NOPARENTALIGN 0x00000008L
#define CCS_ADJUSTABLE 0x00000020L
#define CCS_NODIVIDER 0x00000040L
#define CCS_VERT 0x00000080L

#define CCM_FIRST 0x2000
#define CCM_SETBKCOLOR (CCM_FIRST + 1)

#define WM_NOTIFYFORMAT 0x0055

// Codes count down from an unsigned zero and wrap, so NM_CLICK is 0xFFFFFFFE. They must be
// compared as UINT, the type of the code field in NMHDR.
#define NM_FIRST (0U - 0U)
#define NM_OUTOFMEMORY (NM_FIRST - 1)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)
#define NM_CUSTOMDRAW (NM_FIRST - 12)
#define NM_HOVER (NM_FIRST - 13)

// Custom drawing: the stages a control asks its parent about and the answers.
#define CDDS_PREPAINT 0x00000001
// The low stages are numbers, not bits: CDDS_PREERASE, 3, equals CDDS_PREPAINT | CDDS_POSTPAINT,
// so compare the whole value.
#define CDDS_POSTPAINT 0x00000002
#define CDDS_PREERASE 0x00000003
#define CDDS_POSTERASE 0x00000004
#define CDDS_ITEM 0x00010000
#define CDDS_ITEMPREPAINT (CDDS_ITEM | CDDS_PREPAINT)
#define CDDS_ITEMPOSTPAINT (CDDS_ITEM | CDDS_POSTPAINT)
// Combined with an item stage: CDDS_SUBITEM | CDDS_ITEMPREPAINT is 0x00030001.
#define CDDS_SUBITEM 0x00020000

#define CDRF_DODEFAULT 0x00000000
#define CDRF_NEWFONT 0x00000002
#define CDRF_SKIPDEFAULT 0x00000004
#define CDRF_NOTIFYPOSTPAINT 0x00000010
#define CDRF_NOTIFYITEMDRAW 0x00000020
// Shares its value with CDRF_NOTIFYITEMDRAW; the stage being answered tells them apart, since at
// CDDS_PREPAINT it asks for items and at CDDS_ITEMPREPAINT for subitems.
#define CDRF_NOTIFYSUBITEMDRAW 0x00000020
#define CDRF_NOTIFYPOSTERASE 0x00000040

// State bits that may combine in uItemState, unlike the low draw stages.
#define CDIS_SELECTED 0x0001
#define CDIS_GRAYED 0x0002
#define CDIS_DISABLED 0x0004
#define CDIS_CHECKED 0x0008
#define CDIS_FOCUS 0x0010
#define CDIS_DEFAULT 0x0020
#define CDIS_HOT 0x0040
#define CDIS_MARKED 0x0080
#define CDIS_INDETERMINATE 0x0100

// The hdr member must stay first: WM_NOTIFY passes an NMHDR pointer in lParam, and the receiver
// casts it to this type once the code is NM_CUSTOMDRAW.
typedef struct tagNMCUSTOMDRAWINFO {
  NMHDR hdr;
  DWORD dwDrawStage;
  HDC hdc;
  RECT rc;
  DWORD_PTR dwItemSpec;
  UINT uItemState;
  LPARAM lItemlParam;
} NMCUSTOMDRAW, *LPNMCUSTOMDRAW;

// Owner drawing by the controls here (the rest is in user/control_messages.h).
#define ODT_HEADER 100
#define ODT_TAB 101
#define ODT_LISTVIEW 102

extern "C" {
// Registers the window classes of the common controls (once per process).
PELKO_API void WINAPI InitCommonControls(void);
PELKO_API BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
}
