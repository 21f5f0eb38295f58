/*
 * Classifies colour-space codes, picks a substitute when a format is not accepted, and turns the
 * layout flags of a picture into plain plane pointers and strides. The three normalising functions
 * share one protocol: each acts only when its flag is set, edits the caller's arrays in place and
 * clears the flag, so a repeated call changes nothing. Planes must be derived from the base before
 * they are swapped or flipped, because the derivation starts at the top of plane 0 and overwrites
 * whatever planes 1 and 2 held.
 */
#include "ColorSpace.h"

#include <utility>

int cspBytesPerPixel(uint32_t csp) {
  switch (csp & CSP_MASK) {
    case CSP_YUY2:
    case CSP_UYVY:
    case CSP_YVYU:
    case CSP_RGB16_ALT1:
    case CSP_RGB16_ALT2:
    case CSP_RGB555:
    case CSP_RGB565:
      return 2;
    case CSP_BGR24:
    case CSP_RGB24:
      return 3;
    case CSP_RGB32_ALT1:
    case CSP_RGB32_ALT2:
    case CSP_RGB32_ALT3:
    case CSP_RGB32:
      return 4;
    // Planar codes end here too: their plane 0 holds one luma byte per pixel.
    default:
      return 1;
  }
}

// Planes 1 and 2 get equal shifts in every format, which the functions below rely on. A 320x240
// picture in CSP_410P has 80x60 chroma planes; CSP_444P falls to the default because its chroma is
// full size.
PlaneShift cspPlaneShifts(uint32_t csp, int plane) {
  if (plane == 0) return {0, 0};
  switch (csp & CSP_MASK) {
    case CSP_420P: return {1, 1};
    case CSP_422P: return {1, 0};
    case CSP_411P: return {2, 0};
    case CSP_410P: return {2, 2};
    default: return {0, 0};
  }
}

namespace {

// The order within each tail is the order of preference. A tail may repeat entries of a head,
// which does no harm: it is searched only after the whole head has failed.
constexpr uint32_t kPlanarTail[] = {CSP_420P, CSP_422P, CSP_444P, CSP_411P, CSP_410P};
constexpr uint32_t kYuvTail[] = {CSP_YUY2, CSP_UYVY, CSP_YVYU};
constexpr uint32_t kRgbTail[] = {CSP_RGB32_ALT1, CSP_RGB32_ALT2, CSP_RGB32_ALT3, CSP_RGB32, CSP_BGR24,
                                 CSP_RGB24,      CSP_RGB16_ALT2, CSP_RGB565,     CSP_RGB16_ALT1, CSP_RGB555};

struct Preference {
  uint32_t csp;
  // The longest heads fill all nine entries and have no terminating 0; there the array bound ends
  // the search.
  uint32_t head[9];  // 0 ends the head
  enum Tails { PlanarRgbTails, PlanarYuvRgbTails, PlanarYuvTails } tails;
};

// Every format bit named in the enum has one row here. A new format needs its own row, or
// cspBestMatch returns 0 for it unless the format itself is wanted.
constexpr Preference kPreferences[] = {
    {CSP_420P, {CSP_422P, CSP_444P, CSP_411P, CSP_410P}, Preference::PlanarYuvRgbTails},
    {CSP_422P, {CSP_420P, CSP_444P, CSP_411P, CSP_410P}, Preference::PlanarYuvRgbTails},
    {CSP_444P, {CSP_420P, CSP_422P, CSP_411P, CSP_410P}, Preference::PlanarYuvRgbTails},
    {CSP_411P, {CSP_420P, CSP_422P, CSP_444P, CSP_410P}, Preference::PlanarYuvRgbTails},
    {CSP_410P, {CSP_420P, CSP_422P, CSP_444P, CSP_411P}, Preference::PlanarYuvRgbTails},
    {CSP_YUY2, {CSP_UYVY, CSP_YVYU}, Preference::PlanarRgbTails},
    {CSP_UYVY, {CSP_YUY2, CSP_YVYU}, Preference::PlanarRgbTails},
    {CSP_YVYU, {CSP_YUY2, CSP_UYVY}, Preference::PlanarRgbTails},
    {CSP_RGB32_ALT1,
     {CSP_RGB32_ALT2, CSP_RGB32_ALT3, CSP_RGB32, CSP_BGR24, CSP_RGB24, CSP_RGB16_ALT2, CSP_RGB565, CSP_RGB16_ALT1,
      CSP_RGB555},
     Preference::PlanarYuvTails},
    {CSP_RGB32_ALT2,
     {CSP_RGB32_ALT1, CSP_RGB32_ALT3, CSP_RGB32, CSP_BGR24, CSP_RGB24, CSP_RGB16_ALT2, CSP_RGB565, CSP_RGB16_ALT1,
      CSP_RGB555},
     Preference::PlanarYuvTails},
    {CSP_RGB32_ALT3,
     {CSP_RGB32_ALT1, CSP_RGB32_ALT2, CSP_RGB32, CSP_BGR24, CSP_RGB24, CSP_RGB16_ALT2, CSP_RGB565, CSP_RGB16_ALT1,
      CSP_RGB555},
     Preference::PlanarYuvTails},
    {CSP_BGR24,
     {CSP_RGB24, CSP_RGB32_ALT3, CSP_RGB32_ALT1, CSP_RGB32_ALT2, CSP_RGB32, CSP_RGB16_ALT2, CSP_RGB565, CSP_RGB16_ALT1,
      CSP_RGB555},
     Preference::PlanarYuvTails},
    {CSP_RGB16_ALT1,
     {CSP_RGB32_ALT3, CSP_RGB32_ALT1, CSP_RGB32_ALT2, CSP_BGR24, CSP_RGB16_ALT2, CSP_RGB32, CSP_RGB24, CSP_RGB555,
      CSP_RGB565},
     Preference::PlanarYuvTails},
    {CSP_RGB16_ALT2,
     {CSP_RGB32_ALT3, CSP_BGR24, CSP_RGB16_ALT1, CSP_RGB32_ALT1, CSP_RGB32_ALT2, CSP_RGB32, CSP_RGB24, CSP_RGB555,
      CSP_RGB565},
     Preference::PlanarYuvTails},
    {CSP_RGB32,
     {CSP_RGB32_ALT1, CSP_RGB32_ALT2, CSP_RGB32_ALT3, CSP_BGR24, CSP_RGB24, CSP_RGB16_ALT1, CSP_RGB16_ALT2, CSP_RGB555,
      CSP_RGB565},
     Preference::PlanarYuvTails},
    {CSP_RGB24,
     {CSP_BGR24, CSP_RGB32_ALT1, CSP_RGB32_ALT2, CSP_RGB32_ALT3, CSP_RGB32, CSP_RGB16_ALT1, CSP_RGB16_ALT2, CSP_RGB555,
      CSP_RGB565},
     Preference::PlanarYuvTails},
    {CSP_RGB555,
     {CSP_RGB16_ALT1, CSP_RGB32, CSP_RGB24, CSP_RGB565, CSP_RGB32_ALT1, CSP_RGB32_ALT2, CSP_RGB32_ALT3, CSP_BGR24,
      CSP_RGB16_ALT2},
     Preference::PlanarYuvTails},
    {CSP_RGB565,
     {CSP_RGB555, CSP_RGB32, CSP_RGB24, CSP_RGB32_ALT1, CSP_RGB32_ALT2, CSP_RGB32_ALT3, CSP_BGR24, CSP_RGB16_ALT1,
      CSP_RGB16_ALT2},
     Preference::PlanarYuvTails},
};

template <size_t N>
uint32_t firstWanted(const uint32_t (&list)[N], uint32_t wanted) {
  for (uint32_t c : list)
    if (c & wanted) return c;
  return 0;
}

}  // namespace

