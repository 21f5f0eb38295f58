// Container packet headers read at the reader's position: start codes, PES,
// transport, PVA and sync-byte packets, and NAL unit payloads.
#include <cstring>

#include "parse/mpeg_headers.h"
#include "parse/splitter_reader.h"

namespace {
// Ninety ticks are 1 ms or 10000 units, so 90000 ticks give 10000000. Multiplying first keeps the
// fraction, and a 33-bit stamp times 10000 still fits 64 bits.
LONGLONG To100ns(ULONGLONG ticks90kHz) { return LONGLONG(ticks90kHz * 10000 / 90); }
const int kMaxResyncSearch = 65536;
}  // namespace

// Reads on until 00 00 01 and a code byte have passed, leaving the reader behind the code. The
// limit counts all bytes read, the code included, so a limit of 4 accepts a start code at the
// current position and nowhere later.
bool CSplitterHeaderReader::ScanStartCode(BYTE* code, LONGLONG limit) {
  ByteAlign();
  // All ones cannot pass for part of a prefix, so a match needs four bytes really read.
  DWORD window = 0xFFFFFFFF;
  while (limit-- > 0 && GetPos() < GetLength()) {
    window = (window << 8) | DWORD(BitRead(8));
    if ((window & 0xFFFFFF00) == 0x00000100) {
      *code = BYTE(window);
      return true;
    }
  }
  return false;
}

// Expects the reader behind the start code whose last byte is streamId. For an MPEG-2 header,
// length ends up as the payload bytes left; a length of 0 gives no size and is left at 0.
bool CSplitterHeaderReader::ReadPesHeader(PesHeader* h, int streamId) {
  std::memset(h, 0, sizeof(*h));
  if (streamId < 0xBD || streamId >= 0xF0) return false;
  h->length = WORD(BitRead(16));
  // Padding and private stream 2 packets have no further header: their data follows the length at
  // once.
  if (streamId == 0xBE || streamId == 0xBF) return true;
  // Stuffing bytes may precede the header; they are part of the packet, so each comes off the
  // length.
  for (int i = 0; i < 16 && BitRead(8, true) == 0xFF; ++i) {
    BitRead(8);
    if (h->length) --h->length;
  }
  if (BitRead(2, true) == 2) {
    h->type = 2;
    BitRead(2);
    h->scrambling = BYTE(BitRead(2));
    h->priority = BYTE(BitRead(1));
    h->alignment = BYTE(BitRead(1));
    h->copyright = BYTE(BitRead(1));
    h->original = BYTE(BitRead(1));
    h->ptsPresent = BYTE(BitRead(1));
    h->dtsPresent = BYTE(BitRead(1));
    h->escr = BYTE(BitRead(1));
    h->esRate = BYTE(BitRead(1));
    h->dsmTrickMode = BYTE(BitRead(1));
    h->additionalCopyInfo = BYTE(BitRead(1));
    h->crc = BYTE(BitRead(1));
    h->extension = BYTE(BitRead(1));
    h->headerDataLength = BYTE(BitRead(8));
  } else {
    h->type = 1;
    ULONGLONG two = BitRead(2);
    if (two == 1) {
      const int scale = int(BitRead(1));
      const LONGLONG size = LONGLONG(BitRead(13));
      // The buffer size counts units of 128 or 1024 bytes: a size of 46 with the scale bit set
      // means 47104. These two bytes come off the length as well.
      h->stdBufferSize = size * (scale ? 1024 : 128);
      if (h->length) h->length = WORD(h->length - 2);
      two = BitRead(2);
    }
    if (two == 0) {
      h->ptsPresent = BYTE(BitRead(1));
      h->dtsPresent = BYTE(BitRead(1));
    }
  }
  // A stamp is 33 bits split into 3, 15 and 15, each part closed by a marker bit that must be 1.
  // With the four prefix bits it takes 5 bytes; a wrong prefix or marker fails the whole header.
  auto timeStamp = [&](ULONGLONG prefix, LONGLONG* out) {
    if (BitRead(4) != prefix) return false;
    ULONGLONG v = BitRead(3) << 30;
    if (!BitRead(1)) return false;
    v |= BitRead(15) << 15;
    if (!BitRead(1)) return false;
    v |= BitRead(15);
    if (!BitRead(1)) return false;
    *out = To100ns(v);
    return true;
  };
  // Through locals: the packed record's fields are not aligned for a pointer.
  LONGLONG pts = 0, dts = 0;
  if (h->ptsPresent && !timeStamp(h->type == 2 ? (h->dtsPresent ? 3 : 2) : (h->dtsPresent ? 3 : 2), &pts))
    return false;
  h->pts = pts;
  if (h->dtsPresent && !timeStamp(1, &dts)) return false;
  h->dts = dts;
  if (h->type == 2) {
    // The 3 are the two flag bytes and the header length byte: a length of 1000 with 10 bytes of
    // header data leaves 987.
    if (h->length) h->length = WORD(h->length - (h->headerDataLength + 3));
    // The stamps already read are part of the header data; skipping the remainder puts the reader
    // on the payload.
    int rest = h->headerDataLength - (h->ptsPresent ? 5 : 0) - (h->dtsPresent ? 5 : 0);
    if (rest > 0) Skip(rest);
  }
  return true;
}

