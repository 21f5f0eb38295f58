// Opening and closing the transport-stream demultiplexer.
#include <cstdlib>
#include <cstring>
#include <new>

#include "parse/ts_demux.h"

namespace {
// A live open presets these PIDs for video and captions and probes for audio at most; the audio
// PID equals the fallback in TsDetectStreamsLive.
const int kLiveVideoPid = 0x1081;
const int kLiveCaptionPid = 0x1082;
const int kLiveAudioPid = 0x1083;
const int kAudioCapacity = 1536;
const int kVideoCapacity = 32767;
const int kCaptionCapacity = 32767;

TsDemuxer* NewTsDemuxer(Demuxer* demuxer, TsParser* parser) {
  // demuxer->priv owns the object from here on, until TsCloseDemuxer deletes it.
  TsDemuxer* ts = new (std::nothrow) TsDemuxer();
  if (!ts) return nullptr;
  demuxer->priv = ts;
  demuxer->seekable = parser->IsLive() ? FALSE : TRUE;
  return ts;
}

void InitDetectParams(Demuxer* demuxer, TsDetectParams* p) {
  *p = TsDetectParams();
  // The ids set before opening act as the request to detection, which then writes the PIDs it
  // found into the same fields.
  p->audioPid = demuxer->audio->id;
  p->videoPid = demuxer->video->id;
  p->captionPid = demuxer->caption->id;
}

void AddVideoHeader(Demuxer* demuxer) {
  StreamHeader* sh = NewVideoHeader(demuxer, 0);
  if (!sh) return;
  sh->format = TS_VIDEO_H264;
  // A format block that NewVideoHeader already supplied is kept; a new one starts zeroed.
  if (!sh->bih) sh->bih = static_cast<BITMAPINFOHEADER*>(std::calloc(1, sizeof(BITMAPINFOHEADER)));
  if (sh->bih) {
    sh->bih->biSize = 40;
    sh->bih->biWidth = 320;
    sh->bih->biHeight = 180;
    // Read from the low byte up, the value is 61 76 63 31, the characters avc1.
    sh->bih->biCompression = 0x31637661;  // avc1
  }
  sh->width = 320;
  sh->height = 180;
  sh->ds = demuxer->video;
  demuxer->video->header = sh;
}

void AddAudioHeader(Demuxer* demuxer, TsStreamType format) {
  StreamHeader* sh = NewAudioHeader(demuxer, 0);
  if (!sh) return;
  sh->format = format;
  sh->ds = demuxer->audio;
  demuxer->audio->header = sh;
}

// The steps shared by both opens once detection has run.
Demuxer* FinishOpen(TsParser* parser, Demuxer* demuxer, TsDemuxer* ts, LONGLONG start, bool live) {
  // A reference into the parser, so the values set here stay visible after opening.
  TsDetectParams& p = parser->m_detect;
  p.captionPid = -1;
  p.programNumber = 1;
  // ChooseSlot binds a caption PID only if it belongs to this program.
  ts->selectedProgram = 1;

  demuxer->audio->id = demuxer->audio->trackNumber = p.audioPid;
  if (live) {
    demuxer->video->id = demuxer->video->trackNumber = kLiveVideoPid;
    demuxer->caption->id = demuxer->caption->trackNumber = kLiveCaptionPid;
    AddVideoHeader(demuxer);
    AddAudioHeader(demuxer, TS_AUDIO_AAC);
  } else {
    demuxer->video->id = demuxer->video->trackNumber = p.videoPid;
    // With -1, ChooseSlot binds the first suitable caption PID it meets during playback.
    demuxer->caption->id = -1;
    if (p.videoType != TS_TYPE_NONE) AddVideoHeader(demuxer);
    if (p.audioType != TS_TYPE_NONE) AddAudioHeader(demuxer, p.audioType);
    // Detection returns the position after the chosen packet, so one packet is taken off to read
    // it again. With 188-byte packets 1880 becomes 1692, and 188 or less becomes 0.
    start = start <= ts->packetSize ? 0 : start - ts->packetSize;
  }
  demuxer->startPosition = start;
  parser->Seek(start);

  // The reading position has just jumped, so the last PID and half-collected sections from the
  // probe must not be continued with data from the new place.
  ts->lastPid = TS_NO_PID;
  // Each slot starts without a packet; TsParseEsPacket fetches a buffer when the first payload
  // arrives. The last number is the slot's capacity.
  ts->pending[TS_SLOT_AUDIO] = {demuxer->audio, nullptr, 0, kAudioCapacity};
  ts->pending[TS_SLOT_VIDEO] = {demuxer->video, nullptr, 0, kVideoCapacity};
  ts->pending[TS_SLOT_CAPTION] = {demuxer->caption, nullptr, 0, kCaptionCapacity};
  ts->patCollector.collected = 0;
  for (auto& pmt : ts->pmts) pmt->collector.collected = 0;
  demuxer->filePosition = parser->GetPos();
  return demuxer;
}
}  // namespace

