// The processor record of the video decoder; only its cache-line size is
// read (the default alignment of plane buffers).
#pragma once

#include <cstdint>

struct CpuCapsRecord {
  int32_t family;
  int32_t stepping;
  int32_t mmx;
  int32_t mmxExtensions;
  int32_t amd3dNow;
  int32_t amd3dNowExtensions;
  int32_t sse;   // always 0: the kernels ask GetCPUCaps
  int32_t sse2;  // always 0
  int32_t x86;
  int32_t cacheLineSize;
  int32_t altivec;
};

void detectCpuCaps(CpuCapsRecord* record);
// The record filled once for the process.
const CpuCapsRecord& processCpuCaps();
