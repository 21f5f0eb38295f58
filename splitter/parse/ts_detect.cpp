// Stream detection: a probe over the input that finds the audio and video
// PIDs to play without queuing anything.
#include <map>
#include <vector>

#include "parse/input_patience.h"
#include "parse/splitter_trace.h"
#include "parse/ts_demux.h"

namespace {

// The limit is tested before a payload is appended, so a buffer can end up past it by as much as
// one payload.
const size_t kPrivateSniffLimit = 64 * 1024;
// With audio found but no video, detection gives up on video once this many packets of the chosen
// audio PID have been counted.
const int kAudioOnlyPackets = 348;

// An SL-wrapped PES carries its real stream type in subtype, so types are compared through here.
TsStreamType KindOf(const TsEsStream& es) { return es.type == TS_SL_PES ? es.subtype : es.type; }

// Private stream 1 data that holds AC-3 frames counts as AC-3 audio.
void SniffPrivateStream(TsParser* parser, std::map<int, std::vector<BYTE>>& buffers, TsEsStream* es,
                        TsDetectParams* params) {
  // Frames can span payloads, so the bytes are gathered per PID and the whole buffer is counted
  // again on each call. A third frame decides it. es is the caller's copy for one packet; the
  // buffer stays, so later packets of the PID are retagged as well.
  std::vector<BYTE>& buf = buffers[es->pid];
  if (es->size > 0 && buf.size() < kPrivateSniffLimit) buf.insert(buf.end(), es->start, es->start + es->size);
  if (A52CountFrames(parser, buf.data(), int(buf.size())) > 2) {
    es->type = TS_AUDIO_A52;
    params->audioType = TS_AUDIO_A52;
  }
}

void TraceResult(const TsDetectParams* p, bool found) {
  switch (p->audioType) {
    case TS_AUDIO_MPA: SplitterTrace("AUDIO MPA(pid=%d)", p->audioPid); break;
    case TS_AUDIO_A52: SplitterTrace("AUDIO A52(pid=%d)", p->audioPid); break;
    case TS_AUDIO_LPCM: SplitterTrace("AUDIO LPCM(pid=%d)", p->audioPid); break;
    case TS_AUDIO_AAC: SplitterTrace("AUDIO AAC(pid=%d)", p->audioPid); break;
    default: SplitterTrace("NO AUDIO! ");
  }
  if (p->captionType == TS_SUB_DVD || p->captionType == TS_SUB_DVB)
    SplitterTrace(" SUB %s(pid=%d) ", p->captionType == TS_SUB_DVD ? "DVD" : "DVB", p->captionPid);
  else
    SplitterTrace(" NO SUBS (yet)! ");
  if (found)
    SplitterTrace(" PROGRAM N. %d\n", p->programNumber);
  else
    SplitterTrace("\n");
}

}  // namespace

