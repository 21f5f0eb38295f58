// Any block is read or refused without reading past its end (the sanitizers
// watch); a template that reads has no more items than its bytes can hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "user/dialog_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly `size` bytes, so that a read past the end is caught.
  std::vector<uint8_t> block(data, data + size);
  pelko::user::DialogTemplate dialog;
  if (pelko::user::ParseDialogTemplate(block.data(), block.size(), dialog)) {
    // Each item takes at least 18 bytes after its alignment.
    if (dialog.items.size() * 18 > size) std::abort();
  }
  std::vector<pelko::user::DialogInitEntry> entries;
  if (pelko::user::ParseDialogInit(block.data(), block.size(), entries)) {
    size_t used = 2;
    for (const auto& entry : entries) used += 8 + entry.text.size();
    if (used > size) std::abort();
  }
  return 0;
}
