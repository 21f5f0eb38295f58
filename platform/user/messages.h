// Window messages, the MSG record and the message functions of a thread's queue.
#pragma once

#include "base/wintypes.h"

// One queued message: GetMessageW or PeekMessageW fills it, and the loop passes it to
// TranslateMessage and then DispatchMessageW. A null hwnd marks a message for the thread itself,
// as PostThreadMessageW posts it; DispatchMessageW has no window to give it to, so the loop must
// handle it.
typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *PMSG, *LPMSG;

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
// Ends a message loop: GetMessageW returns 0 on it. PostQuitMessage requests it, and wParam
// carries the exit code.
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_COPYDATA 0x004A
#define WM_NOTIFY 0x004E
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
// TranslateMessage makes this from WM_KEYDOWN, and WM_SYSCHAR from WM_SYSKEYDOWN; a loop that
// skips that call gets no characters.
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
// Equal to WM_MOUSEMOVE: with WM_MOUSELAST it bounds the range to pass as filterMin and filterMax,
// 0x0200 to 0x020E, which takes in the wheel at 0x020A.
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSELAST 0x020E
#define WM_PARENTNOTIFY 0x0210
#define WM_DEVICECHANGE 0x0219
// Power events; the layer itself never sends it. A window denies a suspend
// query by answering BROADCAST_QUERY_DENY.
#define WM_POWERBROADCAST 0x0218
#define BROADCAST_QUERY_DENY 0x424D5144
// Values from here up to 0x7FFF belong to a window class, so their meaning depends on the
// receiver; those from WM_APP to 0xBFFF belong to the program.
#define WM_USER 0x0400
#define WM_APP 0x8000

// Flags of PeekMessage.
#define PM_NOREMOVE 0x0000
// Without this bit the message stays queued, and the next peek finds it again.
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// Flags of SendMessageTimeout.
#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002
#define SMTO_NOTIMEOUTIFNOTHUNG 0x0008

// What MsgWaitForMultipleObjects wakes for.
#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_HOTKEY 0x0080
// The masks build on each other: this is 0x06, QS_INPUT 0x07, QS_ALLEVENTS 0xBF and QS_ALLINPUT
// 0xFF. The last two differ only in QS_SENDMESSAGE.
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY)
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)
#define QS_ALLINPUT (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY | QS_SENDMESSAGE)

// The copy of data WM_COPYDATA hands to the receiver, also across processes.
typedef struct tagCOPYDATASTRUCT {
  ULONG_PTR dwData;
  // Size in bytes, not characters.
  DWORD cbData;
  // Valid for the receiver only while it handles the message; it must copy what it wants to keep.
  PVOID lpData;
} COPYDATASTRUCT, *PCOPYDATASTRUCT;

typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
typedef void(CALLBACK* SENDASYNCPROC)(HWND, UINT, ULONG_PTR, LRESULT);

extern "C" {
PELKO_API BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PELKO_API BOOL WINAPI PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
PELKO_API LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The return value tells whether the call completed; the window's own answer comes through result.
PELKO_API LRESULT WINAPI SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                                             UINT timeout, DWORD_PTR* result);
PELKO_API BOOL WINAPI SendNotifyMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Despite BOOL there are three outcomes: 0 for WM_QUIT, -1 for an error, otherwise a message. A
// loop should therefore test for more than 0.
PELKO_API BOOL WINAPI GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
PELKO_API BOOL WINAPI PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
PELKO_API BOOL WINAPI WaitMessage(void);
PELKO_API BOOL WINAPI TranslateMessage(const MSG* msg);
PELKO_API LRESULT WINAPI DispatchMessageW(const MSG* msg);
PELKO_API void WINAPI PostQuitMessage(int exitCode);
PELKO_API BOOL WINAPI InSendMessage(void);
PELKO_API BOOL WINAPI ReplyMessage(LRESULT result);
PELKO_API DWORD WINAPI GetQueueStatus(UINT flags);
// Waiting messages are reported as WAIT_OBJECT_0 + count, one past the last handle: with two
// handles, WAIT_OBJECT_0 + 2.
PELKO_API DWORD WINAPI MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                                 DWORD wakeMask);
PELKO_API LONG WINAPI GetMessageTime(void);
PELKO_API UINT WINAPI RegisterWindowMessageW(LPCWSTR name);

PELKO_API UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC timerProc);
PELKO_API BOOL WINAPI KillTimer(HWND window, UINT_PTR id);
}

// In milliseconds: 10 ms up to just under 25 days.
#define USER_TIMER_MINIMUM 0x0000000A
#define USER_TIMER_MAXIMUM 0x7FFFFFFF

// Plain macros, so they also rename any class member of the same name in code that includes this
// header.
#define PostMessage PostMessageW
#define PostThreadMessage PostThreadMessageW
#define SendMessage SendMessageW
#define SendMessageTimeout SendMessageTimeoutW
#define SendNotifyMessage SendNotifyMessageW
#define GetMessage GetMessageW
#define PeekMessage PeekMessageW
#define DispatchMessage DispatchMessageW
#define RegisterWindowMessage RegisterWindowMessageW
