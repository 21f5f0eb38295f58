// DemuxPacket life and the queue operations on a DemuxStream.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "parse/demuxer.h"

// The buffer gets eight zeroed bytes beyond capacity, so a reader that runs slightly over the end
// meets zeros. The packet starts with one reference, the caller's; null means an allocation
// failed.
DemuxPacket* NewDemuxPacket(int capacity) {
  DemuxPacket* p = static_cast<DemuxPacket*>(std::calloc(1, sizeof(DemuxPacket)));
  if (!p) return nullptr;
  p->buffer = static_cast<BYTE*>(std::malloc(size_t(capacity) + 8));
  if (!p->buffer) {
    std::free(p);
    return nullptr;
  }
  std::memset(p->buffer + capacity, 0, 8);
  p->length = capacity;
  p->capacity = capacity;
  p->refCount = 1;
  return p;
}

namespace {
// Enough for the packets a stream takes between two refills of its queue;
// the largest buffer kept bounds what the list holds.
constexpr int kMostKept = 8;
constexpr int kLargestKept = 256 * 1024;

void FreeKept(DemuxStream* ds) {
  while (DemuxPacket* p = ds->kept) {
    ds->kept = p->next;
    FreeDemuxPacket(p);
  }
  ds->keptCount = 0;
}
}  // namespace

// Takes a packet from the stream's kept list when there is one. The payload isn't cleared, only
// the eight bytes behind it, so the caller must fill all of length.
DemuxPacket* DemuxStreamNewPacket(DemuxStream* ds, int length) {
  DemuxPacket* p = ds->kept;
  if (!p) return NewDemuxPacket(length);
  ds->kept = p->next;
  --ds->keptCount;
  if (p->capacity < length) {
    BYTE* grown = static_cast<BYTE*>(std::realloc(p->buffer, size_t(length) + 8));
    // A failed realloc leaves the old buffer valid, so it is freed with its packet before a new
    // one is tried.
    if (!grown) {
      FreeDemuxPacket(p);
      return NewDemuxPacket(length);
    }
    p->buffer = grown;
    p->capacity = length;
  }
  std::memset(p->buffer + length, 0, 8);
  p->length = length;
  p->expectedLength = 0;
  p->pts = 0;
  p->position = 0;
  p->flags = 0;
  p->refCount = 1;
  p->next = nullptr;
  return p;
}

void DemuxStreamReleasePacket(DemuxStream* ds, DemuxPacket* packet) {
  if (!packet) return;
  // Only a packet that owns its buffer and has no other holder may be reused, or another user
  // would see its data change.
  if (packet->master || packet->refCount != 1 || ds->keptCount >= kMostKept || packet->capacity > kLargestKept) {
    FreeDemuxPacket(packet);
    return;
  }
  std::free(packet->broadcastTime);
  packet->broadcastTime = nullptr;
  // The link is reused for the kept list, so the packet must already be off the queue.
  packet->next = ds->kept;
  ds->kept = packet;
  ++ds->keptCount;
}

void FreeDemuxPacket(DemuxPacket* packet) {
  if (!packet) return;
  // A packet with a master holds one reference to it and doesn't free the buffer itself; the
  // master goes when its last reference is dropped.
  if (packet->master) {
    FreeDemuxPacket(packet->master);
    std::free(packet);
    return;
  }
  if (--packet->refCount > 0) return;
  std::free(packet->buffer);
  std::free(packet->broadcastTime);
  std::free(packet);
}

// Appends at the tail and takes over the caller's reference. The counters must follow the packet's
// length as it is now.
void DemuxStreamAddPacket(DemuxStream* ds, DemuxPacket* packet) {
  ds->queuedPackets += 1;
  ds->queuedBytes += packet->length;
  packet->next = nullptr;
  if (ds->last)
    ds->last->next = packet;
  else
    ds->first = packet;
  ds->last = packet;
}

void DemuxStreamFreePackets(CSplitterParserBase*, DemuxStream* ds) {
  for (DemuxPacket* p = ds->first; p;) {
    // The link has to be read before the packet is freed.
    DemuxPacket* next = p->next;
    FreeDemuxPacket(p);
    p = next;
  }
  if (ds->fragment) FreeDemuxPacket(ds->fragment);
  ds->fragment = nullptr;
  ds->first = ds->last = nullptr;
  ds->queuedPackets = 0;
  ds->queuedBytes = 0;
  if (ds->current) FreeDemuxPacket(ds->current);
  ds->current = nullptr;
  FreeKept(ds);
  ds->buffer = nullptr;
  // Equal position and size mean an empty buffer, so the next DemuxStreamGetData asks for a
  // refill.
  ds->bufferPos = ds->bufferSize;
  ds->pts = 0;
  ds->ptsBytes = 0;
}

// Hands out the unread rest of the current buffer without copying and marks it all as consumed.
// Returns its length, or -1 when no refill is possible.
int DemuxStreamGetData(Demuxer*, DemuxStream* ds, BYTE** out) {
  if (ds->bufferPos >= ds->bufferSize) {
    if (!DemuxStreamFill(ds)) {
      *out = nullptr;
      return -1;
    }
  }
  *out = ds->buffer + ds->bufferPos;
  int n = ds->bufferSize - ds->bufferPos;
  ds->bufferPos = ds->bufferSize;
  return n;
}

// The list holds name and value pairs closed by a null pointer. The first value for a name stays,
// and a repeat in any letter case returns 0.
int DemuxInfoAdd(Demuxer* demuxer, const char* name, const char* value) {
  int count = 0;
  if (demuxer->info) {
    for (; demuxer->info[count]; count += 2)
      if (strcasecmp(demuxer->info[count], name) == 0) return 0;
  }
  // Room for the new pair and the closing null: with one pair present, count is 2 and five slots
  // are needed.
  char** grown = static_cast<char**>(std::realloc(demuxer->info, sizeof(char*) * size_t(count + 3)));
  if (!grown) return 0;
  demuxer->info = grown;
  grown[count] = strdup(name);
  grown[count + 1] = strdup(value);
  grown[count + 2] = nullptr;
  return 1;
}
