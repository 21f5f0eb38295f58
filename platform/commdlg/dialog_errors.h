// CommDlgExtendedError: why the calling thread's last common dialog failed.
#pragma once

#include "base/wintypes.h"

#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_GENERALCODES 0x0000
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define CDERR_NOTEMPLATE 0x0003
#define CDERR_NOHINSTANCE 0x0004
#define CDERR_LOADSTRFAILURE 0x0005
#define CDERR_FINDRESFAILURE 0x0006
#define CDERR_LOADRESFAILURE 0x0007
#define CDERR_LOCKRESFAILURE 0x0008
#define CDERR_MEMALLOCFAILURE 0x0009
#define CDERR_MEMLOCKFAILURE 0x000A
#define CDERR_NOHOOK 0x000B
#define FNERR_FILENAMECODES 0x3000
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003
#define CCERR_CHOOSECOLORCODES 0x5000

extern "C" {
// 0 after a success or a Cancel.
PELKO_API DWORD WINAPI CommDlgExtendedError(void);
}

namespace pelko::commdlg {
// ChooseColorW calls this before each return, with 0 for success and for Cancel alike. A caller
// therefore tells those two apart by the BOOL result, and a code from an earlier call on the same
// thread does not linger.
void SetLastDialogError(DWORD error);
}
