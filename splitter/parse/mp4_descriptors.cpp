// MPEG-4 systems descriptors carried in a PMT's IOD (ISO/IEC 14496-1):
// object, ES, decoder configuration, decoder-specific and SL descriptors.
#include <cstdio>
#include <cstring>

#include "parse/ts_demux.h"

namespace {

// Turns an MPEG-4 object type into the demuxer's own type. For visual (4) and audio (5) streams
// the result stream type is set even when the object type is unknown, so a caller has to test the
// returned value too.
TsStreamType ObjectTypeOf(int value, int streamType, int* resultStreamType) {
  *resultStreamType = TS_TYPE_NONE;
  if (streamType == 0x01) {
    if (value == 0x01 || value == 0x02) {
      *resultStreamType = TS_MP4_OD;
      return TS_MP4_OD;
    }
    return TS_TYPE_NONE;
  }
  if (streamType == 0x04) {
    *resultStreamType = 4;
    if (value == 0x20) return TS_VIDEO_MPEG4;
    if (value == 0x21) return TS_VIDEO_AVC;
    if (value >= 0x60 && value <= 0x65) return TS_VIDEO_MPEG2;
    return TS_TYPE_NONE;
  }
  if (streamType == 0x05) {
    *resultStreamType = 5;
    if (value == 0x40) return TS_AUDIO_AAC;
    if ((value >= 0x66 && value <= 0x69) || value == 0x6B) return TS_AUDIO_MPA;
    return TS_TYPE_NONE;
  }
  return TS_TYPE_NONE;
}

// Bytes past the end count as zero, so a cut-off body is never read beyond its length. Four bytes
// are the limit of what the result can hold: 00 00 03 E8 gives 1000.
ULONG BigEndian(const BYTE* body, int length, int at, int bytes) {
  ULONG v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | (at + i < length ? body[at + i] : 0);
  return v;
}

}  // namespace

WORD Mp4ReadDescriptorLength(const BYTE* bytes, int available, int* used) {
  // A length takes at most four bytes of seven bits each, and a set top bit means another byte
  // follows. 0x81 0x02 gives 1 × 128 + 2 = 130 with two bytes used.
  int n = available < 4 ? available : 4;
  // With nothing left, the one byte reported as used pushes the caller's position past the end.
  // Its check then compares 0 with -1 and stops the walk.
  if (n <= 0) {
    *used = 1;
    return 0;
  }
  int value = 0, i = 0;
  while (i < n) {
    const BYTE b = bytes[i++];
    value = (value << 7) | (b & 0x7F);
    if (!(b & 0x80)) break;
  }
  *used = i;
  return WORD(value);
}

// Handlers for container descriptors call back into this function with their inner bytes, so
// nesting is handled by recursion. The context is the ES descriptor being filled; tags 4 to 6
// describe such a stream and are ignored without one. The result is length even when the walk
// stops early.
int Mp4ParseDescriptors(TsParser* parser, TsPmt* pmt, const BYTE* bytes, int length, Mp4EsDescriptor* context) {
  int pos = 0;
  while (pos < length) {
    const int tag = bytes[pos++];
    int used = 0;
    const int len = Mp4ReadDescriptorLength(bytes + pos, length - pos, &used);
    pos += used;
    // A descriptor that claims more bytes than remain ends the walk; what was parsed before it
    // stays in effect.
    if (len > length - pos) break;
    const BYTE* body = bytes + pos;
    switch (tag) {
      case 1: Mp4ParseObjectDescriptor(parser, pmt, body, len, context); break;
      case 2: Mp4ParseInitialObjectDescriptor(parser, pmt, body, len, context); break;
      case 3: Mp4ParseEsDescriptor(parser, pmt, body, len); break;
      case 4:
        if (context) Mp4ParseDecoderConfig(parser, pmt, body, len, context);
        break;
      case 5:
        if (context) Mp4ParseDecoderSpecificInfo(parser, pmt, body, len, &context->decoder);
        break;
      case 6:
        if (context) Mp4ParseSlConfig(body, len, context);
        break;
      default: break;
    }
    // The step uses the declared length, not what the handler consumed, so an unknown or half-read
    // descriptor cannot shift the ones after it.
    pos += len;
  }
  return length;
}

