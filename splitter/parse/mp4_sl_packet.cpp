// The SL packet header at the start of an SL-packetised PES (ISO/IEC 14496-1).
#include "parse/buffer_bits.h"
#include "parse/ts_demux.h"

namespace {
// Fields of any width, read in pieces of at most 8 bits.
ULONGLONG ReadField(const BYTE* bytes, unsigned length, unsigned* pos, int bits) {
  // A 12-bit field is read as 8 bits and then 4. A width of zero gives 0 and leaves the position
  // alone.
  ULONGLONG v = 0;
  while (bits > 0) {
    const int piece = bits > 8 ? 8 : bits;
    v = (v << piece) | GetBufferBits(bytes, length, *pos, piece);
    *pos += unsigned(piece);
    bits -= piece;
  }
  return v;
}
}  // namespace

// Returns the header size in whole bytes, -1 when the packet has no usable payload or description,
// and 0 when the input is missing. Field widths come from the stream's SL configuration, so its
// descriptors must have been parsed before.
int TsParseSlPacket(TsParser*, TsPmt* pmt, const BYTE* bytes, int length, int pid, TsEsStream* out) {
  out->synced = 0;
  if (!pmt || !bytes || length <= 0) return 0;
  int esId = -1;
  for (const TsPmtStream& s : pmt->streams)
    if (s.pid == pid) esId = s.mp4EsId;
  if (esId < 0) return -1;
  const Mp4EsDescriptor* desc = nullptr;
  for (const Mp4EsDescriptor& d : pmt->mp4Descriptors)
    if (d.esId == esId) desc = &d;
  if (!desc) return -1;
  out->subtype = desc->decoder.objectType;
  const Mp4SlConfig& sl = desc->decoder.sl;
  const unsigned len = unsigned(length);
  const unsigned totalBits = len * 8;
  unsigned pos = 0;
  auto bits = [&](int n) { return ReadField(bytes, len, &pos, n); };

  // Without a start flag, a packet starts an access unit exactly when the previous one ended one.
  // That state is carried in out between calls, so the same out must be passed for a stream.
  BYTE start = sl.useAccessUnitStart ? BYTE(bits(1)) : out->lastAccessUnitEnd;
  BYTE end = sl.useAccessUnitEnd ? BYTE(bits(1)) : 0;
  // With neither flag configured, each packet counts as one complete access unit.
  if (!sl.useAccessUnitStart && !sl.useAccessUnitEnd) start = end = 1;
  out->accessUnitStart = start;
  out->accessUnitEnd = end;
  out->lastAccessUnitEnd = end;
  // Each flag bit exists only if the configuration allows it, and the short-circuit keeps the
  // reader from consuming a bit that is not there. The clock value itself comes later and is
  // skipped.
  const bool ocrFlag = sl.ocrLength > 0 && bits(1);
  const bool idle = sl.useIdle && bits(1);
  const bool padding = sl.usePadding && bits(1);
  const int paddingBits = padding ? int(bits(3)) : 0;
  // An idle packet, or padding with a count of zero, carries no payload at all.
  if (idle || (padding && paddingBits == 0)) {
    out->payloadSize = 0;
    return -1;
  }
  pos += sl.packetSequenceNumberLength;
  if (sl.degradationPriorityLength > 0 && bits(1)) pos += sl.degradationPriorityLength;
  if (ocrFlag) pos += sl.ocrLength;
  if (pos >= totalBits) return -1;

  ULONGLONG accessUnitLength = 0;
  // The fields in this block are present only in the packet that starts an access unit.
  if (start) {
    if (sl.useRandomAccessPoint) pos += 1;
    out->synced = 1;
    pos += sl.accessUnitSequenceNumberLength;
    bool dtsFlag = false, ctsFlag = false;
    if (sl.useTimeStamps) {
      dtsFlag = bits(1);
      ctsFlag = bits(1);
    }
    const bool rateFlag = sl.instantBitRateLength > 0 && bits(1);
    if (dtsFlag) pos += sl.timeStampLength;
    if (ctsFlag) {
      ULONGLONG cts = bits(sl.timeStampLength);
      // Ticks become seconds: 180000 at a resolution of 90000 gives 2.0.
      if (sl.timeStampResolution > 0) out->pts = float(double(cts) / sl.timeStampResolution);
    }
    accessUnitLength = bits(sl.accessUnitLengthLength);
    if (rateFlag) pos += sl.instantBitRateLength;
    if (pos > totalBits || totalBits - pos < 8) return -1;
  }
  // The payload starts on the next byte boundary, so 35 header bits take 5 bytes.
  const int header = int((pos + 7) / 8);
  // The unit length can only shorten the payload, never extend it.
  if (accessUnitLength != 0 && accessUnitLength < out->payloadSize) out->payloadSize = WORD(accessUnitLength);
  return header;
}
