// Window classes and windows: creation, destruction, data, hierarchy and state.
// Windows have no pixels here; the update-region flag is where painting hooks in.
#pragma once

#include "base/wintypes.h"
#include "user/messages.h"

typedef struct tagWNDCLASSEXW {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXW, *PWNDCLASSEXW, *LPWNDCLASSEXW;

typedef struct tagWNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
} WNDCLASSW, *PWNDCLASSW, *LPWNDCLASSW;

typedef struct tagCREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTW, *LPCREATESTRUCTW;

#define MAKEINTATOM(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD

#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_APPWINDOW 0x00040000L
#define WS_EX_LAYERED 0x00080000L
#define WS_EX_NOACTIVATE 0x08000000L

#define CW_USEDEFAULT ((int)0x80000000)
#define HWND_MESSAGE ((HWND)(LONG_PTR)-3)
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)(LONG_PTR)-1)
#define HWND_NOTOPMOST ((HWND)(LONG_PTR)-2)
#define HWND_BROADCAST ((HWND)0xffff)

// Window data indexes.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)
#define GWL_WNDPROC GWLP_WNDPROC
#define GWL_ID GWLP_ID
#define GWL_USERDATA GWLP_USERDATA

// Class data indexes.
#define GCLP_MENUNAME (-8)
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_HMODULE (-16)
#define GCL_CBWNDEXTRA (-18)
#define GCL_CBCLSEXTRA (-20)
#define GCLP_WNDPROC (-24)
#define GCL_STYLE (-26)
#define GCW_ATOM (-32)
#define GCLP_HICONSM (-34)

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#define SW_FORCEMINIMIZE 11

// SetWindowPos flags.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOOWNERZORDER 0x0200

// GetWindow relations.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

// GetAncestor relations.
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

// WM_SIZE kinds.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);

extern "C" {
PELKO_API ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* windowClass);
PELKO_API ATOM WINAPI RegisterClassW(const WNDCLASSW* windowClass);
PELKO_API BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE instance);
PELKO_API BOOL WINAPI GetClassInfoExW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSEXW windowClass);
PELKO_API BOOL WINAPI GetClassInfoW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSW windowClass);
PELKO_API int WINAPI GetClassNameW(HWND window, LPWSTR className, int maxCount);
// The class data of a window's class; a change applies to every window of the class.
PELKO_API ULONG_PTR WINAPI GetClassLongPtrW(HWND window, int index);
PELKO_API ULONG_PTR WINAPI SetClassLongPtrW(HWND window, int index, LONG_PTR value);

PELKO_API HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                                      int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                      LPVOID param);
PELKO_API BOOL WINAPI DestroyWindow(HWND window);
PELKO_API BOOL WINAPI IsWindow(HWND window);
PELKO_API LRESULT WINAPI DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PELKO_API LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

PELKO_API LONG_PTR WINAPI GetWindowLongPtrW(HWND window, int index);
PELKO_API LONG_PTR WINAPI SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
PELKO_API LONG WINAPI GetWindowLongW(HWND window, int index);
PELKO_API LONG WINAPI SetWindowLongW(HWND window, int index, LONG value);

PELKO_API HWND WINAPI GetParent(HWND window);
PELKO_API HWND WINAPI SetParent(HWND child, HWND newParent);
PELKO_API HWND WINAPI GetAncestor(HWND window, UINT flags);
PELKO_API HWND WINAPI GetWindow(HWND window, UINT relation);
PELKO_API BOOL WINAPI IsChild(HWND parent, HWND window);
PELKO_API HWND WINAPI GetDlgItem(HWND dialog, int id);
PELKO_API int WINAPI GetDlgCtrlID(HWND window);
PELKO_API HWND WINAPI GetDesktopWindow(void);
PELKO_API BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM lParam);
PELKO_API BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
PELKO_API BOOL WINAPI EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam);
PELKO_API DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD processId);

