// CRefTime: a REFERENCE_TIME (100 ns units) with arithmetic and conversions.
#pragma once

#include "base/wintypes.h"

// Units in a second. The cast makes products such as 300 * UNITS 64-bit.
#define UNITS ((REFERENCE_TIME)10000000)
#define MILLISECONDS ((REFERENCE_TIME)10000)
#define MAX_TIME ((REFERENCE_TIME)0x7FFFFFFFFFFFFFFFLL)

class CRefTime {
 public:
  REFERENCE_TIME m_time = 0;

  CRefTime() = default;
  // The argument's type picks the scale: a LONG 5 is milliseconds and stores 50,000, while a
  // REFERENCE_TIME 5 is stored as 5.
  CRefTime(LONG msecs) : m_time(static_cast<REFERENCE_TIME>(msecs) * MILLISECONDS) {}
  CRefTime(REFERENCE_TIME time) : m_time(time) {}
  operator REFERENCE_TIME() const { return m_time; }
  CRefTime& operator=(const REFERENCE_TIME& time) {
    m_time = time;
    return *this;
  }
  CRefTime& operator+=(const CRefTime& other) {
    m_time += other.m_time;
    return *this;
  }
  CRefTime& operator-=(const CRefTime& other) {
    m_time -= other.m_time;
    return *this;
  }
  // Division cuts towards zero: 19,999 units give 1.
  LONG Millisecs() const { return static_cast<LONG>(m_time / MILLISECONDS); }
  REFERENCE_TIME GetUnits() const { return m_time; }
};
