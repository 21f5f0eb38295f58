// Classifying PES packets into stream entries (AddStream) and probing the
// next time stamp of a track from the reader's position (NextTimeStamp),
// which the seek search of the demux loop relies on.
#include "parse/mpeg_headers.h"
#include "parse/mpeg_splitter_parser.h"
#include "parse/ts_demux.h"

namespace {
// In a transport stream PIDs below 16 are set aside for tables and 8191 marks null packets, so
// only the range between is examined for PES data.
const int kFirstElementaryPid = 16;
const int kLastElementaryPid = 8190;
}  // namespace

// With a nonzero PID, a nonzero stream id is remembered for that PID and a zero one is replaced by
// the remembered id, so a later call without an id can still be classified. The entry goes to
// InsertStream even when no reader accepted the payload, then under kUnclassifiedStream.
DWORD CMpegSplitterParser::AddStream(WORD pid, BYTE pesStreamId, int length) {
  if (pid != 0) {
    if (pesStreamId == 0) {
      auto known = m_pidStreamIds.find(pid);
      if (known != m_pidStreamIds.end()) pesStreamId = BYTE(known->second);
    } else {
      m_pidStreamIds[pid] = pesStreamId;
    }
  }
  StreamEntry entry;
  entry.pid = pid;
  entry.pesStreamId = pesStreamId;
  const int kind = ClassifyStream(&entry, length);
  InsertStream(kind, entry);
  return entry.TrackNumber();
}

// The id range selects the readers, which are tried in order until one accepts the payload. A
// track that is already listed is not parsed again: tryReader answers false for it, and the
// closing listed() check returns its kind.
int CMpegSplitterParser::ClassifyStream(StreamEntry* entry, int length) {
  const LONGLONG payload = GetPos();
  const BYTE id = entry->pesStreamId;
  auto listed = [&](int kind) {
    for (const StreamEntry& e : m_streams[kind])
      if (e.TrackNumber() == entry->TrackNumber()) return true;
    return false;
  };
  // A reader may stop anywhere, so the position is put back before and after each try; otherwise
  // the next reader would start in the middle of the payload.
  auto tryReader = [&](int kind, auto read) {
    if (listed(kind)) return false;
    Seek(payload);
    const bool found = read();
    Seek(payload);
    return found;
  };
  CMediaType* mt = &entry->mediaType;

  if (id >= 0xE0 && id <= 0xEF) {
    MpegVideoHeader video;
    AvcHeader avc;
    if (tryReader(kVideoList, [&] { return ReadSequenceHeader(&video, length, mt); }) ||
        tryReader(kVideoList, [&] { return ReadH264Header(&video, length, mt); }) ||
        tryReader(kVideoList, [&] { return ReadAvcHeader(&avc, length, mt); }))
      return kVideoList;
    return listed(kVideoList) ? kVideoList : kUnclassifiedStream;
  }
  if (id >= 0xC0 && id <= 0xDF) {
    MpegAudioHeader mpeg;
    AacHeader aac;
    if (tryReader(kAudioList, [&] { return ReadMpegAudioHeader(&mpeg, length, false, mt); }) ||
        tryReader(kAudioList, [&] { return ReadAacHeader(&aac, length, mt); }))
      return kAudioList;
    return listed(kAudioList) ? kAudioList : kUnclassifiedStream;
  }
  // This test must precede the next one: only with PID 0 does a sub-stream byte lead the payload,
  // while on a real PID the sound data is parsed from its first byte.
  if (id == 0xBD && entry->pid == 0) return ClassifyPrivateStream(entry, length, payload);
  if (id == 0xBD) {
    Ac3Header ac3;
    DtsHeader dts;
    if (tryReader(kAudioList, [&] { return ReadAc3Header(&ac3, length, mt); }) ||
        tryReader(kAudioList, [&] { return ReadDtsHeader(&dts, length, mt); }))
      return kAudioList;
    return listed(kAudioList) ? kAudioList : kUnclassifiedStream;
  }
  return kUnclassifiedStream;
}