// The entries start out null, so code walking the table has to test each one, as TsResetEsStreams
// does.
TsDemuxer::TsDemuxer() { pids = new std::unique_ptr<TsEsStream>[TS_PID_COUNT]; }

TsDemuxer::~TsDemuxer() {
  // A slot can own two packets, the one being filled and a spare for reuse.
  for (auto& slot : pending) {
    FreeDemuxPacket(slot.packet);
    FreeDemuxPacket(slot.spare);
  }
  // Deleting the array also destroys the streams its entries own.
  delete[] pids;
}

Demuxer* DemuxOpenTs(TsParser* parser, Demuxer* demuxer) {
  demuxer->type = DEMUXER_TYPE_TS;
  // The size is found before the TsDemuxer exists, so it is held in a local and stored afterwards.
  // A result of 0 leaves the size the object was created with.
  const int packetSize = TsCheckFile(parser, demuxer);
  TsDemuxer* ts = NewTsDemuxer(demuxer, parser);
  if (!ts) return nullptr;
  // The packets are read at the size they were written with: searching for
  // the next sync byte through a time code or parity bytes finds false ones.
  if (packetSize) {
    ts->packetSize = packetSize;
    ts->syncAnchor = parser->GetPos();
  }
  InitDetectParams(demuxer, &parser->m_detect);
  LONGLONG start = TsDetectStreams(parser, demuxer, &parser->m_detect);
  return FinishOpen(parser, demuxer, ts, start, false);
}

Demuxer* DemuxOpenTsLive(TsParser* parser, Demuxer* demuxer) {
  demuxer->type = DEMUXER_TYPE_TS;
  TsDemuxer* ts = NewTsDemuxer(demuxer, parser);
  if (!ts) return nullptr;
  TsDetectParams& p = parser->m_detect;
  InitDetectParams(demuxer, &p);
  LONGLONG start = 0;
  // A known bit rate skips the probe: AAC on the fixed PID is assumed and reading starts at 0.
  if (parser->BitRate() > 0) {
    p.audioType = TS_AUDIO_AAC;
    p.audioPid = kLiveAudioPid;
  } else {
    start = TsDetectStreamsLive(parser, demuxer, &p);
  }
  return FinishOpen(parser, demuxer, ts, start, true);
}

void TsCloseDemuxer(Demuxer* demuxer) {
  delete static_cast<TsDemuxer*>(demuxer->priv);
  // With priv null, a second close deletes a null pointer, which does nothing.
  demuxer->priv = nullptr;
}

// Clears the reading state but keeps each stream's type and subtype, so what the probe learned
// about a PID survives. A continuity counter of -1 lies outside the 0 to 15 a packet can carry.
void TsResetEsStreams(TsDemuxer* ts) {
  for (int pid = 0; pid < TS_PID_COUNT; ++pid) {
    TsEsStream* es = ts->pids[pid].get();
    if (!es) continue;
    es->payloadSize = 0;
    es->pts = es->lastPts = 0;
    es->continuityCounter = -1;
    es->synced = 0;
  }
}

bool TsIsVideoType(TsStreamType t) {
  return t == TS_VIDEO_MPEG1 || t == TS_VIDEO_MPEG2 || t == TS_VIDEO_MPEG4 || t == TS_VIDEO_H264 ||
         t == TS_VIDEO_AVC;
}

bool TsIsAudioType(TsStreamType t) {
  // TS_PES_PRIVATE1 is left out on purpose of the callers: detection must first sniff it for AC-3,
  // and TsParseEsPacket adds it by itself.
  return t == TS_AUDIO_MPA || t == TS_AUDIO_A52 || t == TS_AUDIO_LPCM || t == TS_AUDIO_AAC;
}
