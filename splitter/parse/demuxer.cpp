/*
 * Creates, fills, drains and frees a demultiplexer record with its three packet queues. A take
 * first releases the stream's previous packet, then unlinks the queue's head and makes it current,
 * so a buffer handed out lasts until the next take on that stream. DemuxStreamFill reads more
 * input through DemuxerFillBuffer while its own queue is empty, whereas DemuxStreamTakePacket
 * works on what is already queued. FreeDemuxer undoes all of it and also accepts a record that
 * NewDemuxer could not finish.
 */
#include "parse/demuxer.h"

#include <cstdlib>
#include <cstring>

#include "parse/audio_file_demux.h"
#include "parse/ts_demux.h"

Demuxer* NewDemuxer(CSplitterParserBase* parser, int type, int audioId, int videoId, int captionId) {
  // calloc leaves the stream pointers null and both header tables empty, which FreeDemuxer relies
  // on when one of the streams below cannot be allocated.
  Demuxer* d = static_cast<Demuxer*>(std::calloc(1, sizeof(Demuxer)));
  if (!d) return nullptr;
  d->endPosition = parser ? parser->GetLength() : 0;
  d->type = type;
  d->seekable = TRUE;
  d->parser = parser;
  d->audio = NewDemuxStream(d, audioId);
  d->video = NewDemuxStream(d, videoId);
  d->caption = NewDemuxStream(d, captionId);
  if (!d->audio || !d->video || !d->caption) {
    FreeDemuxer(parser, d);
    return nullptr;
  }
  return d;
}

DemuxStream* NewDemuxStream(Demuxer* demuxer, int id) {
  DemuxStream* ds = static_cast<DemuxStream*>(std::calloc(1, sizeof(DemuxStream)));
  if (!ds) return nullptr;
  ds->id = id;
  ds->demuxer = demuxer;
  return ds;
}

static StreamHeader* NewHeader(StreamHeader** table, int number) {
  // The tables have 256 entries. Asking again for a number returns the header made before, with
  // its fields intact.
  if (number < 0 || number > 255) return nullptr;
  if (!table[number]) table[number] = static_cast<StreamHeader*>(std::calloc(1, sizeof(StreamHeader)));
  return table[number];
}

StreamHeader* NewAudioHeader(Demuxer* demuxer, int number) { return NewHeader(demuxer->audioHeaders, number); }
StreamHeader* NewVideoHeader(Demuxer* demuxer, int number) { return NewHeader(demuxer->videoHeaders, number); }

static void FreeDemuxStream(CSplitterParserBase* parser, DemuxStream* ds) {
  if (!ds) return;
  DemuxStreamFreePackets(parser, ds);
  std::free(ds);
}

void FreeDemuxer(CSplitterParserBase* parser, Demuxer* demuxer) {
  if (!demuxer) return;
  // The type-specific close runs before the headers and streams are freed, while the record is
  // still whole.
  if (demuxer->type == DEMUXER_TYPE_TS || demuxer->type == DEMUXER_TYPE_TS_ALT) TsCloseDemuxer(demuxer);
  if (demuxer->type == DEMUXER_TYPE_AUDIO_FILE) DemuxAudioClose(demuxer);
  for (int i = 0; i < 256; ++i) {
    if (StreamHeader* h = demuxer->audioHeaders[i]) {
      std::free(h->waveFormat);
      std::free(h);
    }
    if (StreamHeader* h = demuxer->videoHeaders[i]) {
      std::free(h->bih);
      std::free(h);
    }
  }
  FreeDemuxStream(parser, demuxer->audio);
  FreeDemuxStream(parser, demuxer->video);
  FreeDemuxStream(parser, demuxer->caption);
  if (demuxer->info) {
    for (char** p = demuxer->info; *p; ++p) std::free(*p);
    std::free(demuxer->info);
  }
  if (parser) {
    delete[] parser->m_accessUnit;
    parser->m_accessUnit = nullptr;
    parser->ResetAccessUnit();
    // The parser may be attached to another demultiplexer, for instance when a half-built one is
    // freed, and that link must survive.
    if (parser->m_demuxer == demuxer) parser->m_demuxer = nullptr;
  }
  std::free(demuxer);
}

bool DemuxerFillBuffer(Demuxer* demuxer, DemuxStream* stream) {
  switch (demuxer->type) {
    case DEMUXER_TYPE_TS:
    case DEMUXER_TYPE_TS_ALT:
      return TsFillBuffer(demuxer->parser, demuxer) != 0;
    case DEMUXER_TYPE_AUDIO_FILE:
      return DemuxAudioFillBuffer(demuxer->parser, stream) != 0;
    default:
      return false;
  }
}

static void ReleaseCurrent(DemuxStream* ds) {
  DemuxStreamReleasePacket(ds, ds->current);
  ds->current = nullptr;
}

static void TakeFirst(DemuxStream* ds) {
  DemuxPacket* p = ds->first;
  ds->buffer = p->buffer;
  ds->bufferPos = 0;
  ds->bufferSize = p->length;
  ds->pos = p->position;
  ds->dpos += p->length;
  ds->packs += 1;
  // A pts of 0 means none: the stream keeps the last known pts and ptsBytes goes on counting from
  // it. A stamped packet of 500 bytes followed by an unstamped one of 300 leaves ptsBytes at 800.
  if (p->pts != 0) {
    ds->pts = p->pts;
    ds->ptsBytes = 0;
  }
  ds->ptsBytes += p->length;
  ds->flags = p->flags;
  ds->queuedBytes -= p->length;
  ds->current = p;
  ds->first = p->next;
  // An emptied queue must clear last too, or it would still point at the packet just taken.
  if (!ds->first) ds->last = nullptr;
  ds->queuedPackets -= 1;
}

bool DemuxStreamFill(DemuxStream* ds) {
  ReleaseCurrent(ds);
  ds->eof = FALSE;
  Demuxer* d = ds->demuxer;
  while (true) {
    if (ds->first) {
      TakeFirst(ds);
      return true;
    }
    // Without this bound, waiting for a stream that gets no packets could pile up the whole input
    // in the other queues. Reaching it is reported as eof.
    if (d->audio->queuedPackets >= kDemuxMaxPackets || d->audio->queuedBytes >= kDemuxMaxBytes ||
        d->video->queuedPackets >= kDemuxMaxPackets || d->video->queuedBytes >= kDemuxMaxBytes)
      break;
    if (!DemuxerFillBuffer(d, ds)) break;
  }
  ds->eof = TRUE;
  ds->bufferPos = ds->bufferSize = 0;
  ds->buffer = nullptr;
  ds->current = nullptr;
  return false;
}

BYTE* DemuxStreamTakePacket(DemuxStream* ds, int* length, SYSTEMTIME** broadcastTime) {
  ReleaseCurrent(ds);
  if (broadcastTime) *broadcastTime = nullptr;
  if (!ds->first) {
    *length = 0;
    return nullptr;
  }
  TakeFirst(ds);
  ds->bufferPos = ds->bufferSize;  // handed out whole
  *length = ds->current->length;
  if (broadcastTime) *broadcastTime = ds->current->broadcastTime;
  return ds->current->buffer;
}
