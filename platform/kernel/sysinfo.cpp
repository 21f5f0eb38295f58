/*
 * Answers system queries with a fixed Windows XP identity and the real processor count and page
 * size. The version calls share the constants below, so GetVersion and GetVersionExW agree.
 * Processor features are partly fixed answers and partly read from the CPU.
 */
#include "kernel/sysinfo.h"

#include <unistd.h>

#include <algorithm>
#include <iterator>

#include "base/errors.h"

namespace {

// Windows XP Service Pack 3.
constexpr DWORD kMajor = 5;
constexpr DWORD kMinor = 1;
constexpr DWORD kBuild = 2600;
constexpr char16_t kServicePack[] = u"Service Pack 3";

}  // namespace

// Packs the build into the high word, the minor version into the second byte and the major into
// the lowest: 2600, 1 and 5 give 0x0A280105.
extern "C" DWORD WINAPI GetVersion(void) { return kBuild << 16 | kMinor << 8 | kMajor; }

extern "C" BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW info) {
  // The size set by the caller tells which structure it passed; the longer one's extra fields are
  // written for that size alone, since they lie past the end of the shorter one.
  if (info == nullptr || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW) &&
                          info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  info->dwMajorVersion = kMajor;
  info->dwMinorVersion = kMinor;
  info->dwBuildNumber = kBuild;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::fill(std::begin(info->szCSDVersion), std::end(info->szCSDVersion), u'\0');
  // The range includes the terminating null.
  std::copy(std::begin(kServicePack), std::end(kServicePack), info->szCSDVersion);
  if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXW)) {
    auto* ex = reinterpret_cast<LPOSVERSIONINFOEXW>(info);
    ex->wServicePackMajor = 3;
    ex->wServicePackMinor = 0;
    ex->wSuiteMask = 0;
    ex->wProductType = VER_NT_WORKSTATION;
    ex->wReserved = 0;
  }
  return TRUE;
}

extern "C" void WINAPI GetSystemInfo(LPSYSTEM_INFO info) {
  if (info == nullptr) return;
  *info = SYSTEM_INFO{};
  // sysconf returns -1 on failure, which becomes one processor.
  const long processors = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
  info->dwPageSize = static_cast<DWORD>(sysconf(_SC_PAGESIZE));
  info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
  info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(0x7FFFFFFEFFFFull);
  info->dwNumberOfProcessors = static_cast<DWORD>(processors);
  // Four processors give 0xF. From 64 up the mask is all ones, because shifting a 64-bit value by
  // 64 is undefined.
  info->dwActiveProcessorMask = processors >= 64 ? ~DWORD_PTR{0} : (DWORD_PTR{1} << processors) - 1;
  info->dwProcessorType = PROCESSOR_AMD_X8664;
  info->dwAllocationGranularity = 65536;
  info->wProcessorLevel = 6;
}

extern "C" BOOL WINAPI IsProcessorFeaturePresent(DWORD feature) {
  // Fills the data that __builtin_cpu_supports reads, needed if this is called before constructors
  // have run.
  __builtin_cpu_init();
  switch (feature) {
    case PF_COMPARE_EXCHANGE_DOUBLE:
    case PF_RDTSC_INSTRUCTION_AVAILABLE:
    case PF_NX_ENABLED: return TRUE;
    case PF_MMX_INSTRUCTIONS_AVAILABLE: return __builtin_cpu_supports("mmx") ? TRUE : FALSE;
    case PF_XMMI_INSTRUCTIONS_AVAILABLE: return __builtin_cpu_supports("sse") ? TRUE : FALSE;
    case PF_XMMI64_INSTRUCTIONS_AVAILABLE: return __builtin_cpu_supports("sse2") ? TRUE : FALSE;
    case PF_SSE3_INSTRUCTIONS_AVAILABLE: return __builtin_cpu_supports("sse3") ? TRUE : FALSE;
    default: return FALSE;
  }
}

// Debug output goes nowhere, as with no debugger attached.
extern "C" void WINAPI OutputDebugStringW(LPCWSTR) {}
extern "C" void WINAPI OutputDebugStringA(LPCSTR) {}
