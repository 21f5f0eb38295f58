// Generic-text names: TCHAR is WCHAR, so each _tcs*/_t* name is the wide function.
#pragma once

#include "base/wprintf.h"
#include "base/wscanf.h"
#include "base/wstring.h"

// These are plain name substitutions, so a name used without parentheses, for example as a
// function pointer, is replaced too.
#define _tcslen wcslen
#define _tcsnlen wcsnlen
#define _tcscpy wcscpy
#define _tcsncpy wcsncpy
#define _tcscat wcscat
#define _tcsncat wcsncat
#define _tcscmp wcscmp
#define _tcsncmp wcsncmp
#define _tcsicmp _wcsicmp
#define _tcsnicmp _wcsnicmp
// The collating names share their functions with _tcscmp and _tcsicmp, so both pairs give the same
// order.
#define _tcscoll wcscmp
#define _tcsicoll _wcsicmp
#define _tcschr wcschr
#define _tcsrchr wcsrchr
#define _tcsstr wcsstr
#define _tcspbrk wcspbrk
#define _tcsspn wcsspn
#define _tcscspn wcscspn
#define _tcstok_s wcstok_s
#define _tcsdup _wcsdup
#define _tcslwr _wcslwr
#define _tcsupr _wcsupr
#define _tcscpy_s wcscpy_s
#define _tcsncpy_s wcsncpy_s
#define _tcscat_s wcscat_s
#define _totupper towupper
#define _totlower towlower

#define _tcstol wcstol
#define _tcstoul wcstoul
#define _tcstoi64 _wcstoi64
#define _tcstod wcstod
#define _ttoi _wtoi
#define _ttol _wtol
#define _ttoi64 _wtoi64
#define _ttof _wtof
#define _tstoi _wtoi
#define _tstol _wtol
#define _tstoi64 _wtoi64
#define _tstof _wtof
#define _itot _itow
#define _ltot _ltow
#define _ultot _ultow
#define _i64tot _i64tow
#define _ui64tot _ui64tow

// The bounded form writes no terminator when the text fills the buffer: 8 characters into a count
// of 8 return 8.
#define _sntprintf _snwprintf
#define _vsntprintf _vsnwprintf
// The counting forms leave out the terminator, so a buffer needs one unit more.
#define _sctprintf _scwprintf
#define _vsctprintf _vscwprintf
#define _stscanf swscanf

#define _istdigit iswdigit
#define _istxdigit iswxdigit
#define _istspace iswspace
#define _istalpha iswalpha
#define _istalnum iswalnum
#define _istupper iswupper
#define _istlower iswlower
#define _istprint iswprint
