// Processes: the command line, the environment, starting programs (never
// through a shell), ShellExecute, and process handles.
#pragma once

#include "base/wintypes.h"

#define PROCESS_TERMINATE 0x0001
#define PROCESS_QUERY_INFORMATION 0x0400
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000
#define PROCESS_SET_INFORMATION 0x0200
// Holds every right above and SYNCHRONIZE as well, so such a handle can be waited on and
// terminated.
#define PROCESS_ALL_ACCESS 0x1FFFFF

// SetPriorityClass takes exactly one of these: two joined, such as 0x20 | 0x80, match no case and
// fail with ERROR_INVALID_PARAMETER.
#define NORMAL_PRIORITY_CLASS 0x00000020
#define IDLE_PRIORITY_CLASS 0x00000040
#define HIGH_PRIORITY_CLASS 0x00000080
#define REALTIME_PRIORITY_CLASS 0x00000100
#define BELOW_NORMAL_PRIORITY_CLASS 0x00004000
#define ABOVE_NORMAL_PRIORITY_CLASS 0x00008000
// CreateProcessW accepts this flag and the next without acting on them. A non-null environment is
// refused even with CREATE_UNICODE_ENVIRONMENT.
#define CREATE_NO_WINDOW 0x08000000
#define CREATE_UNICODE_ENVIRONMENT 0x00000400

// The SW_* show commands come with the window functions (user area).

// ShellExecute results at or below 32 are errors.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31
// A last error, unlike the SE_ERR_* results: for a refused verb ShellExecuteW returns 31 and
// leaves 1155 in GetLastError.
#define ERROR_NO_ASSOCIATION 1155L

#define SEE_MASK_DEFAULT 0x00000000
// The one mask bit ShellExecuteExW looks at: with it, hProcess receives a handle the caller must
// close.
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_FLAG_NO_UI 0x00000400
#define SEE_MASK_NOASYNC 0x00000100

// Not read by CreateProcessW: the window settings and standard handles given here do not reach the
// child.
typedef struct _STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute, dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput, hStdOutput, hStdError;
} STARTUPINFOW, *LPSTARTUPINFOW;

// hThread is a second handle to the process: another process's threads are
// out of reach, and callers only close it or wait on it.
typedef struct _PROCESS_INFORMATION {
  // Both handles are the caller's to close, each on its own.
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  // The same number as dwProcessId: on Linux a process's first thread has the process's id.
  DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

// cbSize must equal the structure's size or the call fails. lpVerb, lpFile, lpParameters,
// lpDirectory and fMask are read; hInstApp and hProcess are written, and the other fields are
// ignored.
typedef struct _SHELLEXECUTEINFOW {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCWSTR lpVerb;
  LPCWSTR lpFile;
  LPCWSTR lpParameters;
  LPCWSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  void* lpIDList;
  LPCWSTR lpClass;
  HKEY hkeyClass;
  DWORD dwHotKey;
  HANDLE hIcon;
  HANDLE hProcess;
} SHELLEXECUTEINFOW, *LPSHELLEXECUTEINFOW;

extern "C" {
PELKO_API LPWSTR WINAPI GetCommandLineW(void);
PELKO_API DWORD WINAPI GetCurrentProcessId(void);
[[noreturn]] PELKO_API void WINAPI ExitProcess(UINT exitCode);
PELKO_API DWORD WINAPI GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
PELKO_API BOOL WINAPI SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
PELKO_API DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size);

PELKO_API BOOL WINAPI CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine,
                                     LPSECURITY_ATTRIBUTES processAttributes, LPSECURITY_ATTRIBUTES threadAttributes,
                                     BOOL inheritHandles, DWORD creationFlags, LPVOID environment,
                                     LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                                     LPPROCESS_INFORMATION processInformation);
PELKO_API HANDLE WINAPI OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId);
PELKO_API BOOL WINAPI TerminateProcess(HANDLE process, UINT exitCode);
PELKO_API BOOL WINAPI GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
PELKO_API DWORD WINAPI GetProcessId(HANDLE process);
PELKO_API BOOL WINAPI SetPriorityClass(HANDLE process, DWORD priorityClass);
PELKO_API DWORD WINAPI GetPriorityClass(HANDLE process);

PELKO_API HINSTANCE WINAPI ShellExecuteW(HWND hwnd, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters,
                                         LPCWSTR directory, INT showCommand);
PELKO_API BOOL WINAPI ShellExecuteExW(SHELLEXECUTEINFOW* info);
}

// Plain text replacement: after this header a member named ShellExecute, in whatever class,
// becomes ShellExecuteW too.
#define GetCommandLine GetCommandLineW
#define GetEnvironmentVariable GetEnvironmentVariableW
#define SetEnvironmentVariable SetEnvironmentVariableW
#define ExpandEnvironmentStrings ExpandEnvironmentStringsW
#define CreateProcess CreateProcessW
#define ShellExecute ShellExecuteW
#define ShellExecuteEx ShellExecuteExW
#define SHELLEXECUTEINFO SHELLEXECUTEINFOW
#define STARTUPINFO STARTUPINFOW
