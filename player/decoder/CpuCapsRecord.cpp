/*
 * Fills a processor record from CPUID on x86 and hands out one copy per process. The record is
 * reset first, so whatever the processor does not report keeps its zero or default value.
 */
#include "CpuCapsRecord.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {
constexpr int kDefaultCacheLine = 32;
}

void detectCpuCaps(CpuCapsRecord* r) {
  *r = CpuCapsRecord{};
  r->x86 = 1;
  r->cacheLineSize = kDefaultCacheLine;
#if defined(__i386__) || defined(__x86_64__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return;
  r->family = int32_t((a >> 8) & 15);
  if (r->family == 15) r->family = int32_t(8 + ((a >> 20) & 0xFF));
  r->stepping = int32_t(a & 15);
  r->mmx = (d >> 23) & 1;
  r->mmxExtensions = (d >> 25) & 1;
  // CPUID counts this size in units of 8 bytes: a reported 8 means 64. A zero leaves the default
  // in place.
  const unsigned lineUnits = (b >> 8) & 0xFF;
  if (lineUnits) r->cacheLineSize = int32_t(lineUnits * 8);
  const unsigned maxExtended = __get_cpuid_max(0x80000000, nullptr);
  if (maxExtended >= 0x80000001) {
    __get_cpuid(0x80000001, &a, &b, &c, &d);
    r->mmx |= (d >> 23) & 1;
    r->mmxExtensions |= (d >> 22) & 1;
    r->amd3dNow = (d >> 31) & 1;
    r->amd3dNowExtensions = (d >> 30) & 1;
  }
  if (maxExtended >= 0x80000006) {
    __get_cpuid(0x80000006, &a, &b, &c, &d);
    r->cacheLineSize = int32_t(c & 0xFF);
  }
#endif
}

const CpuCapsRecord& processCpuCaps() {
  // Initialisation of a local static runs once, even when several threads make the first call
  // together.
  static const CpuCapsRecord record = [] {
    CpuCapsRecord r;
    detectCpuCaps(&r);
    return r;
  }();
  return record;
}
