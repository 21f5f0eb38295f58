// The mixer's size-fitting rule: the larger of two sizes kept, the other
// from the ratio c:d, then rounded up to a multiple of 16 and an even number.
#pragma once

#include <cstdint>

struct FittedSize {
  int p;
  int q;
};

FittedSize fitSize(int a, int b, int c, int d);
