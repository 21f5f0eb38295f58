// What the system says about itself: Windows XP, as the program expects,
// on the processors of this machine.
#pragma once

#include "base/wintypes.h"

// Declares the structures, constants and calls through which a program asks about its system. For
// the version, the caller first puts the structure's size in its first field and then calls
// GetVersionExW, which picks the layout by it. GetSystemInfo needs no such preparation and
// overwrites the whole structure.
#define VER_PLATFORM_WIN32_NT 2
#define VER_NT_WORKSTATION 0x0000001
#define PROCESSOR_ARCHITECTURE_AMD64 9
#define PROCESSOR_AMD_X8664 8664

// Feature numbers for IsProcessorFeaturePresent; those without a case there, such as
// PF_PAE_ENABLED, yield FALSE.
#define PF_FLOATING_POINT_PRECISION_ERRATA 0
#define PF_FLOATING_POINT_EMULATED 1
#define PF_COMPARE_EXCHANGE_DOUBLE 2
#define PF_MMX_INSTRUCTIONS_AVAILABLE 3
#define PF_XMMI_INSTRUCTIONS_AVAILABLE 6
#define PF_3DNOW_INSTRUCTIONS_AVAILABLE 7
#define PF_RDTSC_INSTRUCTION_AVAILABLE 8
#define PF_PAE_ENABLED 9
#define PF_XMMI64_INSTRUCTIONS_AVAILABLE 10
#define PF_NX_ENABLED 12
#define PF_SSE3_INSTRUCTIONS_AVAILABLE 13

typedef struct _OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
} OSVERSIONINFOW, *LPOSVERSIONINFOW, OSVERSIONINFO;

// The fields up to szCSDVersion must match OSVERSIONINFOW in order and type, because GetVersionExW
// fills them through a pointer to the shorter structure.
typedef struct _OSVERSIONINFOEXW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
} OSVERSIONINFOEXW, *LPOSVERSIONINFOEXW, OSVERSIONINFOEX;

typedef struct _SYSTEM_INFO {
  // Both views share the same four bytes, so setting wProcessorArchitecture also changes dwOemId.
  union {
    DWORD dwOemId;
    struct {
      WORD wProcessorArchitecture;
      WORD wReserved;
    };
  };
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  // One bit per processor, the lowest bit for the first.
  DWORD_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
} SYSTEM_INFO, *LPSYSTEM_INFO;

extern "C" {
PELKO_API DWORD WINAPI GetVersion(void);
PELKO_API BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW versionInformation);
PELKO_API void WINAPI GetSystemInfo(LPSYSTEM_INFO systemInfo);
PELKO_API BOOL WINAPI IsProcessorFeaturePresent(DWORD feature);
PELKO_API void WINAPI OutputDebugStringW(LPCWSTR text);
PELKO_API void WINAPI OutputDebugStringA(LPCSTR text);
}

#define GetVersionEx GetVersionExW
#define OutputDebugString OutputDebugStringW