// Runs TsParse in probe mode until the wanted audio and video are both found, the probe size is
// used up or the input stalls. On entry a positive PID asks for that stream, -1 takes what comes
// first and -2 does without. Returns the position just after the first chosen packet, or the
// starting position if none was chosen; FinishOpen steps back one packet from there.
LONGLONG TsDetectStreams(TsParser* parser, Demuxer* demuxer, TsDetectParams* params) {
  TsDemuxer* ts = static_cast<TsDemuxer*>(demuxer->priv);
  ts->lastPid = TS_NO_PID;
  int reqAudio = params->audioPid, reqVideo = params->videoPid;
  const int reqCaption = params->captionPid;
  std::map<int, std::vector<BYTE>> privateBuffers;
  const LONGLONG init = parser->GetPos();
  LONGLONG start = init;
  bool startSet = false, videoFound = false, audioFound = false;
  int audioPackets = 0;
  CInputPatience patience(parser);

  while (!parser->IsEnd() && parser->GetPos() <= init + params->probeSize) {
    TsEsStream es = {};
    // Only a call that returns nothing and leaves the position unchanged is a stall. A call that
    // passed over data without a result still counts as progress.
    const LONGLONG before = parser->GetPos();
    const int parsed = TsParse(parser, demuxer, &es, ts->packetBuffer, 1);
    if (parser->GetPos() != before) {
      patience.Progress();
    } else if (!parsed) {
      if (patience.WaitForMore()) continue;
      params->inputStalled = true;
      SplitterTrace("no input: stream detection ends\n");
      break;
    }
    if (!parsed) continue;
    // This has to run before KindOf, because it may turn the packet's type into AC-3; otherwise
    // the packet would be dropped below as neither audio nor video.
    if (es.type == TS_PES_PRIVATE1 && !audioFound) SniffPrivateStream(parser, privateBuffers, &es, params);

    const TsStreamType kind = KindOf(es);
    const bool isAudio = TsIsAudioType(kind), isVideo = TsIsVideoType(kind);
    if (!isAudio && !isVideo) continue;

    bool chosen = false;
    if (isVideo) {
      chosen = reqVideo == es.pid;
      if (!chosen && reqVideo > 0) continue;
    } else if (reqAudio > 0) {
      chosen = reqAudio == es.pid;
      if (!chosen) continue;
    } else if (params->audioLanguage[0]) {
      // The first audio PID with the wanted language becomes the requested PID, so later packets
      // are matched by PID alone.
      if (TsPidMatchesLanguage(ts, es.pid, params->audioLanguage) != 1) continue;
      chosen = true;
      reqAudio = es.pid;
    }
    // With no PID and no language asked for, the first audio or video packet is good enough to
    // mark the start.
    if (reqAudio < 0 && reqVideo < 0 && reqCaption < 0 && !params->audioLanguage[0]) chosen = true;
    if (chosen && !startSet) {
      start = parser->GetPos();
      startSet = true;
    }

    const int program = TsProgramForPid(ts, es.pid, params->programNumber);
    // When no program was asked for, the first chosen packet that belongs to one fixes the program
    // for the rest of the probe.
    if (params->programNumber == 0 && program != -1 && chosen) params->programNumber = program;
    // Streams of other programs are passed over, with one exception: a PID requested by number is
    // accepted once its counterpart has been found, and it completes the pair.
    if (params->programNumber > 0 && params->programNumber != program) {
      if (audioFound && isVideo && es.pid == reqVideo) {
        params->videoType = TsIsVideoType(es.type) ? es.type : es.subtype;
        params->videoPid = es.pid;
        videoFound = true;
        break;
      }
      if (videoFound && isAudio && es.pid == reqAudio) {
        params->audioType = TsIsAudioType(es.type) ? es.type : es.subtype;
        params->audioPid = es.pid;
        audioFound = true;
        break;
      }
      continue;
    }

    if (isVideo && (reqVideo == -1 || reqVideo == es.pid)) {
      params->videoType = TsIsVideoType(es.type) ? es.type : es.subtype;
      params->videoPid = es.pid;
      videoFound = true;
    }
    // This stands before audio is recorded, so with video unwanted (-2) the loop ends on the next
    // packet to get here after the one that set audioFound.
    if (audioFound && (reqVideo == -2 || audioPackets >= kAudioOnlyPackets)) {
      params->videoType = 0;
      break;
    }
    if (isAudio && (reqAudio == -1 || reqAudio == es.pid)) {
      params->audioType = TsIsAudioType(es.type) ? es.type : es.subtype;
      params->audioPid = es.pid;
      audioFound = true;
    }
    if (audioFound && es.pid == params->audioPid && !videoFound) ++audioPackets;
    // With audio unwanted (-2), video alone ends the search.
    if (reqAudio == -2) {
      if (videoFound) {
        params->audioType = 0;
        break;
      }
    } else if (videoFound && audioFound) {
      break;
    }
  }

  if (!videoFound) params->videoType = TS_TYPE_NONE;
  if (!TsIsAudioType(params->audioType)) params->audioType = TS_TYPE_NONE;
  if (params->captionType != TS_SUB_DVD && params->captionType != TS_SUB_DVB) params->captionType = TS_TYPE_NONE;
  TraceResult(params, videoFound || audioFound);
  // The probe has moved timestamps, continuity counters and payload counts ahead, while playback
  // reads again from an earlier position.
  TsResetEsStreams(ts);
  return start;
}

// Looks for audio only and stops at the first match; a positive audioPid limits the match to that
// PID. The result is the position after that packet, the starting position when the fallback was
// taken, or 0 when nothing was found.
LONGLONG TsDetectStreamsLive(TsParser* parser, Demuxer* demuxer, TsDetectParams* params) {
  TsDemuxer* ts = static_cast<TsDemuxer*>(demuxer->priv);
  // In live mode no input is read: AAC on a fixed PID is assumed, the same pair the refill failure
  // below falls back to.
  if (parser->IsLiveMode()) {
    params->audioType = TS_AUDIO_AAC;
    params->audioPid = 0x1083;
    return 0;
  }
  ts->lastPid = TS_NO_PID;
  std::map<int, std::vector<BYTE>> privateBuffers;
  const LONGLONG init = parser->GetPos();
  LONGLONG result = 0;
  bool found = false, startSet = false;
  while (!parser->IsEnd() && parser->GetPos() <= init + params->probeSize) {
    TsEsStream es = {};
    if (!TsParse(parser, demuxer, &es, ts->packetBuffer, 1)) {
      if (parser->CacheRefillFailed()) {
        params->audioType = TS_AUDIO_AAC;
        params->audioPid = 0x1083;
        found = true;
        break;
      }
      // A call without a result is simply repeated; only a failed cache refill, the end of input
      // or the probe size ends the wait.
      continue;
    }
    if (es.type == TS_PES_PRIVATE1) SniffPrivateStream(parser, privateBuffers, &es, params);
    const TsStreamType kind = KindOf(es);
    if (!TsIsAudioType(kind)) continue;
    if (params->audioPid > 0 && es.pid != params->audioPid) continue;
    if (!startSet) {
      result = parser->GetPos();
      startSet = true;
    }
    params->audioType = kind;
    params->audioPid = es.pid;
    found = true;
    break;
  }
  if (!TsIsAudioType(params->audioType)) params->audioType = TS_TYPE_NONE;
  TsResetEsStreams(ts);
  if (startSet) return result;
  return found ? init : 0;
}
