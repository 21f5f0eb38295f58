/*
 * Checks the start of an ADTS frame and extracts its length, writing to the result only when the
 * whole frame is at hand.
 */
#include "AdtsHeader.h"

namespace {

constexpr size_t kFixedHeaderBytes = 7;
constexpr size_t kCrcBytes = 2;

}  // namespace

AdtsHeaderResult ReadAdtsHeader(const uint8_t* bytes, size_t available, AdtsHeader* header) {
  if (available < kFixedHeaderBytes) return AdtsHeaderResult::TooShort;
  const bool sync = bytes[0] == 0xFF && (bytes[1] & 0xF0) == 0xF0;
  const int layer = (bytes[1] >> 1) & 3;
  if (!sync || layer != 0) return AdtsHeaderResult::Invalid;
  const bool protectionAbsent = (bytes[1] & 1) != 0;
  const size_t headerLength = kFixedHeaderBytes + (protectionAbsent ? 0 : kCrcBytes);
  // Thirteen bits spread over three bytes: low bits 1, then 0x02 and 0x60, give 2048 + 16 + 3 =
  // 2067.
  const size_t frameLength = (size_t(bytes[3] & 3) << 11) | (size_t(bytes[4]) << 3) | (bytes[5] >> 5);
  // Tested before the available bytes, so an impossible length is reported as Invalid and not as a
  // shortage.
  if (frameLength < headerLength) return AdtsHeaderResult::Invalid;
  if (frameLength > available) return AdtsHeaderResult::TooShort;
  header->headerLength = headerLength;
  header->frameLength = frameLength;
  return AdtsHeaderResult::Ok;
}