void Mp4ParseObjectDescriptor(TsParser* parser, TsPmt* pmt, const BYTE* body, int length, Mp4EsDescriptor* context) {
  // Two bytes hold the id and flags. Flag 0x20 means a URL stands in place of nested descriptors,
  // so there is nothing to walk.
  if (length < 3 || (body[1] & 0x20)) return;
  Mp4ParseDescriptors(parser, pmt, body + 2, length - 2, context);
}

void Mp4ParseInitialObjectDescriptor(TsParser* parser, TsPmt* pmt, const BYTE* body, int length,
                                     Mp4EsDescriptor* context) {
  // Here five profile and level bytes follow the id and flags, so nested descriptors begin at byte
  // 7.
  if (length < 8 || (body[1] & 0x20)) return;
  Mp4ParseDescriptors(parser, pmt, body + 7, length - 7, context);
}

int Mp4ParseEsDescriptor(TsParser* parser, TsPmt* pmt, const BYTE* body, int length) {
  if (length < 3) return length;
  Mp4EsDescriptor es;
  std::memset(&es, 0, sizeof(es));
  // The id must be set before the nested descriptors are parsed, because Mp4ParseDecoderConfig
  // matches PMT streams against it.
  es.esId = WORD((body[0] << 8) | body[1]);
  const int flags = body[2];
  int pos = 3;
  // Each flag announces an optional field to step over: two bytes, a URL with its own length byte,
  // and two more bytes. Flags 0xA0 put the nested descriptors at 3 + 2 + 2 = 7. A position past
  // the end simply skips the nested parse.
  if (flags & 0x80) pos += 2;
  if ((flags & 0x40) && pos < length) pos += 1 + body[pos];
  if (flags & 0x20) pos += 2;
  if (pos < length) Mp4ParseDescriptors(parser, pmt, body + pos, length - pos, &es);
  // Without a decoder configuration that gave both types, the descriptor is dropped and the PMT
  // list stays as it was.
  if (es.decoder.objectType == TS_TYPE_NONE || es.decoder.streamType == TS_TYPE_NONE) return length;
  // A repeated ES id replaces its entry in place, so parsing the same table again does not make
  // the list grow.
  for (Mp4EsDescriptor& d : pmt->mp4Descriptors) {
    if (d.esId == es.esId) {
      d = es;
      return length;
    }
  }
  pmt->mp4Descriptors.push_back(es);
  return length;
}

void Mp4ParseDecoderConfig(TsParser* parser, TsPmt* pmt, const BYTE* body, int length, Mp4EsDescriptor* es) {
  if (length < 2) return;
  int streamType = TS_TYPE_NONE;
  // The stream type is the upper six bits of the second byte: 0x15 gives 5, audio.
  es->decoder.objectType = ObjectTypeOf(body[0], body[1] >> 2, &streamType);
  es->decoder.streamType = streamType;
  if (es->decoder.objectType != TS_TYPE_NONE) {
    Demuxer* d = parser->m_demuxer;
    // Streams already listed in the PMT under this ES id are marked as SL-packetised. A matching
    // video stream is bound at once, an audio stream only while no audio is selected (id -1).
    for (TsPmtStream& s : pmt->streams) {
      if (s.mp4EsId != es->esId) continue;
      s.type = TS_SL_PES;
      if (!d) continue;
      if (TsIsVideoType(es->decoder.objectType))
        TsBindDemuxStream(parser, d->video, s.pid);
      else if (TsIsAudioType(es->decoder.objectType) && d->audio->id == -1)
        TsBindDemuxStream(parser, d->audio, s.pid);
    }
  }
  // The fixed part is 13 bytes: two for the types, three for the buffer size and four for each of
  // two bit rates. Nested descriptors such as tag 5 follow it.
  if (length >= 14) Mp4ParseDescriptors(parser, pmt, body + 13, length - 13, es);
}

