/*
 * Drives a parser over bytes in memory and copies each fetched packet into a plain record. The
 * constructor sets up reader and parser, and FetchAll rewinds and fetches until the input is used
 * up. OfKind and AudioSamples only read the collected records, so they give nothing before
 * FetchAll has run.
 */
#include "parser_fetch_support.h"

#include "parse/ts_demux.h"

ParserRun::ParserRun(ByteVector bytes, bool liveInput, size_t chunkBytes)
    : reader(bytes, liveInput), live(liveInput), chunk(chunkBytes) {
  const size_t total = bytes.size();
  // Live input starts with four chunks, so 1000-byte chunks of a 10000-byte input give 4000 at
  // first; a chunk of 0 delivers everything at once. The bytes arrive before the parser is
  // constructed.
  arrived = live ? (chunk ? std::min(chunk * 4, total) : total) : total;
  if (live) reader.Arrive(arrived);
  parser = std::make_unique<CMpegSplitterParser>(&owner, &reader, &constructed, 0, 0, live);
}

ParserRun::~ParserRun() = default;

void ParserRun::FetchAll() {
  // What the demux loop does before each run.
  parser->Seek(0);
  TsResetForSeek(parser.get());
  parser->ResetFetchState();
  base = live ? 0 : parser->FirstTimeStamp();
  const size_t total = reader.Total();
  // Nothing ready while the reader stands still and no more data comes: the end.
  int idle = 0;
  while (idle < 3) {
    auto packet = std::make_unique<CPacket>();
    DWORD track = 0;
    const LONGLONG before = parser->GetPos();
    if (parser->FetchPacket(packet.get(), &track, base) != 0) {
      if (live && arrived < total) {
        arrived = std::min(total, arrived + (chunk ? chunk : total));
        reader.Arrive(arrived);
        idle = 0;
      } else {
        // A failed fetch that still moved the position restarts the count, as the parser is making
        // progress.
        idle = parser->GetPos() == before ? idle + 1 : 0;
      }
      continue;
    }
    idle = 0;
    // The packet that sets the live base was itself fetched with base 0; only later fetches use
    // the new one.
    if (live && base == 0 && packet->m_start != 0 && packet->m_start != CPacket::INVALID_TIME) base = packet->m_start;
    FetchedPacket f{track, packet->m_kind, packet->m_start, packet->m_syncPoint, packet->m_timeStampBreak, {}, false, {}};
    f.data.assign(packet->m_data, packet->m_data + packet->m_size);
    if (packet->m_broadcastTime) {
      f.hasBroadcastTime = true;
      f.broadcastTime = *packet->m_broadcastTime;
    }
    packets.push_back(std::move(f));
  }
}

std::vector<FetchedPacket> ParserRun::OfKind(DWORD kind) const {
  std::vector<FetchedPacket> out;
  for (const FetchedPacket& p : packets)
    if (p.kind == kind) out.push_back(p);
  return out;
}

std::vector<ByteVector> ParserRun::AudioSamples() const {
  CPacketQueue queue;
  for (const FetchedPacket& f : OfKind(kPacketAudio)) {
    CPacket* p = new CPacket;
    p->m_start = f.start;
    // A packet without a sync point is offered as a continuation; the queue merges it only if its
    // start is also INVALID_TIME.
    p->m_appendable = !f.syncPoint;
    p->SetSize(int(f.data.size()));
    std::copy(f.data.begin(), f.data.end(), p->m_data);
    queue.Add(p);
  }
  std::vector<ByteVector> out;
  while (queue.GetCount() > 0) {
    CPacket* p = queue.Remove();
    out.emplace_back(p->m_data, p->m_data + p->m_size);
    delete p;
  }
  return out;
}
