// Message boxes: on the interactive display a dialog of the layer that a
// person answers; headless, a policy answers, so nothing waits for a person.
// Every box is recorded either way.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/wintypes.h"

#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_CANCELTRYCONTINUE 0x00000006L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFMASK 0x00000F00L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDTRYAGAIN 10
#define IDCONTINUE 11

extern "C" {
PELKO_API int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
PELKO_API BOOL WINAPI MessageBeep(UINT type);
}
#define MessageBox MessageBoxW

struct PelkoMessageBoxRecord {
  HWND owner;  // the window the box belongs to (PelkoModalOwner of the one asked for)
  std::u16string text;
  std::u16string caption;
  UINT type;
  int answer;
};

// Chooses the button a message box answers with. The default policy presses
// the box's default button (MB_DEFBUTTONn of its buttons).
typedef std::function<int(const PelkoMessageBoxRecord& box)> PelkoMessageBoxPolicy;
PELKO_API void PelkoSetMessageBoxPolicy(PelkoMessageBoxPolicy policy);
// The default button's answer of a box type.
PELKO_API int PelkoDefaultMessageBoxAnswer(UINT type);
// Every box shown so far in the process, oldest first; and forgetting them.
PELKO_API std::vector<PelkoMessageBoxRecord> PelkoMessageBoxHistory();
PELKO_API void PelkoClearMessageBoxHistory();
