/*
 * Cuts the text in one pass; a part begins only at a non-delimiter, so runs of delimiters give no
 * empty parts.
 */
#include "SplitTokens.h"

std::vector<std::u16string> SplitTokens(const WCHAR* text, const WCHAR* delimiters, size_t maxParts,
                                        size_t maxLength) {
  std::vector<std::u16string> parts;
  if (text == nullptr || delimiters == nullptr) return parts;
  const std::u16string_view cuts(delimiters);
  std::u16string part;
  bool inPart = false;
  for (const WCHAR* p = text;; ++p) {
    const bool end = *p == 0;
    if (end || cuts.find(*p) != std::u16string_view::npos) {
      if (inPart) {
        parts.push_back(part);
        if (parts.size() == maxParts) break;
        part.clear();
        inPart = false;
      }
      if (end) break;
      continue;
    }
    inPart = true;
    // Surplus characters are dropped, not carried over: with maxLength 3, "abcdef,g" gives "abc"
    // and "g".
    if (part.size() < maxLength) part.push_back(*p);
  }
  return parts;
}
