// Greatest common divisor and the reduction of fractions to small terms.
#pragma once

#include <cstdint>

int64_t greatestCommonDivisor(int64_t a, int64_t b);
// Reduces num/den; while a term exceeds `maximum` both are scaled down with
// rounding and reduced again. True when the result equals the input value.
bool reduceFraction(int64_t* num, int64_t* den, int64_t maximum);
