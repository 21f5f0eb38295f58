// Cuts a stream of AAC bytes in ADTS framing into whole frames, one sample
// each: the audio pin's pending packet holds what is not yet a whole frame.
// A packet's time stamp belongs to the first frame that starts within its
// bytes, as a PES time stamp belongs to the first unit starting in the PES.
#pragma once

#include <cstdlib>
#include <functional>
#include <memory>

#include "packet/packet.h"

class CAdtsFramer {
 public:
  // Receives each whole frame; a result other than S_OK stops the cutting.
  using FrameSink = std::function<HRESULT(CPacket* frame)>;
  // Called when a frame leaves with its preroll mark dropped.
  using PrerollCleared = std::function<void()>;

  // Adds the packet's bytes and hands every whole frame to the sink. The
  // caller keeps the packet; its media type and broadcast time may move
  // into the framer.
  HRESULT Push(CPacket* packet, const FrameSink& sink, const PrerollCleared& prerollCleared);
  // Drops what is held (a flush: the broadcast time held goes too).
  void Reset() {
    m_pending.reset();
    m_carriedTime.reset();
  }
  bool HasPending() const { return m_pending != nullptr; }
  // True when the bytes open with an ADTS header of a frame longer than
  // they are: nothing can be cut before the bytes that follow them.
  static bool OpensLongerFrame(const BYTE* data, int size);
  int PendingSize() const { return m_pending ? m_pending->GetDataSize() : 0; }

 private:
  bool StartPending(CPacket* packet);
  void Append(CPacket* packet);
  HRESULT CutFrames(const FrameSink& sink, const PrerollCleared& prerollCleared);
  // Drops the held bytes up to the next sync behind the first byte; false
  // when there is none and everything held went (see DropPending).
  bool Resync();
  // Drops the held bytes but keeps their broadcast time for the next frame.
  void DropPending();

  struct FreeRecord {
    void operator()(SYSTEMTIME* record) const { std::free(record); }
  };
  std::unique_ptr<CPacket> m_pending;
  // Where in the held bytes the held time stamp applies: the first frame
  // starting at or after this offset takes it.
  int m_timeOffset = 0;
  // A broadcast time whose bytes were dropped, waiting for the next frame.
  std::unique_ptr<SYSTEMTIME, FreeRecord> m_carriedTime;
};
