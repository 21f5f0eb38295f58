// FetchPacket: the demultiplexer's output turned into CPackets, one per
// demux step: a caption statement, else an audio payload, else a video
// access unit, with their times in 100 ns units.
#include <cstdlib>
#include <cstring>

#include "parse/mpeg_splitter_parser.h"
#include "parse/splitter_trace.h"
#include "parse/ts_types.h"
#include "parse/video_params.h"

namespace {

const REFERENCE_TIME kTenSeconds = 100000000;
const REFERENCE_TIME kFrameTime = 666667;  // one frame at 15 frames a second
// The most a stream's own video stamps advance from one access unit to the
// next and still count as following on (lost pictures included).
const REFERENCE_TIME kSteadyStep = 10000000;
const int kAccessUnitLimit = 819196;
const int kDelimiterLength = 5;            // 00 00 01 09 and primary_pic_type

REFERENCE_TIME ToReferenceTime(float seconds) { return REFERENCE_TIME(double(seconds) * 10000000.0); }

// A delimiter written with a four-byte start code counts as well: the
// start-code reader leaves every zero_byte behind, so each unit begins
// with a three-byte start code.
bool BeginsWithDelimiter(const BYTE* unit, int length) {
  return length >= 4 && unit[0] == 0 && unit[1] == 0 && unit[2] == 1 && unit[3] == 9;
}

bool FollowsOn(REFERENCE_TIME earlier, REFERENCE_TIME t) {
  return earlier > 0 && t > earlier && t - earlier <= kSteadyStep;
}

bool IsSlice(int nalType) { return nalType == 1 || nalType == 2 || nalType == 5; }

bool CopyData(CPacket* packet, const BYTE* data, int length) {
  if (!packet->SetSize(length)) return false;
  if (length > 0) std::memcpy(packet->m_data, data, size_t(length));
  return true;
}

}  // namespace

void CMpegSplitterParser::ResetFetchState() {
  m_fetch.waitingForVideo = TRUE;
  m_fetch.firstAudio = TRUE;
  m_fetch.firstVideo = TRUE;
  m_fetch.lastVideoTime = -1;
  m_fetch.lastRawVideoTime = -1;
  m_fetch.steadyRawVideoTime = -1;
  // A unit begun before a seek belongs to data that the seek discarded.
  ResetAccessUnit();
  m_unit = AccessUnitState();
}

CMpegSplitterParser::InputMark CMpegSplitterParser::Mark() {
  InputMark mark;
  mark.position = GetPos();
  if (m_demuxer) {
    const DemuxStream* video = m_demuxer->video;
    mark.videoTaken = video->dpos - video->bufferSize + video->bufferPos;
    mark.captionPackets = m_demuxer->caption->packs;
  }
  return mark;
}

int CMpegSplitterParser::FetchPacket(CPacket* packet, DWORD* track, const REFERENCE_TIME& base) {
  if (!packet || !m_demuxer) return 1;
  if (!m_fetch.waitingForVideo && base != 0) {
    const int caption = FetchCaption(packet, track);
    if (caption >= 0) return caption;
  }
  const int audio = FetchAudio(packet, track);
  if (audio >= 0) return audio;
  return FetchVideo(packet, track, base);
}

// -1 when the caption stream has nothing queued.
int CMpegSplitterParser::FetchCaption(CPacket* packet, DWORD* track) {
  DemuxStream* ds = m_demuxer->caption;
  int length = 0;
  const BYTE* payload = DemuxStreamTakePacket(ds, &length, nullptr);
  if (!payload) return -1;
  *track = DWORD(m_demuxer->video->id);
  const REFERENCE_TIME t = ToReferenceTime(ds->pts);
  const REFERENCE_TIME seekStart = Owner() ? Owner()->SeekStart() : 0;
  if (t - m_firstTime < seekStart) return 1;
  packet->m_start = t;
  packet->m_stop = t + 1;
  packet->m_kind = kPacketCaption;
  packet->m_syncPoint = TRUE;
  packet->m_appendable = FALSE;
  packet->m_discontinuity = FALSE;
  int units = 0;
  const BYTE* data = ExtractCaptionDataUnits(payload, length, &units);
  if (!data) return 0;
  if (packet->SetSize(units + 1)) {
    std::memcpy(packet->m_data, data, size_t(units));
    packet->m_data[units] = 0;
  }
  return 0;
}

// -1 when the audio stream has nothing queued.
int CMpegSplitterParser::FetchAudio(CPacket* packet, DWORD* track) {
  DemuxStream* ds = m_demuxer->audio;
  int length = 0;
  BYTE* payload = nullptr;
  SYSTEMTIME* broadcastTime = nullptr;
  if (m_kind == kParserAudioFile) {
    length = DemuxStreamGetData(m_demuxer, ds, &payload);
  } else {
    payload = DemuxStreamTakePacket(ds, &length, &broadcastTime);
  }
  if (!payload || length <= 0) return -1;

  *track = DWORD(ds->id);
  const REFERENCE_TIME t = ToReferenceTime(ds->pts);
  bool sync = t != m_fetch.lastRawAudioTime && t != 0;
  m_fetch.lastRawAudioTime = t;
  if (!m_fetch.firstAudio && sync && t > m_fetch.lastVideoStart + kTenSeconds) {
    sync = false;
    SplitterTrace("Audio Sync set FALSE.\n");
  }
  packet->m_kind = kPacketAudio;
  packet->m_syncPoint = sync;
  packet->m_appendable = !sync;
  packet->m_discontinuity = FALSE;
  packet->m_start = sync ? t : CPacket::INVALID_TIME;
  packet->m_stop = sync ? t + 1 : CPacket::INVALID_TIME;
  if (broadcastTime) {
    SYSTEMTIME* copy = static_cast<SYSTEMTIME*>(std::malloc(sizeof(SYSTEMTIME)));
    if (copy) {
      *copy = *broadcastTime;
      packet->SetBroadcastTime(copy);
    }
  }
  CopyData(packet, payload, length);
  if (sync) {
    m_fetch.lastAudioStart = packet->m_start;
    m_fetch.firstAudio = FALSE;
  }
  return 0;
}