PELKO_API BOOL WINAPI ShowWindow(HWND window, int command);
PELKO_API BOOL WINAPI IsWindowVisible(HWND window);
PELKO_API BOOL WINAPI EnableWindow(HWND window, BOOL enable);
PELKO_API BOOL WINAPI IsWindowEnabled(HWND window);
PELKO_API BOOL WINAPI IsIconic(HWND window);
PELKO_API BOOL WINAPI IsZoomed(HWND window);

PELKO_API BOOL WINAPI SetWindowTextW(HWND window, LPCWSTR text);
PELKO_API int WINAPI GetWindowTextW(HWND window, LPWSTR text, int maxCount);
PELKO_API int WINAPI GetWindowTextLengthW(HWND window);

PELKO_API BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
PELKO_API BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// In screen coordinates, for child windows too.
PELKO_API BOOL WINAPI GetWindowRect(HWND window, LPRECT rect);
PELKO_API BOOL WINAPI GetClientRect(HWND window, LPRECT rect);
PELKO_API BOOL WINAPI ClientToScreen(HWND window, LPPOINT point);
PELKO_API BOOL WINAPI ScreenToClient(HWND window, LPPOINT point);
// Moves points from one window's client coordinates to another's (NULL: the
// screen). The answer packs the horizontal shift in its low word and the
// vertical one in its high word; 0 with the error set when a window is gone.
PELKO_API int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
// The rectangle as the window keeps it: a child's relative to its parent's
// client area, a top-level window's on the screen.
PELKO_API BOOL WINAPI PelkoGetWindowRectInParent(HWND window, LPRECT rect);
PELKO_API BOOL WINAPI BringWindowToTop(HWND window);
// The desktop's foreground (its keyboard, in front of other programs'
// windows) is taken only by a window activated while handling a message sent
// by a process that allowed it: as the foreground process, it lets another
// take the foreground in its place. Other activations stay among this
// program's windows.
PELKO_API BOOL WINAPI SetForegroundWindow(HWND window);
#define ASFW_ANY ((DWORD)-1)
PELKO_API BOOL WINAPI AllowSetForegroundWindow(DWORD processId);

// The update region: a window marked for painting gets WM_PAINT once its
// thread's queue holds nothing else. The drawing side validates it.
PELKO_API BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase);
PELKO_API BOOL WINAPI ValidateRect(HWND window, const RECT* rect);
PELKO_API BOOL WINAPI UpdateWindow(HWND window);
PELKO_API BOOL WINAPI GetUpdateRect(HWND window, LPRECT rect, BOOL erase);

PELKO_API HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR windowName);
PELKO_API HWND WINAPI FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName);
}

// Called on the creating thread for the next window it creates, before that
// window receives its first message (the MFC layer attaches its CWnd here).
typedef void (*PelkoCreateHook)(HWND window, void* context);
PELKO_API void PelkoSetNextCreateHook(PelkoCreateHook hook, void* context);

#define RegisterClassEx RegisterClassExW
#define RegisterClass RegisterClassW
#define UnregisterClass UnregisterClassW
#define GetClassInfo GetClassInfoW
#define GetClassInfoEx GetClassInfoExW
#define GetClassName GetClassNameW
#define GetClassLongPtr GetClassLongPtrW
#define SetClassLongPtr SetClassLongPtrW
#define CreateWindowEx CreateWindowExW
#define CreateWindowW(c, n, s, x, y, w, h, p, m, i, a) CreateWindowExW(0, c, n, s, x, y, w, h, p, m, i, a)
#define CreateWindow CreateWindowW
#define DefWindowProc DefWindowProcW
#define CallWindowProc CallWindowProcW
#define GetWindowLongPtr GetWindowLongPtrW
#define SetWindowLongPtr SetWindowLongPtrW
#define GetWindowLong GetWindowLongW
#define SetWindowLong SetWindowLongW
#define SetWindowText SetWindowTextW
#define GetWindowText GetWindowTextW
#define GetWindowTextLength GetWindowTextLengthW
#define FindWindow FindWindowW
#define FindWindowEx FindWindowExW
#define WNDCLASSEX WNDCLASSEXW
#define WNDCLASS WNDCLASSW
#define CREATESTRUCT CREATESTRUCTW
#define LPCREATESTRUCT LPCREATESTRUCTW
