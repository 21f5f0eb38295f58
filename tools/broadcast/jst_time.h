// Broadcast clock arithmetic: JST wall-clock seconds and their MJD + BCD coding.
#pragma once

#include <cstdint>
#include <string>

#include "bytes.h"

namespace broadcast {

// Seconds of the JST wall clock counted from 1970-01-01 00:00:00 JST.
using JstSeconds = int64_t;

struct CivilTime {
  int year, month, day, hour, minute, second;
};

JstSeconds ToJstSeconds(const CivilTime& t);
CivilTime ToCivil(JstSeconds s);
// Parses "YYYY-MM-DDTHH:MM:SS" (or with a blank for T); throws std::invalid_argument.
JstSeconds ParseJst(const std::string& text);
// "YYYY-MM-DD HH:MM:SS".
std::string FormatJst(JstSeconds s);

// 16-bit modified Julian date and 24-bit BCD hh mm ss: the 5 bytes of a start time or TOT.
Bytes MjdBcd(JstSeconds s);
// 24-bit BCD hh mm ss of a duration.
Bytes BcdDuration(int seconds);

}  // namespace broadcast
