// PES headers (ISO/IEC 13818-1) and the length of ARIB caption PES data.
#include "parse/splitter_trace.h"
#include "parse/ts_demux.h"

namespace {
const float kPtsScale = 1.0f / 90000.0f;

// Joins the 33-bit stamp from five bytes, leaving out the marker bits between its parts, and
// returns seconds. The bytes 21 00 05 BF 21 give 65536 + 24448 + 16 = 90000, which is 1.0 s.
float ReadPts(const BYTE* p) {
  ULONGLONG v = (ULONGLONG(p[0] & 0x0E) << 29) | (ULONGLONG(p[1]) << 22) | (ULONGLONG(p[2] & 0xFE) << 14) |
                (ULONGLONG(p[3]) << 7) | (ULONGLONG(p[4]) >> 1);
  return float(v) * kPtsScale;
}
}  // namespace

// Returns 1 with start and size set, or 0 when the payload opens no usable PES. The start pointer
// leads into payload itself; nothing is copied.
int TsParsePes(TsStreamType pmtType, BYTE* payload, int length, TsEsStream* out, TsPmt* pmt, int pid,
               TsParser* parser) {
  // Start code, stream id, PES_packet_length, two flag bytes and the header
  // length: nine bytes before any header field is read.
  if (length < 9 || length > 184) return 0;
  if (payload[0] != 0 || payload[1] != 0 || payload[2] != 1) return 0;

  out->payloadSize = WORD((payload[4] << 8) | payload[5]);
  const bool aligned = payload[6] & 0x04;
  const int streamId = payload[3];
  const int headerLength = payload[8];
  if (headerLength + 9 > length) return 0;
  out->pts = 0;
  if ((payload[7] & 0x80) && headerLength >= 5) out->pts = ReadPts(payload + 9);

  BYTE* data = payload + headerLength + 9;
  int dataLength = length - headerLength - 9;
  // PES_packet_length also counts the two flag bytes, the length byte and the header fields; 0
  // leaves the length open. With 1000 and a 5-byte header 992 data bytes remain, and 170 of them
  // in this packet leave 822 to come.
  if (out->payloadSize != 0) out->payloadSize = WORD(out->payloadSize - (headerLength + 3));

  if (streamId == 0xBD) {
    // -1 stands for no data, so no test on the first byte can hold. The order below matters: 0x20
    // also fits the wider DVD range and has to be tried as DVB first.
    const int b0 = dataLength >= 1 ? data[0] : -1;
    if (pmtType == TS_AUDIO_A52 || (dataLength >= 2 && data[0] == 0x0B && data[1] == 0x77)) {
      out->type = TS_AUDIO_A52;
    } else if (pmtType == TS_SUB_DVB || (b0 == 0x20 && aligned)) {
      out->type = TS_SUB_DVB;
    } else if (aligned && b0 >= 0 && (b0 & 0xE0) == 0x20) {
      out->type = TS_SUB_DVD;
      ++data;
      --dataLength;
    } else if (pmtType == TS_SUB_CAPTION || (b0 >= 0 && (b0 & 0xF0) == 0x80)) {
      out->type = TS_SUB_CAPTION;
    } else if (aligned && b0 >= 0 && (b0 & 0xF0) == 0xA0) {
      out->type = TS_AUDIO_LPCM;
      int i = 1;
      while (i + 1 < dataLength && !(data[i] == 0x01 && data[i + 1] == 0x80)) ++i;
      // The data begins behind the pair 01 80; with the pair at offsets 5 and 6, seven bytes are
      // skipped. Without it only the last byte is kept.
      int skip = i + 1 < dataLength ? i + 2 : dataLength - 1;
      data += skip;
      dataLength -= skip;
    } else {
      out->type = TS_PES_PRIVATE1;
    }
    out->payloadSize = WORD(out->payloadSize - dataLength);
  } else if (streamId >= 0xE0 && streamId <= 0xEF) {
    out->type = pmtType != TS_TYPE_NONE ? pmtType : TS_VIDEO_MPEG2;
    if (out->payloadSize != 0) out->payloadSize = WORD(out->payloadSize - dataLength);
  } else if (streamId == 0xFA) {
    if (pmtType == TS_TYPE_NONE) return 0;
    out->type = pmtType;
    if (pmtType == TS_SL_PES && aligned) {
      int header = TsParseSlPacket(parser, pmt, data, dataLength, pid, out);
      if (header < 0) header = 0;
      if (header > dataLength) header = dataLength;
      data += header;
      dataLength -= header;
    }
    if (out->payloadSize != 0) out->payloadSize = WORD(out->payloadSize - dataLength);
  } else if (streamId >= 0xC0 && streamId <= 0xDF) {
    if (aligned && dataLength >= 4) {
      DWORD w = (DWORD(data[0]) << 24) | (DWORD(data[1]) << 16) | (DWORD(data[2]) << 8) | data[3];
      if ((w & 0xFFF00000) == 0xFFF00000) {
        // The two layer bits are 00 in ADTS, which gives 4: FF F1 50 80 is AAC even without a PMT
        // type.
        int layer = 4 - int((w >> 17) & 3);
        if (pmtType == TS_AUDIO_AAC || layer == 4) out->type = TS_AUDIO_AAC;
      }
    }
    out->payloadSize = WORD(out->payloadSize - dataLength);
  } else {
    if (pmtType == TS_TYPE_NONE) return 0;
    out->type = pmtType;
    out->payloadSize = WORD(out->payloadSize - dataLength);
  }
  out->start = data;
  out->size = dataLength;
  return 1;
}

int TsCaptionPesLength(const BYTE* payload, int length) {
  if (length < 3) return 65535;
  if (payload[0] != 0x80) {
    SplitterTrace("error: not caption data\n");
    return 65535;
  }
  if (payload[1] != 0xFF) return 65535;
  const int h = payload[2] & 0x0F;
  // The data group size lies behind the private bytes; a first packet too
  // short to hold it leaves the length open until the next unit start.
  if (8 + h > length) return 65535;
  // Three leading bytes, h private bytes, five of data group header and two of CRC make h + 10
  // around the group's data; h = 0 and a size of 32 give 42.
  return ((payload[6 + h] << 8) | payload[7 + h]) + h + 10;
}