int CMpegSplitterParser::FetchVideo(CPacket* packet, DWORD* track, const REFERENCE_TIME& base) {
  float unitTime = 0;
  const int length = NextVideoAccessUnit(&unitTime);
  if (length < 3) return 1;
  const BYTE* unit = m_accessUnit;
  const bool delimited = BeginsWithDelimiter(unit, length);
  if (m_fetch.waitingForVideo && !delimited) return 1;
  // The delimiter goes whole; a unit without one loses nothing.
  const int skip = delimited && length >= kDelimiterLength ? kDelimiterLength : 0;

  const REFERENCE_TIME t = ToReferenceTime(unitTime);
  *track = DWORD(m_demuxer->video->id);
  packet->m_kind = kPacketVideo;
  bool sync = true;
  REFERENCE_TIME start;
  if (t == 0) {
    start = m_fetch.lastVideoTime != -1 ? m_fetch.lastVideoTime + kFrameTime : 0;
  } else {
    start = t;
    // A stamp that follows on from the stream's own earlier stamps keeps its
    // time even behind the repaired chain, so that one stamp far ahead does
    // not carry into every later frame.
    const bool followsOn = FollowsOn(m_fetch.lastRawVideoTime, t) || FollowsOn(m_fetch.steadyRawVideoTime, t);
    m_fetch.lastRawVideoTime = t;
    if (followsOn) m_fetch.steadyRawVideoTime = t;
    // A time stamp that repeats or steps back a little: one frame after the last.
    if (!followsOn && m_fetch.lastVideoTime >= start && m_fetch.lastVideoTime <= start + kTenSeconds)
      start = m_fetch.lastVideoTime + kFrameTime;
    else
      packet->m_timeStampBreak = 1;
  }
  if (!m_fetch.firstVideo && start > m_fetch.lastAudioStart + kTenSeconds) {
    sync = false;
    SplitterTrace("Audio Sync set FALSE.\n");
  }
  packet->m_syncPoint = sync;
  packet->m_start = start;
  packet->m_stop = start + 1;
  packet->m_appendable = !sync;
  packet->m_discontinuity = FALSE;
  if (base != 0) m_fetch.lastVideoTime = start;
  CopyData(packet, unit + skip, length - skip);
  m_fetch.waitingForVideo = FALSE;
  m_fetch.lastVideoStart = start;
  if (sync) m_fetch.firstVideo = FALSE;
  return 0;
}

int CMpegSplitterParser::NextVideoAccessUnit(float* time) {
  StreamHeader* video = m_videoHeader ? m_videoHeader : m_demuxer->video->header;
  if (m_kind == kParserTransportStream && video && video->format == TS_VIDEO_H264) return AssembleAvcAccessUnit(time);
  DemuxStream* ds = m_demuxer->video;
  BYTE* data = nullptr;
  const int length = DemuxStreamGetData(m_demuxer, ds, &data);
  if (length <= 0 || !m_accessUnit) return -1;
  const int n = length < kAccessUnitBufferSize ? length : kAccessUnitBufferSize;
  std::memcpy(m_accessUnit, data, size_t(n));
  *time = ds->pts;
  return n;
}

// NAL units up to and including a slice. The unit's time stamp is that of
// the packet its first start code came from: the slice's end shows only at
// the next unit's start code, by when the stream has moved to the next packet.
int CMpegSplitterParser::AssembleAvcAccessUnit(float* time) {
  DemuxStream* ds = m_demuxer->video;
  while (true) {
    if (!m_unit.nalOpen) {
      const int code = NextStartCode(ds);
      if (!code) return -1;
      if (!m_unit.timeTaken) {
        m_unit.time = ds->pts;
        m_unit.timeTaken = true;
      }
      m_unit.nalCode = code;
      m_unit.nalStart = m_accessUnitFill;
      m_unit.nalOpen = true;
    }
    const int nalLength = ReadNalUnit(ds);
    const int type = m_unit.nalCode & 0x1F;
    if (nalLength <= 0) {
      // The last unit of a stored input ends with the input.
      const bool last = !IsLive() && IsEnd() && IsSlice(type) && m_accessUnitFill > m_unit.nalStart;
      if (!last) return -1;
      m_nalUnitStart = m_nalDataStart = -1;
    }
    m_unit.nalOpen = false;
    if (type == 7 && (m_unit.nalCode & 0x60) && nalLength > 4) {
      VideoParams params = {};
      ParseAvcSps(&params, m_accessUnit + m_unit.nalStart + 4, unsigned(nalLength - 4));
      if (params.frameRate > 0 && m_videoHeader) {
        m_videoHeader->fps = float(params.frameRate * 0.0001);
        m_videoHeader->frameTime = float(10000.0 / params.frameRate);
      }
    }
    if (IsSlice(type) || m_accessUnitFill >= kAccessUnitLimit) {
      const int length = m_accessUnitFill;
      *time = m_unit.time;
      m_accessUnitFill = 0;
      m_unit = AccessUnitState();
      return length;
    }
  }
}