// Private stream 1 of a program stream: the first payload byte names the
// sub-stream; the sound and subpicture readers follow it.
int CMpegSplitterParser::ClassifyPrivateStream(StreamEntry* entry, int length, LONGLONG payload) {
  if (length < 1) return kUnclassifiedStream;
  // Peeked bytes stay in the bit buffer, so GetPos() still reports the payload start. Bytes 0B 77
  // give b = 0x0B and w = 0x0B77; a payload too short for a wider peek leaves that value 0, which
  // matches no sync word.
  const BYTE b = BYTE(BitRead(8, true));
  const DWORD w = length >= 2 ? DWORD(BitRead(16, true)) : 0;
  const DWORD d = length >= 4 ? DWORD(BitRead(32, true)) : 0;
  CMediaType* mt = &entry->mediaType;
  // The sub-stream id is stored first, so that the track number compared with the listed entries
  // is taken with it in place. A listed track returns its kind without running the reader.
  auto read = [&](int kind, BYTE subId, int skip, auto reader) {
    entry->subStreamId = subId;
    for (const StreamEntry& e : m_streams[kind])
      if (e.TrackNumber() == entry->TrackNumber()) return kind;
    Seek(payload + skip);
    const bool found = reader();
    Seek(payload);
    return found ? kind : int(kUnclassifiedStream);
  };
  const bool dvdAc3 = b >= 0x80 && b <= 0x87, dvdDts = b >= 0x88 && b <= 0x8F;
  // A bare AC-3 sync word has 0x0B as its first byte, which the b < 0x10 caption test below would
  // also accept, so it must be caught here. It gets sub-stream id 0x80 and no bytes are skipped.
  if (dvdAc3 || w == 0x0B77) {
    Ac3Header h;
    return read(kAudioList, dvdAc3 ? b : 0x80, dvdAc3 ? 4 : 0, [&] { return ReadAc3Header(&h, length, mt); });
  }
  // The same holds for bare DTS: its first byte 0x7F lies in the 0x70 to 0x7F caption range.
  if (dvdDts || d == 0x7FFE8001) {
    DtsHeader h;
    return read(kAudioList, dvdDts ? b : 0x88, dvdDts ? 4 : 0, [&] { return ReadDtsHeader(&h, length, mt); });
  }
  BYTE header = 0;
  if (b >= 0xA0 && b <= 0xA7) {
    LpcmHeader h;
    return read(kAudioList, b, 4, [&] { return ReadLpcmHeader(&h, mt); });
  }
  if (b >= 0x20 && b <= 0x3F) return read(kCaptionList, b, 1, [&] { return ReadDvdSubpicture(&header, mt); });
  if (b >= 0x70 && b <= 0x7F) return read(kCaptionList, b, 1, [&] { return ReadSvcdSubpicture(&header, mt); });
  if (b < 0x10) return read(kCaptionList, b, 1, [&] { return ReadCvdSubpicture(&header, mt); });
  Ps2AudioHeader ps2;
  const int sound = read(kAudioList, b, 0, [&] { return ReadPs2AudioHeader(&ps2, mt); });
  if (sound != kUnclassifiedStream) return sound;
  return read(kCaptionList, b, 0, [&] { return ReadPs2Subtitle(&header, mt); });
}

// Walks the packets from the current position until one starts a PES packet of the wanted track
// with a PTS. Streams met on the way are registered through AddStream. Returns the time relative
// to m_firstTime, or -1 when none is found.
REFERENCE_TIME CMpegSplitterParser::NextTimeStamp(DWORD track) {
  if (m_kind != kParserTransportStream) return -1;
  TsDemuxer* demux = static_cast<TsDemuxer*>(m_demuxer->priv);
  const int spacing = m_transportPacketLength ? m_transportPacketLength : TS_PACKET_LENGTH;
  REFERENCE_TIME found = -1;
  LONGLONG headerStart = GetPos();
  while (GetPos() < GetLength() && !IsEnd()) {
    TsMoveToPacketGrid(this, demux);
    headerStart = GetPos();
    TsHeader ts;
    if (!ReadTsHeader(&ts, true)) {
      // No more bytes come (a live input has no length to stop at).
      if (CacheRefillFailed()) break;
      // A packet whose header cannot be used, or no sync at all: go on behind it.
      const LONGLONG next = ts.next > headerStart ? ts.next : headerStart + spacing;
      // Seek clamps at the end of the input, so the position is compared as well; a step that does
      // not move forward would loop for ever.
      if (!Seek(next) || GetPos() <= headerStart) break;
      continue;
    }
    headerStart = ts.next - spacing;
    BYTE code = 0;
    if (ts.payloadUnitStart && ts.pid >= kFirstElementaryPid && ts.pid <= kLastElementaryPid &&
        ScanStartCode(&code, 4)) {
      PesHeader pes;
      if (ReadPesHeader(&pes, code) && pes.ptsPresent) {
        // Bytes left in this packet behind the PES header, which bounds what the header readers
        // may parse. If TS_PACKET_LENGTH is 188, a packet at 1000 with the reader at 1018 leaves
        // 170.
        const int left = int(headerStart + TS_PACKET_LENGTH - GetPos());
        if (AddStream(ts.pid, code, left) == track) {
          found = pes.pts;
          break;
        }
      }
    }
    if (!Seek(ts.next)) break;
  }
  // The reader ends at the start of the last packet looked at, so a packet whose time was found
  // can be read again in full.
  Seek(headerStart);
  return found >= 0 ? found - m_firstTime : -1;
}
