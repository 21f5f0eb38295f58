// Runs the parser object the way the demux loop does and collects what
// FetchPacket hands out, by kind.
#pragma once

#include <memory>
#include <vector>

#include "packet/packet_queue.h"
#include "parse/mpeg_splitter_parser.h"
#include "test_support.h"

struct FetchedPacket {
  DWORD track;
  DWORD kind;
  REFERENCE_TIME start;
  BOOL syncPoint;
  int timeStampBreak;
  ByteVector data;
  bool hasBroadcastTime;
  SYSTEMTIME broadcastTime;
};

struct ParserRun {
  // Stored: the parser over all bytes. Live: the reader reports an unbounded
  // length and `chunk` bytes arrive whenever the parser has nothing ready.
  explicit ParserRun(ByteVector bytes, bool live = false, size_t chunk = 0);
  ~ParserRun();

  // Fetches until the input is used up; the time base follows the live rule
  // (first timed packet) or is the input's first time stamp.
  void FetchAll();
  std::vector<FetchedPacket> OfKind(DWORD kind) const;
  // The audio samples after the output queue merged continuations into
  // their timed packets.
  std::vector<ByteVector> AudioSamples() const;

  MemoryAsyncReader reader;
  FakeOwner owner;
  HRESULT constructed = E_FAIL;
  std::unique_ptr<CMpegSplitterParser> parser;
  std::vector<FetchedPacket> packets;
  REFERENCE_TIME base = 0;
  bool live;
  size_t chunk;
  size_t arrived = 0;
};
