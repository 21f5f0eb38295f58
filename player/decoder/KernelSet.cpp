/*
 * Chooses the table of conversion kernels to run. An override wins while one is set; otherwise the
 * best set the processor supports is used. activeKernelSet names the set and hotKernels turns that
 * name into its table.
 */
#include <atomic>

#include "ColorKernels.h"

namespace {

const HotKernels kPortable = {portable::row420ToPacked, portable::rows420ToRgb, portable::copyRow};

// -1: no override.
std::atomic<int> g_forced{-1};

KernelSet probe() {
  if (kernelSetSupported(KernelSet::Avx2)) return KernelSet::Avx2;
  if (kernelSetSupported(KernelSet::Sse2)) return KernelSet::Sse2;
  return KernelSet::Portable;
}

}  // namespace

bool kernelSetSupported(KernelSet set) {
  switch (set) {
    case KernelSet::Avx2: return __builtin_cpu_supports("avx2");
    case KernelSet::Sse2: return __builtin_cpu_supports("sse2");
    default: return true;
  }
}

const HotKernels& hotKernels(KernelSet set) {
  switch (set) {
    case KernelSet::Avx2: return avx2::kKernels;
    case KernelSet::Sse2: return sse2::kKernels;
    default: return kPortable;
  }
}

KernelSet activeKernelSet() {
  // C++ runs the probe once, even when several threads make the first call.
  static const KernelSet probed = probe();
  const int forced = g_forced.load(std::memory_order_relaxed);
  return forced >= 0 ? KernelSet(forced) : probed;
}

// Support is not checked here, so callers ask kernelSetSupported first.
void forceKernelSet(KernelSet set) { g_forced.store(int(set), std::memory_order_relaxed); }
void clearKernelSetOverride() { g_forced.store(-1, std::memory_order_relaxed); }
