/*
 * Answers questions about the processor from CPUID registers kept in one cache. GetCPUCaps calls
 * Probe while the cache state is 0, then reads feature bits from the cached words. The vendor is
 * asked of CPUID again at each request, and the processor type joins that vendor with the family
 * and model of the cached signature. On other architectures Probe only marks CPUID as absent,
 * which makes each cap 0.
 */
#include "CpuCaps.h"

#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

CpuFeatureCache g_cpu = {0, 0, 0, 0};

enum Vendor { kVendorOther = 0, kVendorAmd = 1, kVendorIntel = 2, kVendorCyrix = 3, kVendorCentaur = 4 };

#if defined(__i386__) || defined(__x86_64__)
bool HasCpuid() { return __get_cpuid_max(0, nullptr) != 0; }

// A leaf the processor does not offer leaves its cached words at 0, so the features in them read
// as absent.
void Probe() {
  if (!HasCpuid()) {
    g_cpu.state = -1;
    return;
  }
  unsigned a, b, c, d;
  if (__get_cpuid(1, &a, &b, &c, &d)) g_cpu.standardFeatures = d;
  // The extended leaves have a maximum of their own, asked with 0x80000000; 0x80000001 is read
  // only when that maximum reaches it.
  if (__get_cpuid_max(0x80000000, nullptr) >= 0x80000001 && __get_cpuid(0x80000001, &a, &b, &c, &d)) {
    g_cpu.extendedSignature = a;
    g_cpu.extendedFeatures = d;
  }
  g_cpu.state = 1;
}

int ReadVendor() {
  unsigned a, b, c, d;
  if (!__get_cpuid(0, &a, &b, &c, &d)) return kVendorOther;
  char name[13];
  // The twelve letters come in the order EBX, EDX, ECX: "Auth", "enti", "cAMD".
  memcpy(name, &b, 4);
  memcpy(name + 4, &d, 4);
  memcpy(name + 8, &c, 4);
  name[12] = 0;
  if (strcmp(name, "AuthenticAMD") == 0) return kVendorAmd;
  if (strcmp(name, "GenuineIntel") == 0) return kVendorIntel;
  if (strcmp(name, "CyrixInstead") == 0) return kVendorCyrix;
  if (strcmp(name, "CentaurHauls") == 0) return kVendorCentaur;
  return kVendorOther;
}
#else
void Probe() { g_cpu.state = -1; }
int ReadVendor() { return kVendorOther; }
#endif

int AmdType(int family, int model) {
  if (family == 4) return 1;
  if (family == 5) {
    if (model <= 3) return 2;
    if (model <= 7) return 3;
    if (model == 8) return 4;
    if (model == 9) return 5;
    return 0;
  }
  return family == 6 ? 6 : 0;
}

// A family or model without a number of its own gives 0, as family 4 model 6 does.
int IntelType(int family, int model) {
  if (family == 4) {
    switch (model) {
      case 0:
      case 1: return 7;
      case 2: return 8;
      case 3: return 9;
      case 4: return 10;
      case 5: return 11;
      case 7: return 12;
      case 8: return 13;
      default: return 0;
    }
  }
  if (family == 5) {
    if (model >= 1 && model <= 3) return 14;
    return model == 4 ? 15 : 0;
  }
  if (family == 6) {
    switch (model) {
      case 1: return 16;
      case 3:
      case 5: return 17;
      case 6: return 18;
      case 7: return 19;
      default: return 0;
    }
  }
  return 0;
}

int ProcessorType() {
  // Family is bits 8 to 11 and model bits 4 to 7: 0x0580 gives family 5 and model 8, which AmdType
  // turns into 4.
  const int family = (int)((g_cpu.extendedSignature >> 8) & 0xF);
  const int model = (int)((g_cpu.extendedSignature >> 4) & 0xF);
  switch (ReadVendor()) {
    case kVendorAmd: return AmdType(family, model);
    case kVendorIntel: return IntelType(family, model);
    default: return 0;
  }
}

int Bit(unsigned word, int bit) { return (int)((word >> bit) & 1); }

}  // namespace

int GetCPUCaps(int cap) {
  // A second thread probing at the same time writes the same values.
  if (g_cpu.state == 0) Probe();
  if (g_cpu.state == -1) return 0;
  if (cap == 0) return ReadVendor();
  if (cap == 1) return ProcessorType();
  if (cap == 2) return 1;
  if (cap >= 3 && cap <= 10) return Bit(g_cpu.standardFeatures, cap - 3);
  switch (cap) {
    case 11: return Bit(g_cpu.standardFeatures, 23);
    case 12: return Bit(g_cpu.extendedFeatures, 31);
    case 13: return Bit(g_cpu.standardFeatures, 25);
    case 14: return Bit(g_cpu.standardFeatures, 26);
    default: return 0;
  }
}