// For CSP_YUY2 with CSP_FLAG_VFLIP and wanted = CSP_422P | CSP_RGB32, neither head entry matches,
// the planar tail passes over CSP_420P and stops at CSP_422P, and the result is CSP_422P with
// CSP_FLAG_VFLIP.
uint32_t cspBestMatch(uint32_t csp, uint32_t wanted) {
  const uint32_t format = csp & CSP_MASK;
  const uint32_t flags = csp & ~CSP_MASK;
  if (format & wanted) return csp;
  for (const Preference& p : kPreferences) {
    if (p.csp != format) continue;
    uint32_t found = 0;
    for (uint32_t c : p.head) {
      if (c == 0) break;
      if (c & wanted) {
        found = c;
        break;
      }
    }
    if (!found) {
      switch (p.tails) {
        case Preference::PlanarYuvRgbTails:
          found = firstWanted(kPlanarTail, wanted);
          if (!found) found = firstWanted(kYuvTail, wanted);
          if (!found) found = firstWanted(kRgbTail, wanted);
          break;
        case Preference::PlanarRgbTails:
          found = firstWanted(kPlanarTail, wanted);
          if (!found) found = firstWanted(kRgbTail, wanted);
          break;
        case Preference::PlanarYuvTails:
          found = firstWanted(kPlanarTail, wanted);
          if (!found) found = firstWanted(kYuvTail, wanted);
          break;
      }
    }
    return found ? (found | flags) : 0;
  }
  return 0;
}

void cspPlanesFromBase(uint32_t& csp, int height, uint8_t* planes[3], ptrdiff_t strides[3]) {
  if (!cspIsPlanar(csp) || !(csp & CSP_FLAG_PLANES_FROM_BASE)) return;
  csp &= ~uint32_t(CSP_FLAG_PLANES_FROM_BASE);
  const PlaneShift s1 = cspPlaneShifts(csp, 1), s2 = cspPlaneShifts(csp, 2);
  // Plane 2 lies directly behind plane 0, and plane 1 behind plane 2. For CSP_420P at stride 320
  // and height 240, plane 2 starts at byte 76800 and plane 1 at 76800 + 160 * 120 = 96000.
  planes[2] = planes[0] + strides[0] * height;
  strides[1] = strides[0] >> s1.x;
  planes[1] = planes[2] + strides[1] * (height >> s1.y);
  strides[2] = strides[0] >> s2.x;
}

void cspSwapUV(uint32_t& csp, uint8_t* planes[3], ptrdiff_t strides[3]) {
  if (!cspIsPlanar(csp) || !(csp & CSP_FLAG_SWAP_UV)) return;
  csp &= ~uint32_t(CSP_FLAG_SWAP_UV);
  std::swap(planes[1], planes[2]);
  std::swap(strides[1], strides[2]);
}

void cspVerticalFlip(uint32_t& csp, uint8_t* planes[3], ptrdiff_t strides[3], int height) {
  if (!(csp & CSP_FLAG_VFLIP)) return;
  csp &= ~uint32_t(CSP_FLAG_VFLIP);
  for (int i = 0; i < cspPlaneCount(csp); ++i) {
    // Each plane moves by its own row count: with 240 luma rows, a 4:2:0 chroma plane advances 119
    // strides, not 239.
    const int rows = height >> cspPlaneShifts(csp, i).y;
    planes[i] += strides[i] * (rows - 1);
    strides[i] = -strides[i];
  }
}
