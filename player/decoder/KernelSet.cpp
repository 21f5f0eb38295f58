#include <atomic>

#include "ColorKernels.h"

namespace {

const HotKernels kPortable = {portable::row420ToPacked, portable::rows420ToRgb, portable::copyRow};

// -1: no override.
std::atomic<int> g_forced{-1};

KernelSet probe() {
#if defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("sse2")) return KernelSet::Sse2;
#endif
  return KernelSet::Portable;
}

}  // namespace

const HotKernels& hotKernels(KernelSet set) { return set == KernelSet::Sse2 ? sse2::kKernels : kPortable; }

KernelSet activeKernelSet() {
  static const KernelSet probed = probe();
  const int forced = g_forced.load(std::memory_order_relaxed);
  return forced >= 0 ? KernelSet(forced) : probed;
}

void forceKernelSet(KernelSet set) { g_forced.store(int(set), std::memory_order_relaxed); }
void clearKernelSetOverride() { g_forced.store(-1, std::memory_order_relaxed); }
