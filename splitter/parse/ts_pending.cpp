// Per-PID records, pending packets and the demultiplexer's read, reset and
// time-stamp scan steps.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "parse/ts_demux.h"

TsEsStream* TsNewEsStream(TsDemuxer* ts, int pid) {
  TsEsStream* es = new (std::nothrow) TsEsStream();
  if (!es) return nullptr;
  std::memset(es, 0, sizeof(*es));
  es->type = es->subtype = TS_TYPE_NONE;
  es->continuityCounter = -1;
  es->pid = pid;
  ts->pids[pid].reset(es);
  return es;
}

namespace {

// Keeps a packet whose data went elsewhere as the slot's spare, emptied.
void KeepSpare(TsPendingSlot* slot, DemuxPacket* p) {
  if (slot->spare || p->master || p->refCount != 1) {
    FreeDemuxPacket(p);
    return;
  }
  std::free(p->broadcastTime);
  p->broadcastTime = nullptr;
  p->expectedLength = 0;
  p->pts = 0;
  p->position = 0;
  p->flags = 0;
  p->next = nullptr;
  slot->spare = p;
}

}  // namespace

DemuxPacket* TsTakePendingBuffer(TsPendingSlot* slot) {
  DemuxPacket* p = slot->spare;
  slot->spare = nullptr;
  return p ? p : NewDemuxPacket(slot->capacity);
}

int TsFinishPacket(Demuxer*, DemuxStream* ds, TsPendingSlot* slot) {
  DemuxPacket* p = slot->packet;
  int offset = slot->offset;
  slot->packet = nullptr;
  slot->offset = 0;
  if (!p) return 0;
  if (offset < 1) {
    KeepSpare(slot, p);
    return 0;
  }
  // The queue gets a packet of the PES's own size; the slot keeps the large
  // buffer for the next PES, so a stream in flow allocates only what it queues.
  if (DemuxPacket* whole = DemuxStreamNewPacket(ds, offset)) {
    std::memcpy(whole->buffer, p->buffer, size_t(offset));
    whole->expectedLength = p->expectedLength;
    whole->pts = p->pts;
    whole->position = p->position;
    whole->flags = p->flags;
    whole->broadcastTime = p->broadcastTime;
    p->broadcastTime = nullptr;
    KeepSpare(slot, p);
    DemuxStreamAddPacket(ds, whole);
    return offset;
  }
  if (BYTE* cut = static_cast<BYTE*>(std::realloc(p->buffer, size_t(offset) + 8))) {
    p->buffer = cut;
    p->capacity = offset;
  }
  std::memset(p->buffer + offset, 0, 8);
  p->length = offset;
  DemuxStreamAddPacket(ds, p);
  return offset;
}

void TsFlushPendingPackets(TsDemuxer* ts) {
  for (TsPendingSlot& slot : ts->pending)
    if (slot.packet && slot.offset >= 1 && slot.ds) TsFinishPacket(nullptr, slot.ds, &slot);
}

void TsDropPendingPackets(TsDemuxer* ts, bool audio, bool video, bool caption) {
  const bool drop[3] = {audio, video, caption};
  for (int i = 0; i < 3; ++i) {
    if (!drop[i]) continue;
    FreeDemuxPacket(ts->pending[i].packet);
    ts->pending[i].packet = nullptr;
    ts->pending[i].offset = 0;
  }
}

void TsResetForSeek(TsParser* parser) {
  Demuxer* d = parser->m_demuxer;
  if (!d || !d->priv) return;
  TsDemuxer* ts = static_cast<TsDemuxer*>(d->priv);
  d->audio->pts = d->video->pts = d->caption->pts = 0;
  ts->bytesWithoutSync = 0;
  TsFlushPendingPackets(ts);
  TsDropPendingPackets(ts, d->audio->header != nullptr, d->video->header != nullptr, d->caption->id > 0);
  TsResetEsStreams(ts);
  if (d->audio->header) DemuxStreamFreePackets(parser, d->audio);
  if (d->video->header) DemuxStreamFreePackets(parser, d->video);
  DemuxStreamFreePackets(parser, d->caption);
}

int TsFillBuffer(TsParser* parser, Demuxer* demuxer) {
  TsDemuxer* ts = static_cast<TsDemuxer*>(demuxer->priv);
  TsEsStream scratch = {};
  return -TsParse(parser, demuxer, &scratch, ts->packetBuffer, 0);
}

int TsScanTimes(TsParser* parser, LONGLONG from, LONGLONG to) {
  Demuxer* d = parser->m_demuxer;
  if (!d || !d->priv) return 0;
  TsDemuxer* ts = static_cast<TsDemuxer*>(d->priv);
  parser->Seek(from);
  ts->bytesWithoutSync = 0;
  if (to > parser->GetLength()) to = parser->GetLength();
  // Stamps count by the content's time: one damaged stamp, or a run of them
  // moved hours ahead, would make the stream that long. A stamp counts only
  // beside a neighbour close to it, and the last time moves on no faster
  // than the bytes read allow at the lowest rate a service is sent at.
  const REFERENCE_TIME kNeighbourDistance = 30000000;
  const LONGLONG kLowestBytesPerSecond = 4000;
  REFERENCE_TIME previous = -1;
  while (parser->GetPos() < to && !parser->IsEnd()) {
    TsEsStream es = {};
    if (!TsParse(parser, d, &es, ts->packetBuffer, 1) || !es.synced) continue;
    const REFERENCE_TIME t = REFERENCE_TIME(double(es.pts) * 10000000.0);
    const bool confirmed = previous >= 0 && t - previous <= kNeighbourDistance && previous - t <= kNeighbourDistance;
    const REFERENCE_TIME neighbour = previous;
    previous = t;
    if (!confirmed) continue;
    if (parser->m_firstTime == 0x7FFFFFFFFFFFFFFFLL) {
      parser->m_firstTime = neighbour;
      parser->m_firstTimePos = parser->GetPos();
    }
    const LONGLONG since = parser->GetPos() - std::max(parser->m_lastTimePos, parser->m_firstTimePos);
    const REFERENCE_TIME reach = std::max(parser->m_lastTime, parser->m_firstTime) + kNeighbourDistance +
                                 since * 10000000 / kLowestBytesPerSecond;
    if (t > parser->m_firstTime && t > parser->m_lastTime && t <= reach) {
      parser->m_lastTime = t;
      parser->m_lastTimePos = parser->GetPos();
    }
  }
  return 0;
}
