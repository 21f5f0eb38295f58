// Zeroed memory whose pages are put in when it is taken. Fresh memory
// touched a page at a time faults once per 4 KB; on a virtual machine that
// costs some twenty times as much as putting the pages in with one call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/wintypes.h"

class PELKO_API PelkoPopulatedMemory {
 public:
  PelkoPopulatedMemory() = default;
  // Zeroed bytes; throws std::bad_alloc when there is no memory.
  explicit PelkoPopulatedMemory(size_t bytes);
  PelkoPopulatedMemory(PelkoPopulatedMemory&& other) noexcept;
  PelkoPopulatedMemory& operator=(PelkoPopulatedMemory&& other) noexcept;
  PelkoPopulatedMemory(const PelkoPopulatedMemory&) = delete;
  PelkoPopulatedMemory& operator=(const PelkoPopulatedMemory&) = delete;
  ~PelkoPopulatedMemory();

  uint8_t* data() const { return bytes_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  uint8_t* bytes_ = nullptr;
  size_t size_ = 0;
};
