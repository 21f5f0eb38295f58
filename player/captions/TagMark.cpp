/*
 * Manages lists that own their marks: clearing deletes them, and copying gives each new mark its
 * own record.
 */
#include "TagMark.h"

TagMark::TagMark(const TagMark& other)
    : position(other.position), record(other.record ? new TagRecord(*other.record) : nullptr) {}

void ClearTagMarks(TagMarkList& marks) {
  for (TagMark* mark : marks) delete mark;
  marks.clear();
}

void CopyTagMarks(TagMarkList& to, const TagMarkList& from) {
  // Clearing would otherwise destroy the source.
  if (&to == &from) return;
  ClearTagMarks(to);
  to.reserve(from.size());
  for (const TagMark* mark : from) to.push_back(new TagMark(*mark));
}
