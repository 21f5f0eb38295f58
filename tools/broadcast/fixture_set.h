// The standard fixture set: one short stream per fault the splitter's tests need, by name.
#pragma once

#include <string>
#include <vector>

#include "stream_options.h"

namespace broadcast {

struct NamedFixture {
  std::string name;  // file name without extension
  StreamOptions options;
  bool framesIntact = true;  // false where time stamps or packets are damaged on purpose
};

// Each fixture is `base` with one fault (or none, for "plain").
std::vector<NamedFixture> StandardFixtures(const StreamOptions& base);

// Writes NAME.ts and NAME.truth of every standard fixture into `folder`, and "fixtures.txt"
// listing the names, one a line.
void WriteStandardFixtures(const std::string& folder, const StreamOptions& base);

}  // namespace broadcast
