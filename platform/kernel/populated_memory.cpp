#include "kernel/populated_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <utility>

namespace {

// Below this a block is too small for its faults to matter.
constexpr size_t kSmallestPopulated = 64 * 1024;

// Puts in the pages of the block that are not in yet; those the heap hands
// out again are, and cost only the walk over them. A kernel without the
// call leaves them to fault one by one.
void Populate(uint8_t* bytes, size_t size) {
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(bytes) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(bytes) + size) & ~(page - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

}  // namespace

PelkoPopulatedMemory::PelkoPopulatedMemory(size_t bytes) : size_(bytes) {
  if (bytes == 0) return;
  // The heap's zeroed memory: fresh pages come zero from the kernel, and a
  // block given back and taken again (a painting's canvas) is not mapped anew.
  bytes_ = static_cast<uint8_t*>(std::calloc(bytes, 1));
  if (bytes_ == nullptr) throw std::bad_alloc();
  if (bytes >= kSmallestPopulated) Populate(bytes_, bytes);
}

PelkoPopulatedMemory::PelkoPopulatedMemory(PelkoPopulatedMemory&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)), size_(std::exchange(other.size_, 0)) {}

PelkoPopulatedMemory& PelkoPopulatedMemory::operator=(PelkoPopulatedMemory&& other) noexcept {
  if (this != &other) {
    std::free(bytes_);
    bytes_ = std::exchange(other.bytes_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

PelkoPopulatedMemory::~PelkoPopulatedMemory() { std::free(bytes_); }
