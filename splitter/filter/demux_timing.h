// The timing rules of one demux step: preroll against the seek target, the
// running time base that turns stream time stamps into sample times, the
// re-basing of audio that runs backwards, and the clamp of the splitter's own
// time-shift window. Kept apart from the filter so that each rule can be
// driven packet by packet.
#pragma once

#include <atomic>

#include "packet/packet.h"

// What the step needs to know about the filter and the input.
struct DemuxTimingContext {
  REFERENCE_TIME firstTimeStamp = 0;  // of a stored input; 0 on live input
  REFERENCE_TIME seekStart = 0;       // start of the current segment
  bool timeShiftOn = false;
  REFERENCE_TIME timeShiftFirstTime = 0;
  REFERENCE_TIME timeShiftWindow = 0;
  bool paused = false;
};

// What the filter must do after the step, as bits.
enum DemuxTimingAction : unsigned {
  kActionNone = 0,
  kActionRebased = 1,          // raise EC_DELIVERY_RESTART, clear the parser's last video time
  kActionResyncSeek = 2,       // then raise EC_RESYNC_SEEK (live input)
  kActionTimeShiftFull = 4,    // raise EC_TIMESHIFT_FULL
  kActionTimeShiftLength = 8,  // the time-shift span is `timeShiftLength`
};

class CDemuxTiming {
 public:
  // State for a new run of the demux loop.
  void StartRun();
  // Times one packet; `base` is the run's time base, moved by re-basing.
  unsigned Apply(CPacket* packet, bool audio, REFERENCE_TIME& base, const DemuxTimingContext& context,
                 REFERENCE_TIME* timeShiftLength);
  // The audio pin's framing lets a frame at or after the target leave as a
  // normal sample: later untimed packets are then no preroll either.
  void ClearPrerollCarry() { m_prerollCarry.store(false, std::memory_order_relaxed); }

  bool FirstPacketPending() const { return m_firstPacket; }
  REFERENCE_TIME LastAudioTime() const { return m_lastAudioTime; }
  int AudioBackwardCount() const { return m_audioBackwardCount; }

 private:
  unsigned Rebase(bool live);
  // A stored stream's time stamp far from the one before on the same stream
  // is damage, not time that passed: the stream's time line goes on from
  // where it was, by a shift kept until the stamps come back.
  void FollowContent(CPacket* packet, bool audio);

  struct TimeLine {
    REFERENCE_TIME lastStamp = CPacket::INVALID_TIME;
    REFERENCE_TIME step = 0;   // the last ordinary step between stamps
    REFERENCE_TIME shift = 0;  // taken off every stamp
    bool behind = false;       // the stamp before lay far behind the last one
  };
  TimeLine m_lines[2];  // video, audio

  bool m_firstPacket = true;
  REFERENCE_TIME m_lastAudioTime = 0;
  int m_audioBackwardCount = 0;
  std::atomic<bool> m_prerollCarry{false};
};
