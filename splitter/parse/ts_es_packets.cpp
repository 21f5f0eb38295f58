// Elementary-stream packets: slot choice, PES starts and continuation data
// assembled into the pending DemuxPackets of the audio, video and caption streams.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "parse/splitter_trace.h"
#include "parse/ts_es_packets.h"

namespace {

bool IsCaptionType(TsStreamType t) { return t == TS_SUB_CAPTION || t == TS_SUB_DVD || t == TS_SUB_DVB; }

// Room for n more bytes in the slot's packet; false when the buffer cannot grow.
bool GrowPending(TsPendingSlot* slot, int n) {
  // Growth adds TS_PACKET_BUFFER of headroom so that the next payloads rarely need another
  // realloc. Eight zero bytes are kept past length. If realloc fails, the old buffer stays valid
  // and still belongs to the packet.
  DemuxPacket* p = slot->packet;
  if (slot->offset + n <= p->length) return true;
  int length = slot->offset + n + TS_PACKET_BUFFER;
  BYTE* grown = static_cast<BYTE*>(std::realloc(p->buffer, size_t(length) + 8));
  if (!grown) return false;
  std::memset(grown + length, 0, 8);
  p->buffer = grown;
  p->length = length;
  p->capacity = length;
  return true;
}

// Chooses the pending slot of the PID, binding the caption stream on first
// sight of a caption PID. Null when the packet is not for a played stream.
TsPendingSlot* ChooseSlot(TsParser* parser, Demuxer* demuxer, TsDemuxer* ts, TsEsPacket* p, bool isVideo,
                          bool isAudio, bool isCaption, TsStreamType pmtType) {
  if (isVideo && demuxer->video->id == p->pid) {
    if (p->unitStart) SplitterTrace("Founded the Video KeyFrame....\n");
    return &ts->pending[TS_SLOT_VIDEO];
  }
  if (isAudio && demuxer->audio->id == p->pid) return &ts->pending[TS_SLOT_AUDIO];
  // The PMT's type is accepted too, since the stream's own type may not mark it as a caption.
  if (!isCaption && !IsCaptionType(pmtType)) return nullptr;
  DemuxStream* caption = demuxer->caption;
  // A caption PID of the selected program is bound whether or not its PMT
  // entry carries a language: ARIB caption streams may name one.
  if (caption->id == -1 && TsProgramForPid(ts, p->pid, ts->selectedProgram) != -1) {
    caption->id = p->pid;
    caption->trackNumber = p->pid;
  }
  // Once a caption PID is bound, other caption PIDs are refused for as long as the id stays set.
  if (caption->id != p->pid) return nullptr;
  return &ts->pending[TS_SLOT_CAPTION];
}

int Continuation(TsParser* parser, Demuxer* demuxer, TsEsPacket* p, TsEsStream* out, BYTE* packet, int probe,
                 TsPendingSlot* slot, TsDemuxer* ts, bool isVideo, bool counts) {
  // Handles a payload that does not begin a PES. Every path that does not fail on a read leaves
  // the input at the end of the packet, so a payload that is not wanted must still be skipped.
  TsEsStream* es = p->es;
  if (es->type == TS_TYPE_NONE || (es->type == TS_SL_PES && !es->synced)) {
    parser->Skip(p->remaining);
    if (probe) return counts ? 1 : 0;
    return TS_NEXT_PACKET;
  }
  out->pid = p->pid;
  out->type = es->type;
  out->subtype = es->subtype;
  // A continuation carries no timestamp of its own and takes the last one seen on its PID.
  out->pts = es->pts = es->lastPts;
  out->start = packet + p->payloadOffset;
  int n;
  if (es->payloadSize != 0) {
    // payloadSize is what the PES still owes. With 284 left and 184 in the packet, all 184 are
    // taken and 100 remain; the next packet gives 100 and its other 84 bytes are skipped.
    n = es->payloadSize < p->remaining ? es->payloadSize : p->remaining;
    es->payloadSize = WORD(es->payloadSize - n);
  } else if (isVideo || (slot == &ts->pending[TS_SLOT_AUDIO] && es->synced)) {
    // Video PES may be unbounded. Audio past its PES's announced length
    // follows a PES start that was lost: its frames are whole again from
    // their next sync on, which the audio pin's framing finds.
    n = p->remaining;
  } else {
    parser->Skip(p->remaining);
    return TS_NEXT_PACKET;
  }
  if (probe) {
    if (parser->ByteRead(out->start, n) != S_OK) return 0;
    parser->Skip(p->remaining - n);
    out->size = n;
    // An empty payload must not return 0, which is the value for a failed read.
    return n != 0 ? n : TS_NEXT_PACKET;
  }
  if (!GrowPending(slot, n)) {
    parser->Skip(p->remaining);
    return TS_NEXT_PACKET;
  }
  if (parser->ByteRead(slot->packet->buffer + slot->offset, n) != S_OK) return 0;
  slot->offset += n;
  parser->Skip(p->remaining - n);

  // Audio is handed on after each payload. Captions wait until their expected length is reached,
  // and video waits for the next PES start, which finishes it in TsParseEsPacket.
  if (slot == &ts->pending[TS_SLOT_AUDIO]) {
    slot->packet->pts = es->lastPts;
    TsFinishPacket(demuxer, slot->ds, slot);
    return 1;
  }
  if (slot == &ts->pending[TS_SLOT_CAPTION]) {
    if (slot->offset >= slot->packet->expectedLength) {
      TsFinishPacket(demuxer, slot->ds, slot);
      return 1;
    }
  }
  return TS_NEXT_PACKET;
}

}  // namespace

