#include "filter/demux_timing.h"

#include <algorithm>

namespace {

constexpr REFERENCE_TIME kOneSecond = 10000000;
constexpr REFERENCE_TIME kInvalid = CPacket::INVALID_TIME;
// Further than this from the stamp before on the same stream, a stamp is a
// jump: a stream's stamps follow each other by a fraction of a second.
constexpr REFERENCE_TIME kLongestStep = 3 * kOneSecond;

}  // namespace

void CDemuxTiming::StartRun() {
  m_firstPacket = true;
  m_lastAudioTime = 0;
  m_audioBackwardCount = 0;
  m_prerollCarry = false;
  m_lines[0] = m_lines[1] = TimeLine();
}

void CDemuxTiming::FollowContent(CPacket* packet, bool audio) {
  TimeLine& line = m_lines[audio ? 1 : 0];
  const REFERENCE_TIME t = packet->m_start;
  if (line.lastStamp != kInvalid) {
    const REFERENCE_TIME step = t - line.lastStamp;
    if (step < -kLongestStep && line.shift == 0 && !line.behind) {
      // One stamp far back is damage, and the next one is measured from the
      // stamp before it; a second in a row is left to the rules for stamps
      // that run backwards.
      line.behind = true;
      return;
    }
    if (step > kLongestStep || (step < -kLongestStep && line.shift > 0)) {
      // Jumped ahead, or back from a jump ahead: one ordinary step on from
      // the last packet.
      line.shift = std::max<REFERENCE_TIME>(0, line.shift + step - line.step);
    } else if (step > 0) {
      line.step = step;
    }
  }
  line.behind = false;
  line.lastStamp = t;
  packet->m_start -= line.shift;
  if (packet->m_stop != kInvalid) packet->m_stop -= line.shift;
}

unsigned CDemuxTiming::Rebase(bool live) {
  m_audioBackwardCount = 0;
  return live ? kActionRebased | kActionResyncSeek : kActionRebased;
}

unsigned CDemuxTiming::Apply(CPacket* packet, bool audio, REFERENCE_TIME& base, const DemuxTimingContext& context,
                             REFERENCE_TIME* timeShiftLength) {
  unsigned actions = kActionNone;
  const REFERENCE_TIME first = context.firstTimeStamp;
  const bool live = first == 0;

  if (!live && packet->m_start != 0 && packet->m_start != kInvalid) FollowContent(packet, audio);

  // Preroll against the seek target, on stored input.
  if (!live) {
    if (packet->m_start != kInvalid) {
      // The carry is a plain flag that the audio pin may also clear: written
      // only when it changes, since a locked write for every packet waits
      // for the packet's data to leave the store buffer.
      const bool carry = packet->m_start - first < context.seekStart;
      if (carry) {
        packet->m_preroll = TRUE;
        packet->m_stop = packet->m_start + 1;
      }
      if (m_prerollCarry.load(std::memory_order_relaxed) != carry)
        m_prerollCarry.store(carry, std::memory_order_relaxed);
    } else if (m_prerollCarry.load(std::memory_order_relaxed)) {
      packet->m_preroll = TRUE;
    }
  }

  // On live input the run's first timed packet fixes the base.
  if (m_firstPacket && live && packet->m_start != 0 && packet->m_start != kInvalid) {
    m_firstPacket = false;
    if (base == 0) base = packet->m_start;
  }

  if (packet->m_start != 0 && packet->m_start != kInvalid) {
    const REFERENCE_TIME t = packet->m_start;
    if (t >= base) {
      packet->m_start -= base;
      packet->m_stop -= base;
      if (audio) {
        if (packet->m_start < m_lastAudioTime) {
          if (m_audioBackwardCount >= 3) {
            // The fourth backward packet in a row: a new time line.
            actions |= Rebase(live);
            base += packet->m_start;
            m_lastAudioTime = 0;
          } else {
            ++m_audioBackwardCount;
          }
        } else {
          m_audioBackwardCount = 0;
          m_lastAudioTime = packet->m_start;
        }
      }
    } else {
      if (!audio || t + kOneSecond >= base) {
        packet->m_start = 0;
        packet->m_stop = 1;
        packet->m_syncPoint = FALSE;
      } else if (++m_audioBackwardCount >= 3) {
        actions |= Rebase(live);
        base = t;
        m_lastAudioTime = -1;
      }
      if (audio) {
        // Late audio continues the time line at the last good audio time,
        // which is already relative to the base.
        packet->m_start = m_lastAudioTime;
        packet->m_stop = m_lastAudioTime + 1;
      }
    }
    if (packet->m_start < context.seekStart) {
      packet->m_preroll = TRUE;
      packet->m_syncPoint = FALSE;
      packet->m_start = -1;
      packet->m_stop = 0;
    }
  }

  // The splitter's own time-shift window.
  if (context.timeShiftOn && packet->m_start != kInvalid && packet->m_start > context.timeShiftFirstTime) {
    REFERENCE_TIME length = packet->m_start - context.timeShiftFirstTime;
    if (length > context.timeShiftWindow) {
      length = context.timeShiftWindow + 1;
      if (context.paused) actions |= kActionTimeShiftFull;
    }
    *timeShiftLength = length;
    actions |= kActionTimeShiftLength;
  }
  return actions;
}
