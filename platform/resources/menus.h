// Menus: loaded from RT_MENU templates or built in code, edited, queried and
// tracked as popups. There is no menu bar; a popup shown on the headless
// display closes with nothing chosen unless a test chose an item beforehand.
#pragma once

#include "base/wintypes.h"
#include "resources/menutemplate.h"

#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_ENABLED 0x00000000L
#define MF_STRING 0x00000000L
#define MF_UNCHECKED 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_USECHECKBITMAPS 0x00000200L
#define MF_HILITE 0x00000080L
#define MF_UNHILITE 0x00000000L
#define MF_DEFAULT 0x00001000L
#define MF_RIGHTJUSTIFY 0x00004000L

#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_MENUBARBREAK MF_MENUBARBREAK
#define MFT_MENUBREAK MF_MENUBREAK
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_RADIOCHECK 0x00000200L
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RIGHTJUSTIFY MF_RIGHTJUSTIFY
#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_UNHILITE MF_UNHILITE
#define MFS_DEFAULT MF_DEFAULT

#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_CHECKMARKS 0x00000008
#define MIIM_TYPE 0x00000010
#define MIIM_DATA 0x00000020
#define MIIM_STRING 0x00000040
#define MIIM_BITMAP 0x00000080
#define MIIM_FTYPE 0x00000100

#define GMDI_USEDISABLED 0x0001L
#define GMDI_GOINTOPOPUPS 0x0002L

#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L

#ifndef WM_INITMENU
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_UNINITMENUPOPUP 0x0125
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#endif

#ifndef ERROR_MENU_ITEM_NOT_FOUND
#define ERROR_MENU_ITEM_NOT_FOUND 1456L
#endif

typedef struct tagMENUITEMINFOW {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPWSTR dwTypeData;
  UINT cch;
  HBITMAP hbmpItem;
} MENUITEMINFOW, *LPMENUITEMINFOW;
typedef const MENUITEMINFOW* LPCMENUITEMINFOW;

extern "C" {
PELKO_API HMENU WINAPI LoadMenuW(HINSTANCE instance, LPCWSTR name);
PELKO_API HMENU WINAPI CreateMenu(void);
PELKO_API HMENU WINAPI CreatePopupMenu(void);
// Destroys the menu and every submenu it holds.
PELKO_API BOOL WINAPI DestroyMenu(HMENU menu);
PELKO_API BOOL WINAPI IsMenu(HMENU menu);

PELKO_API int WINAPI GetMenuItemCount(HMENU menu);
PELKO_API HMENU WINAPI GetSubMenu(HMENU menu, int position);
// The command of the item at a position; -1 for a popup or no such item.
PELKO_API UINT WINAPI GetMenuItemID(HMENU menu, int position);
PELKO_API UINT WINAPI GetMenuState(HMENU menu, UINT item, UINT flags);
PELKO_API int WINAPI GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int bufferMax, UINT flags);
PELKO_API BOOL WINAPI GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info);
PELKO_API BOOL WINAPI SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info);
PELKO_API BOOL WINAPI InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info);

PELKO_API BOOL WINAPI AppendMenuW(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCWSTR text);
PELKO_API BOOL WINAPI InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCWSTR text);
PELKO_API BOOL WINAPI ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCWSTR text);
// DeleteMenu destroys an item's submenu; RemoveMenu leaves it to the caller.
PELKO_API BOOL WINAPI DeleteMenu(HMENU menu, UINT position, UINT flags);
PELKO_API BOOL WINAPI RemoveMenu(HMENU menu, UINT position, UINT flags);
// Both answer the item's previous state, or -1 when there is no such item.
PELKO_API DWORD WINAPI CheckMenuItem(HMENU menu, UINT item, UINT check);
PELKO_API BOOL WINAPI EnableMenuItem(HMENU menu, UINT item, UINT enable);
PELKO_API BOOL WINAPI CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
PELKO_API BOOL WINAPI SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
PELKO_API UINT WINAPI GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags);

// Sends the owner WM_INITMENUPOPUP, then closes with the command chosen with
// PelkoChooseMenuItem, else with nothing: with TPM_RETURNCMD the answer is
// that command or 0; without it the owner gets the command as WM_COMMAND and
// the answer is TRUE.
PELKO_API BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                                     const RECT* rect);
// Ends the menu this thread tracks, without a choice.
PELKO_API BOOL WINAPI EndMenu();
}

// The headless display has no user to pick from a popup: the next popup
// tracked in this process chooses this command (when the popup holds it,
// enabled), as a click on it would.
PELKO_API void PelkoChooseMenuItem(UINT command);

#define LoadMenu LoadMenuW
#define GetMenuString GetMenuStringW
#define GetMenuItemInfo GetMenuItemInfoW
#define SetMenuItemInfo SetMenuItemInfoW
#define InsertMenuItem InsertMenuItemW
#define AppendMenu AppendMenuW
#define InsertMenu InsertMenuW
#define ModifyMenu ModifyMenuW
#define MENUITEMINFO MENUITEMINFOW
#define LPMENUITEMINFO LPMENUITEMINFOW
