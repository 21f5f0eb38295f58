/*
 * Collects the bytes of dynamic label data groups from successive audio frames and turns them into
 * text. Feed finds the label bytes in the X-PAD and passes them to Append, which closes a group
 * once the length in its header is reached. TakeSegment then checks the CRC and files the segment
 * by number, and LabelText joins the segments after the last one. The open group and the
 * unfinished label live across calls, so a decoder needs the frames of one stream in order.
 */
#include "DynamicLabel.h"

namespace {

// X-PAD application types of dynamic labels.
constexpr int kLabelStart = 2;
constexpr int kLabelContinuation = 3;
constexpr int kExtendedApplication = 31;
constexpr int kShortXpad = 1;
constexpr int kVariableXpad = 2;
constexpr int kShortXpadBytes = 4;
constexpr int kMaxContentsBytes = 4;
constexpr size_t kSubfieldLengths[8] = {4, 6, 8, 12, 16, 24, 32, 48};
constexpr int kUcs2Charset = 4;

// CRC-16 of the CCITT polynomial x^16 + x^12 + x^5 + 1, starting at 0xFFFF.
WORD Crc16(const BYTE* data, size_t length) {
  WORD crc = 0xFFFF;
  for (size_t i = 0; i < length; ++i) {
    // Each byte enters at the top of the register, so its bits are taken most significant first.
    crc ^= WORD(data[i] << 8);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? WORD((crc << 1) ^ 0x1021) : WORD(crc << 1);
  }
  return crc;
}

}  // namespace

bool CDynamicLabelDecoder::Feed(const BYTE* frame, size_t length, std::string& label) {
  if (frame == nullptr || length < 2) return false;
  const BYTE byteL1 = frame[length - 2];
  const BYTE byteL = frame[length - 1];
  if (byteL1 == 0 && byteL == 0) return false;
  if ((byteL1 >> 6) != 0) return false;  // F-PAD type 0 only carries X-PAD
  const bool contents = (byteL & 0x02) != 0;
  const int kind = (byteL1 >> 4) & 3;
  // X-PAD bytes run backwards from the F-PAD.
  const size_t room = length - 2;
  // Index 0 is the byte just before the F-PAD. The index must stay below room, which the code
  // checks before each use.
  auto xpad = [&](size_t i) { return frame[length - 3 - i]; };

  if (kind == kShortXpad) {
    if (room < kShortXpadBytes) return false;
    BYTE bytes[kShortXpadBytes];
    for (int i = 0; i < kShortXpadBytes; ++i) bytes[i] = xpad(size_t(i));
    // Without a contents indicator all four bytes continue the open group; with one, the first
    // byte is the indicator and three are left for data.
    if (!contents) return groupOpen_ && Append(bytes, kShortXpadBytes, label);
    const int application = bytes[0] & 0x1F;
    if (!groupOpen_ && application == kLabelStart) StartGroup();
    if (groupOpen_ && (application == kLabelStart || application == kLabelContinuation))
      return Append(bytes + 1, kShortXpadBytes - 1, label);
    return false;
  }
  if (kind != kVariableXpad || !contents) return false;

  struct Subfield {
    int application;
    size_t length;
  };
  std::vector<Subfield> subfields;
  size_t at = 0;
  for (int i = 0; i < kMaxContentsBytes && at < room; ++i) {
    // The low five bits are the application type and the top three index the length table: 0x42
    // means type 2 with 8 bytes.
    const BYTE indicator = xpad(at++);
    const int application = indicator & 0x1F;
    // Type 0 ends the list early, but its byte is already consumed, so the data starts right after
    // it.
    if (application == 0) break;
    if (application == kExtendedApplication) ++at;
    subfields.push_back({application, kSubfieldLengths[indicator >> 5]});
  }
  bool completed = false;
  for (size_t index = 0; index < subfields.size(); ++index) {
    const Subfield& field = subfields[index];
    // Subfields lie in the order of their indicators. One that would run past the X-PAD ends the
    // scan; label bytes appended before it are kept.
    if (at + field.length > room) break;
    std::vector<BYTE> bytes(field.length);
    for (size_t i = 0; i < field.length; ++i) bytes[i] = xpad(at + i);
    at += field.length;
    if (field.application == kLabelStart) {
      StartGroup();
      startSubfield_ = int(index);
      completed = Append(bytes.data(), bytes.size(), label) || completed;
    } else if (field.application == kLabelContinuation && groupOpen_ && startSubfield_ == int(index)) {
      completed = Append(bytes.data(), bytes.size(), label) || completed;
    }
  }
  return completed;
}

void CDynamicLabelDecoder::StartGroup() {
  group_.clear();
  groupOpen_ = true;
}

bool CDynamicLabelDecoder::Append(const BYTE* bytes, size_t count, std::string& label) {
  group_.insert(group_.end(), bytes, bytes + count);
  if (group_.size() < 2) return false;
  // A command segment is its header and CRC; a text segment adds length + 1 characters.
  const size_t expected = (group_[0] & 0x10) ? 4 : size_t(group_[0] & 0x0F) + 5;
  // With a first byte of 0x65 the low nibble is 5: 2 header bytes, 6 characters and 2 CRC bytes,
  // so the group waits for 10.
  if (group_.size() < expected) return false;
  // Subfield sizes are fixed, so filler may follow the group. It is cut off because TakeSegment
  // looks for the CRC in the last two bytes.
  group_.resize(expected);
  groupOpen_ = false;
  return TakeSegment(label);
}

bool CDynamicLabelDecoder::TakeSegment(std::string& label) {
  const size_t size = group_.size();
  const WORD sent = WORD((group_[size - 2] << 8) | group_[size - 1]);
  // The CRC is sent inverted, hence the complement.
  if (Crc16(group_.data(), size - 2) != WORD(~sent)) return false;
  if (group_[0] & 0x10) return false;  // commands (such as clearing the display) carry no text
  const bool first = (group_[0] & 0x40) != 0;
  const bool last = (group_[0] & 0x20) != 0;
  const int number = first ? 0 : (group_[1] >> 4) & 7;
  if (first) {
    for (auto& segment : segments_) segment.clear();
    charset_ = group_[1] >> 4;
    nextSegment_ = 0;
  }
  // A segment out of turn leaves the state alone: while 2 is awaited, a repeated 1 is dropped and
  // 2 still fits.
  if (nextSegment_ < 0 || number != nextSegment_) return false;
  segments_[number].assign(group_.begin() + 2, group_.end() - 2);
  nextSegment_ = number + 1;
  if (!last) {
    // Segment numbers have three bits, so none can follow 7; the label is given up until a new
    // first segment comes.
    if (nextSegment_ >= kMaxSegments) nextSegment_ = -1;
    return false;
  }
  nextSegment_ = -1;
  label = LabelText();
  return true;
}

std::string CDynamicLabelDecoder::LabelText() const {
  std::vector<BYTE> bytes;
  // Entries past the last segment are empty, because the first segment cleared them all.
  for (const auto& segment : segments_) bytes.insert(bytes.end(), segment.begin(), segment.end());
  if (charset_ != kUcs2Charset) return std::string(bytes.begin(), bytes.end());
  std::u16string wide;
  // The pairs are big-endian: 0x30 0x42 becomes U+3042. An odd last byte is dropped.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) wide.push_back(char16_t((bytes[i] << 8) | bytes[i + 1]));
  // This call only measures. The length is passed explicitly, so no terminator is counted or
  // written.
  const int needed = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(size_t(needed > 0 ? needed : 0), '\0');
  if (needed > 0)
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), int(wide.size()), text.data(), needed, nullptr, nullptr);
  return text;
}
