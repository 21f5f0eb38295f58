// Big-endian byte building for tables, PES headers and caption data groups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace broadcast {

using Bytes = std::vector<uint8_t>;

class ByteWriter {
 public:
  void u8(unsigned v) { data_.push_back(static_cast<uint8_t>(v)); }
  void u16(unsigned v) { u8(v >> 8); u8(v); }
  void u24(unsigned v) { u8(v >> 16); u16(v); }
  void u32(uint32_t v) { u16(v >> 16); u16(v); }
  void bytes(const Bytes& b) { data_.insert(data_.end(), b.begin(), b.end()); }
  void bytes(const uint8_t* p, size_t n) { data_.insert(data_.end(), p, p + n); }

  // Reserves a big-endian field of `width` bytes to be filled in later.
  size_t placeholder(int width) {
    size_t at = data_.size();
    data_.insert(data_.end(), width, 0);
    return at;
  }
  // Writes `value` into the low `bits` of a reserved field, keeping its other bits.
  void patch(size_t at, int width, unsigned value, unsigned keepMask = 0) {
    for (int i = width - 1; i >= 0; --i) {
      uint8_t keep = static_cast<uint8_t>(keepMask & 0xFF);
      data_[at + i] = static_cast<uint8_t>((data_[at + i] & keep) | (value & 0xFF & ~keep));
      value >>= 8;
      keepMask >>= 8;
    }
  }
  size_t size() const { return data_.size(); }
  const Bytes& data() const { return data_; }
  Bytes take() { return std::move(data_); }

 private:
  Bytes data_;
};

inline unsigned ReadU16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

std::string HexString(const Bytes& b);

}  // namespace broadcast