bool CSplitterHeaderReader::ReadTsHeader(TsHeader* h, bool resync) {
  std::memset(h, 0, sizeof(*h));
  ByteAlign();
  // A transport-stream parser sets the size its input was written with:
  // 192- and 204-byte packets lie that far apart.
  if (m_transportPacketLength == 0) m_transportPacketLength = 188;
  const int spacing = m_transportPacketLength;
  // Looks for the sync byte within one packet spacing. A hit at the current position is accepted
  // at once, but a later one must be confirmed by another sync byte one spacing on, since 0x47
  // also occurs in payload.
  if (resync) {
    const LONGLONG start = GetPos();
    bool found = false;
    for (int i = 0; i < spacing && !found; ++i) {
      Seek(start + i);
      if (BitRead(8, true) != 0x47) continue;
      if (i == 0) {
        found = true;
        break;
      }
      Seek(start + i + spacing);
      if (BitRead(8, true) == 0x47) found = true;
      Seek(start + i);
    }
    if (!found) return false;
  }
  if (BitRead(8, true) != 0x47) return false;
  // Taken before the sync byte is consumed, so it is the absolute start of the following packet.
  h->next = GetPos() + spacing;
  h->sync = BYTE(BitRead(8));
  h->transportError = BYTE(BitRead(1));
  h->payloadUnitStart = BYTE(BitRead(1));
  h->priority = BYTE(BitRead(1));
  h->pid = WORD(BitRead(13));
  h->scrambling = BYTE(BitRead(2));
  h->adaptationFieldPresent = BYTE(BitRead(1));
  h->payloadPresent = BYTE(BitRead(1));
  h->continuityCounter = BYTE(BitRead(4));
  // The 188 bytes less the 4 of the header, whatever the spacing. The count does not depend on
  // payloadPresent, which the caller must look at itself.
  h->bytesLeft = 184;
  if (h->adaptationFieldPresent) {
    h->adaptationFieldLength = BYTE(BitRead(8));
    if (h->adaptationFieldLength == 0 || h->adaptationFieldLength > 183) return false;
    const BYTE flags = BYTE(BitRead(8));
    h->discontinuity = flags >> 7;
    h->randomAccess = (flags >> 6) & 1;
    h->esPriority = (flags >> 5) & 1;
    h->pcr = (flags >> 4) & 1;
    h->opcr = (flags >> 3) & 1;
    h->splicingPoint = (flags >> 2) & 1;
    h->privateData = (flags >> 1) & 1;
    h->extension = flags & 1;
    // The flags byte already read belongs to the field's length. A field of 7 bytes skips 6 more
    // and leaves 176, as the length byte counts too.
    Skip(h->adaptationFieldLength - 1);
    h->bytesLeft = DWORD(183 - h->adaptationFieldLength);
  }
  return true;
}

