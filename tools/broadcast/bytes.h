// Big-endian byte building for tables, PES headers and caption data groups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace broadcast {

using Bytes = std::vector<uint8_t>;

// Every number goes through u8, which keeps the low 8 bits, so excess high bits are dropped
// silently: u16(0x12345) appends 0x23, 0x45.
class ByteWriter {
 public:
  void u8(unsigned v) { data_.push_back(static_cast<uint8_t>(v)); }
  void u16(unsigned v) { u8(v >> 8); u8(v); }
  void u24(unsigned v) { u8(v >> 16); u16(v); }
  void bytes(const Bytes& b) { data_.insert(data_.end(), b.begin(), b.end()); }

  size_t size() const { return data_.size(); }
  const Bytes& data() const { return data_; }
  // Moves the buffer out, so call it last.
  Bytes take() { return std::move(data_); }

 private:
  Bytes data_;
};

// The caller must guarantee two readable bytes.
inline unsigned ReadU16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

std::string HexString(const Bytes& b);

}  // namespace broadcast
