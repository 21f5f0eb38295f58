// Decoder of DAB dynamic labels (ETSI EN 300 401): the text segments carried
// in the X-PAD of audio frames, assembled into whole labels.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <windows.h>

class CDynamicLabelDecoder {
 public:
  static constexpr int kMaxSegments = 8;
  static constexpr size_t kMaxSegmentChars = 16;

  // Takes the programme-associated data at the end of one audio frame of
  // `length` bytes (X-PAD, then the two F-PAD bytes). True when it completed
  // a label, which goes to `label` in the system code page.
  bool Feed(const BYTE* frame, size_t length, std::string& label);

 private:
  void StartGroup();
  // Adds data-group bytes; true when they completed a label.
  bool Append(const BYTE* bytes, size_t count, std::string& label);
  // Takes a complete data group as a label segment; true when it completed a label.
  bool TakeSegment(std::string& label);
  std::string LabelText() const;

  std::vector<BYTE> group_;
  bool groupOpen_ = false;
  int startSubfield_ = -1;  // position of the variable X-PAD subfield that opened the group
  std::vector<BYTE> segments_[kMaxSegments];
  int nextSegment_ = -1;  // -1: no label under construction
  int charset_ = 0;
};