bool CSplitterHeaderReader::ReadPvaHeader(PvaHeader* h, bool resync) {
  std::memset(h, 0, sizeof(*h));
  ByteAlign();
  // Tests eight bytes and seeks back, so the resync loop can move on one byte at a time and the
  // fields can then be read from the start.
  auto looksLikeHeader = [&]() {
    const LONGLONG at = GetPos();
    BYTE b[8];
    bool ok = ByteRead(b, 8) == S_OK && b[0] == 'A' && b[1] == 'V' && b[2] < 4 && b[4] == 0x55 && !(b[5] & 0xE0);
    Seek(at);
    return ok;
  };
  if (resync) {
    int i = 0;
    while (i < kMaxResyncSearch && !looksLikeHeader() && GetPos() < GetLength()) {
      Skip(1);
      ++i;
    }
  }
  if (!looksLikeHeader()) return false;
  h->sync = WORD(BitRead(16));
  h->streamId = BYTE(BitRead(8));
  h->counter = BYTE(BitRead(8));
  h->reserved = BYTE(BitRead(8));
  h->flags = BYTE(BitRead(8));
  h->length = WORD(BitRead(16));
  if (h->length > 6136) return false;
  const LONGLONG payloadStart = GetPos();
  if (h->streamId == 1 && (h->flags & 0x08)) {
    h->pts = To100ns(BitRead(32));
  } else if (h->streamId == 2 && ((h->flags & 0x08) || (BitRead(24, true) == 1 && (BitRead(32, true) & 0xE0) == 0xC0))) {
    BYTE code = 0;
    // The limit of 4 demands that the audio PES start code open the payload.
    if (!ScanStartCode(&code, 4) || code < 0xC0 || code > 0xDF) return false;
    PesHeader pes;
    if (!ReadPesHeader(&pes, code)) return false;
    if (pes.ptsPresent) {
      // Sets the flag that marks a stamp, so callers find a pts from the PES header in the same
      // way as one from the packet's own header.
      h->flags |= 0x08;
      h->pts = pes.pts;
    }
  }
  Skip((h->flags >> 6) & 3);
  // The length is to count what is left behind the stamp or PES header: 1000 less a 4-byte stamp
  // is 996. A header longer than the packet gives 0 instead of wrapping round.
  const LONGLONG used = GetPos() - payloadStart;
  h->length = WORD(used < h->length ? h->length - used : 0);
  return true;
}

bool CSplitterHeaderReader::ReadSyncPacketHeader(SyncPacketHeader* h, bool resync) {
  std::memset(h, 0, sizeof(*h));
  ByteAlign();
  // The first header met defines the sync byte for the stream; it is peeked at, so the search
  // below still finds it.
  if (m_firstHeader) {
    m_syncByte = BYTE(BitRead(8, true));
    m_firstHeader = 0;
  }
  if (resync) {
    // Only streams with a filled table entry count; without any, there is
    // nothing to find.
    bool anyFilled = false;
    for (const auto& e : m_streamTable) anyFilled |= e.second.filled;
    if (!anyFilled) return false;
    for (int searched = 0;; ++searched) {
      if (searched >= kMaxResyncSearch || GetPos() >= GetLength()) return false;
      if (BitRead(8) != m_syncByte) continue;
      // The byte behind the sync byte holds the stream number in its low seven bits. Peeking
      // leaves it for the field reads below, and a number without a filled entry marks a chance
      // match.
      const int number = int(BitRead(8, true) & 0x7F);
      if (m_streamTable[number].filled) break;
    }
    h->sync = m_syncByte;
  }
  h->timeStampFlag = BYTE(BitRead(1));
  h->streamNumber = BYTE(BitRead(7));
  h->field = WORD(BitRead(16));
  h->timeStamp = LONGLONG(BitRead(32));
  h->second = LONGLONG(BitRead(32));
  h->payloadLength = DWORD(BitRead(32));
  auto it = m_streamTable.find(h->streamNumber);
  if (it != m_streamTable.end() && it->second.filled) {
    // The largest value means that no base is set yet, so a stream's first stamp becomes its zero.
    // With a first stamp of 5000 and a rate factor of 10000, a stamp of 5400 gives 4000000.
    if (it->second.baseTime == 0x7FFFFFFFFFFFFFFFLL) it->second.baseTime = h->timeStamp;
    h->timeStamp = LONGLONG(double(h->timeStamp - it->second.baseTime) * it->second.rateFactor);
  }
  return true;
}

// Copies bytes up to the next start code and returns the payload's length, with the reader then
// behind that code's 01. The code is copied before it is recognised, so limit must leave room for
// it. Without one before the limit or the end of the input the result is 0, although out has been
// written.
int CSplitterHeaderReader::ReadNalPayload(BYTE* out, int limit) {
  ByteAlign();
  int n = 0;
  while (n < limit && GetPos() < GetLength()) {
    out[n++] = BYTE(BitRead(8));
    if (n >= 3 && out[n - 3] == 0 && out[n - 2] == 0 && out[n - 1] == 1) {
      // The payload ends before the next start code; a four-byte code's
      // zero_byte is not part of it.
      int payload = n - 3;
      // For 67 42 00 00 00 01, n is 6 and payload 3; dropping the extra zero leaves 2.
      if (payload > 0 && out[payload - 1] == 0) --payload;
      return payload;
    }
  }
  return 0;
}
