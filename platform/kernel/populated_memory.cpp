#include "kernel/populated_memory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>
#include <utility>

namespace {

// Below this the heap's own zeroed memory is cheaper than a mapping of its own.
constexpr size_t kSmallestMapping = 64 * 1024;

}  // namespace

PelkoPopulatedMemory::PelkoPopulatedMemory(size_t bytes) : size_(bytes) {
  if (bytes == 0) return;
  if (bytes < kSmallestMapping) {
    bytes_ = static_cast<uint8_t*>(std::calloc(bytes, 1));
  } else {
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    mapped_ = mapped != MAP_FAILED;
    bytes_ = mapped_ ? static_cast<uint8_t*>(mapped) : nullptr;
  }
  if (bytes_ == nullptr) throw std::bad_alloc();
}

PelkoPopulatedMemory::PelkoPopulatedMemory(PelkoPopulatedMemory&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

PelkoPopulatedMemory& PelkoPopulatedMemory::operator=(PelkoPopulatedMemory&& other) noexcept {
  if (this != &other) {
    Release();
    bytes_ = std::exchange(other.bytes_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

PelkoPopulatedMemory::~PelkoPopulatedMemory() { Release(); }

void PelkoPopulatedMemory::Release() {
  if (bytes_ == nullptr) return;
  if (mapped_) munmap(bytes_, size_);
  else std::free(bytes_);
  bytes_ = nullptr;
  size_ = 0;
  mapped_ = false;
}
