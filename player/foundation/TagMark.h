// Tag marks: where in a line's plain text a colour, a font face or a DRCS
// glyph takes effect. Shared by the caption layout, the programme grid and
// the skinned statics.
#pragma once

#include <memory>
#include <vector>

#include "base/wintypes.h"

struct TagRecord {
  enum Kind { kFont = 0, kImage = 1 };

  int kind = kFont;
  COLORREF colour = 0xFFFFFF;
  int size = 15;               // font size; painting does not read it
  WCHAR face[32] = {};         // empty = keep the face
  WCHAR style[260] = {};       // stored only
  int width = 0;               // img width in pixels
  WCHAR src[260] = {};         // img src: the glyph handle of the caption parser
};

// A mark owns its record; a mark without a record stands for "</font>" (and
// precedes every image).
struct TagMark {
  TagMark(int position, std::unique_ptr<TagRecord> record) : position(position), record(std::move(record)) {}
  TagMark(const TagMark& other);
  TagMark& operator=(const TagMark&) = delete;

  int position;                       // index of the character before which the tag takes effect
  std::unique_ptr<TagRecord> record;  // or null
};

// Owned marks in the order of the tags in the text.
using TagMarkList = std::vector<std::unique_ptr<TagMark>>;

// Deletes every mark with its record and empties the list.
void ClearTagMarks(TagMarkList& marks);
// Clears to, then appends a deep copy of every mark of from in order.
void CopyTagMarks(TagMarkList& to, const TagMarkList& from);
