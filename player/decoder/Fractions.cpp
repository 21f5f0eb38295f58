#include "Fractions.h"

#include <algorithm>
#include <cstdlib>

int64_t greatestCommonDivisor(int64_t a, int64_t b) {
  a = std::llabs(a), b = std::llabs(b);
  while (b) {
    const int64_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

bool reduceFraction(int64_t* num, int64_t* den, int64_t maximum) {
  const bool negative = (*num < 0) != (*den < 0);
  int64_t n = std::llabs(*num), d = std::llabs(*den);
  bool exact = true;
  int64_t g = greatestCommonDivisor(n, d);
  if (g > 1) n /= g, d /= g;
  // A maximum of 0 or less would never be reached.
  while (maximum > 0 && (n > maximum || d > maximum)) {
    const int64_t larger = n > d ? n : d;
    const int64_t t = (larger + maximum - 1) / maximum;
    // A term never rounds down to zero: a zero denominator would follow.
    n = n ? std::max<int64_t>((n + t / 2) / t, 1) : 0;
    d = std::max<int64_t>((d + t / 2) / t, 1);
    exact = false;
    g = greatestCommonDivisor(n, d);
    if (g > 1) n /= g, d /= g;
  }
  *num = negative ? -n : n;
  *den = d;
  return exact;
}
