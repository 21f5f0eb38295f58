/*
 * Scales in 64 bits: 720, 480 and 4:3 give 720 and 540.
 */
#include "SizeFit.h"

FittedSize fitSize(int a, int b, int c, int d) {
  int p, q;
  if (b < a) {
    p = a;
    q = c ? int(int64_t(a) * d / c) : 0;
  } else {
    p = d ? int(int64_t(b) * c / d) : 0;
    q = b;
  }
  return {(p + 15) & ~15, (q + 1) & ~1};
}
