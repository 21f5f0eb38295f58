// Instruction-set extensions and the kind of the processor, probed once.
#pragma once

// Caps: 0 vendor (AMD 1, Intel 2, Cyrix 3, Centaur 4), 1 processor type,
// 2 CPUID present, 3..10 standard feature bits 0..7, 11 MMX, 12 3DNow!,
// 13 SSE, 14 SSE2; any other cap is 0, and so is every cap without CPUID.
int GetCPUCaps(int cap);

struct CpuFeatureCache {
  unsigned extendedFeatures;   // EDX of CPUID 0x80000001
  unsigned extendedSignature;  // EAX of CPUID 0x80000001
  unsigned standardFeatures;   // EDX of CPUID 1
  int state;                   // 0 not probed, -1 no CPUID, 1 probed
};
