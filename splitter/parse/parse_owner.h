// What the parsing code asks of the filter that owns it: the narrow face of
// the splitter filter seen from the stream reader and the table parsers.
#pragma once

#include "base/wintypes.h"

class ISplitterParseOwner {
 public:
  // Moves the output pin bound to track fromTrack over to track toTrack.
  // True when a pin was moved.
  virtual bool RemapOutputPin(DWORD fromTrack, DWORD toTrack) = 0;
  // Raises a graph event; the receiver owns what the parameters point to.
  virtual HRESULT NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2) = 0;
  // The filter is stopping: readers report the end of input at once.
  virtual bool IsStopping() = 0;
  // The start of the segment being played (stream time); caption packets
  // earlier than it are dropped.
  virtual REFERENCE_TIME SeekStart() = 0;

 protected:
  ~ISplitterParseOwner() = default;
};