// Takes one packet's payload either into a pending slot or, when probing, only into the packet
// buffer. A probe touches no slot, and out then points into that buffer, so its data lasts until
// the buffer is filled again. Returns 0 on a failed read or a probe without a result,
// TS_NEXT_PACKET when there is nothing to hand on, and another value when there is.
int TsParseEsPacket(TsParser* parser, Demuxer* demuxer, TsDemuxer* ts, TsEsPacket* p, TsEsStream* out,
                    BYTE* packet, int probe) {
  TsEsStream* es = p->es;
  ts->lastPid = p->pid;
  const TsStreamType kind = es->type == TS_SL_PES ? es->subtype : es->type;
  const bool isVideo = TsIsVideoType(kind);
  // Private stream 1 may hold AC-3, so it is treated as audio here although TsIsAudioType does not
  // list it.
  const bool isAudio = TsIsAudioType(kind) || es->type == TS_PES_PRIVATE1;
  const bool isCaption = IsCaptionType(es->type);
  const TsStreamType pmtType = TsPmtTypeForPid(parser, ts, p->pid);

  TsPendingSlot* slot = nullptr;
  int finished = 0;
  if (!probe) {
    slot = ChooseSlot(parser, demuxer, ts, p, isVideo, isAudio, isCaption, pmtType);
    if (!slot) {
      parser->Skip(p->remaining);
      return TS_NEXT_PACKET;
    }
    // A new PES start closes the previous one, the only way a video PES is finished here. The
    // result is kept so that the function can still report it when the new PES is not complete
    // itself.
    if (p->unitStart && slot->packet) finished = TsFinishPacket(demuxer, slot->ds, slot);
    if (!slot->packet) {
      slot->packet = TsTakePendingBuffer(slot);
      slot->offset = 0;
      if (!slot->packet) {
        std::fprintf(stderr, "fill_buffer, NEW_ADD_PACKET(%d)FAILED\n", slot->capacity);
        parser->Skip(p->remaining);
        return TS_NEXT_PACKET;
      }
    }
  }

  if (!p->unitStart)
    return Continuation(parser, demuxer, p, out, packet, probe, slot, ts, isVideo, isVideo || isAudio || isCaption);

  // PES start: the whole payload goes through the packet buffer.
  BYTE* payload = packet + p->payloadOffset;
  if (parser->ByteRead(payload, p->remaining) != S_OK) return 0;
  parser->Skip(0);
  out->type = es->type;
  out->subtype = es->subtype;
  out->pts = 0;
  out->size = 0;
  out->synced = 0;
  int r = TsParsePes(pmtType, payload, p->remaining, out, p->pmt, p->pid, parser);
  if (out->pts > 0 && (isVideo || isAudio)) out->synced = 1;
  out->pid = p->pid;
  // Sync is kept per PID: a timestamp or a random access point sets it, and it then holds for the
  // packets that follow.
  if (out->synced || p->randomAccess) es->synced = 1;
  if (out->type == TS_SL_PES && !es->synced) return probe ? 0 : TS_NEXT_PACKET;

  if (probe) {
    if (out->type == TS_TYPE_NONE) return 0;
    if (r == 1) {
      // Storing the type lets later continuation packets of this PID through, which Continuation
      // skips while the type is none.
      es->type = out->type;
      es->subtype = out->subtype;
      std::memset(out->language, 0, sizeof(out->language));
      if (TsIsAudioType(out->type == TS_SL_PES ? out->subtype : out->type)) {
        if (const char* lang = TsPmtLanguageForPid(parser, ts, p->pid)) std::memcpy(out->language, lang, 3);
      }
      return 1;
    }
    // The header gave no new type, but the PID's type is known from earlier, so the raw payload is
    // handed out under it.
    if (es->type == TS_TYPE_NONE) return TS_NEXT_PACKET;
    out->size = p->remaining;
    out->start = payload;
    return 1;
  }

  if (r == 0) {
    if (es->type == TS_TYPE_NONE) return finished > 0 ? finished : TS_NEXT_PACKET;
    out->size = p->remaining;
    out->start = payload;
  }
  // A pts of 0 means the PES brought none, so the last one is used. A real one is remembered for
  // the continuations.
  if (out->pts == 0) {
    out->pts = es->lastPts;
  } else {
    es->pts = es->lastPts = out->pts;
  }
  es->payloadSize = out->payloadSize;
  demuxer->filePosition = parser->GetPos() - out->size;

  if (out->size > 0 && GrowPending(slot, out->size)) {
    std::memcpy(slot->packet->buffer + slot->offset, out->start, size_t(out->size));
    slot->offset += out->size;
  }
  slot->packet->pts = out->pts;
  slot->packet->position = parser->GetPos();

  if (slot == &ts->pending[TS_SLOT_AUDIO]) {
    // A newly received broadcast time goes out with the next audio packet. The packet owns the
    // copy, and the flag is cleared only once the copy exists, so a failed malloc leaves the time
    // for a later packet.
    if (ts->newBroadcastTime) {
      SYSTEMTIME* copy = static_cast<SYSTEMTIME*>(std::malloc(sizeof(SYSTEMTIME)));
      if (copy) {
        *copy = ts->broadcastTime;
        std::free(slot->packet->broadcastTime);
        slot->packet->broadcastTime = copy;
        ts->newBroadcastTime = false;
      }
    }
    TsFinishPacket(demuxer, slot->ds, slot);
    return 1;
  }
  if (slot == &ts->pending[TS_SLOT_CAPTION]) {
    // A short caption can be complete in its first packet. With 400 bytes expected and 170
    // present, it stays pending until continuations bring the offset to 400.
    slot->packet->expectedLength = TsCaptionPesLength(out->start, out->size);
    if (slot->packet->expectedLength <= slot->offset) {
      TsFinishPacket(demuxer, slot->ds, slot);
      return 1;
    }
  }
  return finished > 0 ? finished : TS_NEXT_PACKET;
}