void Mp4ParseDecoderSpecificInfo(TsParser* parser, TsPmt* pmt, const BYTE* body, int length,
                                 Mp4DecoderConfig* decoder) {
  // Longer data is cut to the size of the array, and the stored length is the cut one.
  const int n = length < int(sizeof(decoder->decoderSpecificInfo)) ? length : int(sizeof(decoder->decoderSpecificInfo));
  std::memcpy(decoder->decoderSpecificInfo, body, size_t(n));
  decoder->decoderSpecificInfoLength = WORD(n);
  Demuxer* d = parser->m_demuxer;
  if (!d || !d->audio->header || !d->priv) return;
  Mp4DecoderConfig* config = nullptr;
  TsPmt* found = TsFindMp4EsConfig(parser, static_cast<TsDemuxer*>(d->priv), d->audio->id, &config);
  // The AAC settings belong to the parser as a whole, so they change only when the selected audio
  // stream is in this PMT and its configuration has at least two bytes.
  if (found == pmt && config && config->decoderSpecificInfoLength >= 2) {
    const BYTE b0 = config->decoderSpecificInfo[0], b1 = config->decoderSpecificInfo[1];
    // Five bits of object type come first, then four of rate index and four of channels. Bytes
    // 0x12 0x10 give index 4 and 2 channels.
    parser->m_aacSampleRateIndex = (b0 & 7) << 1 | b1 >> 7;
    parser->m_aacChannelConfig = (b1 >> 3) & 15;
  }
}

void Mp4ParseSlConfig(const BYTE* body, int length, Mp4EsDescriptor* es) {
  Mp4SlConfig& sl = es->decoder.sl;
  std::memset(&sl, 0, sizeof(sl));
  // Reads past the end give zero, so a short descriptor leaves the remaining fields cleared.
  auto at = [&](int i) { return i < length ? body[i] : BYTE(0); };
  sl.predefined = at(0);
  int durationAt = 1;
  // Value 0 spells out every field; 1 and 2 stand for fixed presets. Fields a preset does not set
  // stay zero from the memset, and TsParseSlPacket then reads no bits for them.
  switch (sl.predefined) {
    case 0:
      sl.flags = at(1);
      sl.timeStampResolution = BigEndian(body, length, 2, 4);
      sl.ocrResolution = BigEndian(body, length, 6, 4);
      sl.timeStampLength = at(10);
      sl.ocrLength = at(11);
      sl.accessUnitLengthLength = at(12);
      sl.instantBitRateLength = at(13);
      sl.degradationPriorityLength = at(14) >> 4;
      // This five-bit length straddles two bytes: the low four bits of byte 14, then the top bit
      // of byte 15.
      sl.accessUnitSequenceNumberLength = BYTE((at(14) & 15) << 1 | at(15) >> 7);
      sl.packetSequenceNumberLength = (at(15) >> 2) & 31;
      durationAt = 16;
      break;
    case 1:
      sl.timeStampResolution = 1000;
      sl.timeStampLength = 32;
      break;
    case 2: sl.flags = 4; break;
    default: break;
  }
  // The flags are split after the switch so that the presets pass through the same code; preset 2
  // ends up with time stamps alone.
  sl.useAccessUnitStart = sl.flags & 0x80;
  sl.useAccessUnitEnd = sl.flags & 0x40;
  sl.useRandomAccessPoint = sl.flags & 0x20;
  sl.randomAccessUnitsOnly = sl.flags & 0x10;
  sl.usePadding = sl.flags & 0x08;
  sl.useTimeStamps = sl.flags & 0x04;
  sl.useIdle = sl.flags & 0x02;
  sl.durationPresent = sl.flags & 0x01;
  if (sl.durationPresent) {
    sl.timeScale = BigEndian(body, length, durationAt, 4);
    sl.accessUnitDuration = WORD(BigEndian(body, length, durationAt + 4, 2));
    sl.compositionUnitDuration = WORD(BigEndian(body, length, durationAt + 6, 2));
  }
}

// Returns the first PMT that lists the pid. That PMT is returned even when the stream has no ES id
// or no matching descriptor, so the caller must test out as well. The pointer leads into the PMT's
// own list and should not be kept across changes to it.
TsPmt* TsFindMp4EsConfig(TsParser*, TsDemuxer* ts, int pid, Mp4DecoderConfig** out) {
  *out = nullptr;
  for (const auto& pmt : ts->pmts) {
    if (pmt->streams.empty()) continue;
    int i = TsFindPmtStream(pmt.get(), pid);
    if (i < 0) continue;
    const WORD esId = pmt->streams[size_t(i)].mp4EsId;
    if (esId != 0) {
      for (Mp4EsDescriptor& d : pmt->mp4Descriptors) {
        if (d.esId == esId) {
          *out = &d.decoder;
          break;
        }
      }
    }
    return pmt.get();
  }
  return nullptr;
}
