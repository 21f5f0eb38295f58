// Dialogs from templates: creation, the modal loop, the keyboard interface
// and the helpers that reach a dialog's items.
#pragma once

#include "base/wintypes.h"
#include "user/control_messages.h"

// Dialog styles.
#define DS_ABSALIGN 0x0001L
#define DS_SYSMODAL 0x0002L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_LOCALEDIT 0x0020L
#define DS_SETFONT 0x0040L
#define DS_MODALFRAME 0x0080L
#define DS_NOIDLEMSG 0x0100L
#define DS_SETFOREGROUND 0x0200L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CONTROLPARENT 0x00010000L

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
#define DC_HASDEFID 0x534B

// Window data of dialog windows (DLGWINDOWEXTRA bytes of the dialog class).
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC 8
#define DWLP_USER 16
#define DWL_MSGRESULT DWLP_MSGRESULT
#define DWL_USER DWLP_USER
#define DLGWINDOWEXTRA 30

// The class atom of dialogs.
#define WC_DIALOG MAKEINTATOM(0x8002)

#pragma pack(push, 2)
typedef struct {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;
  short x;
  short y;
  short cx;
  short cy;
} DLGTEMPLATE, *LPDLGTEMPLATEW;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEW;

typedef struct {
  DWORD style;
  DWORD dwExtendedStyle;
  short x;
  short y;
  short cx;
  short cy;
  WORD id;
} DLGITEMTEMPLATE, *PDLGITEMTEMPLATEW;
#pragma pack(pop)

extern "C" {
// Modeless dialogs. The template is read within its resource when it comes
// from one (a truncated template fails with ERROR_RESOURCE_DATA_NOT_FOUND).
PELKO_API HWND WINAPI CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                                         LPARAM param);
PELKO_API HWND WINAPI CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                                 DLGPROC proc, LPARAM param);
// Modal dialogs: the owner is disabled while the dialog runs its own loop;
// the answer is EndDialog's result, -1 when the dialog could not be made.
PELKO_API INT_PTR WINAPI DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                                         LPARAM param);
PELKO_API INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                                 DLGPROC proc, LPARAM param);
PELKO_API BOOL WINAPI EndDialog(HWND dialog, INT_PTR result);
PELKO_API LRESULT WINAPI DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

PELKO_API BOOL WINAPI IsDialogMessageW(HWND dialog, LPMSG msg);
PELKO_API HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
PELKO_API HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
PELKO_API BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect);
// Base units of the system font: average character width low, height high.
PELKO_API LONG WINAPI GetDialogBaseUnits(void);

PELKO_API BOOL WINAPI SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
PELKO_API UINT WINAPI GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount);
PELKO_API BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
PELKO_API UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
PELKO_API BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check);
PELKO_API UINT WINAPI IsDlgButtonChecked(HWND dialog, int id);
PELKO_API BOOL WINAPI CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
PELKO_API LRESULT WINAPI SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

// The window a parentless modal dialog of the program is owned by: the most
// recently active visible popup owned by `window`, or `window` itself.
PELKO_API HWND WINAPI GetLastActivePopup(HWND window);
}

#define CreateDialogParam CreateDialogParamW
#define CreateDialogIndirectParam CreateDialogIndirectParamW
#define CreateDialogW(i, t, p, f) CreateDialogParamW(i, t, p, f, 0)
#define CreateDialog CreateDialogW
#define CreateDialogIndirectW(i, t, p, f) CreateDialogIndirectParamW(i, t, p, f, 0)
#define CreateDialogIndirect CreateDialogIndirectW
#define DialogBoxParam DialogBoxParamW
#define DialogBoxIndirectParam DialogBoxIndirectParamW
#define DialogBoxW(i, t, p, f) DialogBoxParamW(i, t, p, f, 0)
#define DialogBox DialogBoxW
#define DialogBoxIndirectW(i, t, p, f) DialogBoxIndirectParamW(i, t, p, f, 0)
#define DialogBoxIndirect DialogBoxIndirectW
#define DefDlgProc DefDlgProcW
#define IsDialogMessage IsDialogMessageW
#define SetDlgItemText SetDlgItemTextW
#define GetDlgItemText GetDlgItemTextW
#define SendDlgItemMessage SendDlgItemMessageW

// Dialogs from a template whose size is known (a resource): a template that
// runs past `size` fails with ERROR_RESOURCE_DATA_NOT_FOUND and nothing is
// read beyond it. The resources area and MFC create their dialogs this way.
PELKO_API HWND PelkoCreateDialogFromTemplate(HINSTANCE instance, const void* dialogTemplate, size_t size, HWND parent,
                                             DLGPROC proc, LPARAM param);
PELKO_API INT_PTR PelkoDialogBoxFromTemplate(HINSTANCE instance, const void* dialogTemplate, size_t size,
                                             HWND parent, DLGPROC proc, LPARAM param);
// The owner a modal dialog or box asked for `requested` takes: the top-level
// window of `requested`, or the modal window in front of it while a modal
// loop of this thread holds it off.
PELKO_API HWND PelkoModalOwner(HWND requested);
// Shows a modal dialog made above with its owner disabled, and the top
// window of the owner's owner chain too, and runs its loop until EndDialog;
// `filter` (may be null) sees each message first and answers true when it
// dealt with it. Destroys the dialog; returns the result.
typedef bool (*PelkoModalFilter)(MSG* msg, void* context);
PELKO_API INT_PTR PelkoRunModalDialog(HWND dialog, HWND owner, PelkoModalFilter filter, void* context);
// Calls `proc` for each modal dialog whose loop runs on this thread, the
// innermost first, until it answers FALSE (boxes, dialogs and sheets all run
// such a loop; a modeless dialog does not).
PELKO_API BOOL PelkoEnumModalDialogs(BOOL(CALLBACK* proc)(HWND, LPARAM), LPARAM param);
