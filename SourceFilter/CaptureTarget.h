// What the capture side of the stream needs from its filter: the files it
// writes and the graph it reports to.
#pragma once

#include <windows.h>

class CaptureFiles;

class CaptureTarget {
 public:
  virtual CaptureFiles& Files() = 0;
  // Hands a graph event to the filter graph (nothing when not in a graph).
  virtual void Notify(long eventCode, LONG_PTR param1, LONG_PTR param2) = 0;

 protected:
  ~CaptureTarget() = default;
};
