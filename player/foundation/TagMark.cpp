/*
 * Empties or deep-copies mark lists, so that each list owns its own records.
 */
#include "TagMark.h"

TagMark::TagMark(const TagMark& other)
    : position(other.position), record(other.record ? std::make_unique<TagRecord>(*other.record) : nullptr) {}

void ClearTagMarks(TagMarkList& marks) { marks.clear(); }

void CopyTagMarks(TagMarkList& to, const TagMarkList& from) {
  // Clearing to would otherwise empty from as well.
  if (&to == &from) return;
  ClearTagMarks(to);
  to.reserve(from.size());
  for (const auto& mark : from) to.push_back(std::make_unique<TagMark>(*mark));
}
