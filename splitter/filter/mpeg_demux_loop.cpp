// The demux steps of CMpegSplitterFilter on the demux thread: where a stored
// stream is entered for a start time, how the loop paces live input, and what
// each packet goes through between the parser and the output pins.
#include <algorithm>
#include <climits>

#include "filter/mpeg_splitter_filter.h"
#include "filter/splitter_output_pin.h"
#include "parse/audio_file_demux.h"
#include "parse/mpeg_splitter_parser.h"
#include "parse/ts_demux.h"

namespace {

constexpr REFERENCE_TIME kOneSecond = 10000000;
constexpr REFERENCE_TIME kHalfSecond = 5000000;
constexpr int kSeekAttempts = 10;
constexpr LONGLONG kLoopReadSize = 2068;  // eleven 188-byte packets
// Live pacing: after each delivered step, after a step that found nothing,
// and while less than a read has arrived (the reader's 1 ms and the loop's 10).
constexpr DWORD kLiveStepMs = 10;
constexpr DWORD kEmptyStepMs = 1;
constexpr DWORD kShortOfDataMs = 11;

}  // namespace

bool CMpegSplitterFilter::DemuxInit() {
  if (m_parser == nullptr) return false;
  m_seekBase = 0;
  return true;
}

void CMpegSplitterFilter::DemuxSeek(REFERENCE_TIME start) {
  CMpegSplitterParser* parser = m_parser.get();
  if (parser->StreamList(0).empty() && parser->StreamList(1).empty() && parser->StreamList(2).empty()) return;
  m_seekBase = 0;

  if (parser->IsLive()) {
    if (parser->Kind() == kParserAudioFile) DemuxAudioSeek(parser, start, 0);
    return;
  }

  TsResetForSeek(parser);
  const REFERENCE_TIME duration = m_duration;
  const LONGLONG length = parser->GetLength();
  if (start <= kOneSecond || duration <= 0) {
    parser->Seek(0);
    TsResetForSeek(parser);
    return;
  }

  const LONGLONG estimate = static_cast<LONGLONG>(static_cast<double>(start) / duration * length);
  const REFERENCE_TIME target = start - kOneSecond;
  const REFERENCE_TIME lowerBound = target - kHalfSecond;
  LONGLONG best = LLONG_MAX;

  for (int list = 0; list < 2; ++list) {
    for (const StreamEntry& stream : parser->StreamList(list)) {
      CSplitterOutputPin* pin = GetOutputPin(stream.TrackNumber());
      if (pin == nullptr || !pin->IsConnected()) continue;
      parser->Seek(estimate);
      REFERENCE_TIME previous = CPacket::INVALID_TIME;
      for (int attempt = 0; attempt < kSeekAttempts; ++attempt) {
        REFERENCE_TIME t = parser->NextTimeStamp(stream.TrackNumber());
        if (t < 0) break;
        REFERENCE_TIME d = t - target;
        if (d > 0 && d == previous) d = kOneSecond;
        bool found = (t >= lowerBound && t <= target) || (previous != CPacket::INVALID_TIME && previous > 0 && d < 0);
        if (found) {
          if (parser->GetPos() <= best) best = parser->GetPos();
          m_seekBase = parser->FirstTimeStamp();
          break;
        }
        LONGLONG back = static_cast<LONGLONG>(static_cast<double>(d) / duration * length);
        parser->Seek(parser->GetPos() - back);
        previous = d;
      }
    }
  }

  LONGLONG position = best;
  if (best == LLONG_MAX) {
    // No stream reached the target: the proportional estimate, with a base
    // that plays the next time stamp at the target.
    position = static_cast<LONGLONG>(static_cast<double>(target) / duration * length);
    parser->Seek(position);
    for (int list = 0; list < 3; ++list) {
      if (parser->StreamList(list).empty()) continue;
      REFERENCE_TIME t = parser->NextTimeStamp(parser->StreamList(list).front().TrackNumber());
      m_seekBase = t + (parser->FirstTimeStamp() - target);
      break;
    }
  }
  parser->Seek(position);
  TsResetForSeek(parser);
}

bool CMpegSplitterFilter::DemuxLoop() {
  CMpegSplitterParser* parser = m_parser.get();
  REFERENCE_TIME base = m_seekBase != 0 ? m_seekBase : parser->FirstTimeStamp();

  parser->ResetFetchState();
  m_timing.StartRun();
  m_runEvent.Set();
  NotifyEvent(EC_DELIVERY_RESTART, 0, 0);
  TsResetForSeek(parser);

  const bool live = parser->IsLive();
  int emptySteps = 0;  // in a row, none of them taking input
  while (!CheckRequest(nullptr)) {
    if (!m_runEvent.Check()) {
      WakeDeliveryThreads();
      m_runEvent.Wait();
    }
    HRESULT r = parser->WaitAvailable(kLoopReadSize, 0);
    if (r != S_OK) {
      if (FAILED(r)) {
        // The end of a stored input: what the parser still holds, and the
        // last bytes short of a whole read, go out before the end of stream.
        // A step that hands on nothing may have flushed the last packets
        // into their stream without taking them (bytes without a sync byte
        // after the data leave them pending up to the end): the next step
        // takes them. Two such steps in a row end it.
        int idle = 0;
        while (!CheckRequest(nullptr) && idle < 2) {
          const CMpegSplitterParser::InputMark before = parser->Mark();
          const int n = DemuxNextPacket(base);
          if (n < 0) break;
          idle = n == 0 || !(parser->Mark() == before) ? 0 : idle + 1;
        }
        break;
      }
      // The reader's short wait for data and the loop's pause, in one sleep.
      IdleFor(kShortOfDataMs);
      continue;
    }
    const CMpegSplitterParser::InputMark before = parser->Mark();
    int n = DemuxNextPacket(base);
    if (n != 1) emptySteps = 0;
    if (n == 1) {
      // A step that took input and found nothing to hand on (a unit before
      // the first delimiter, a caption before the seek target) is followed
      // at once: the data is there. Only a step that found nothing waits: on
      // live input it stands at the live edge, where the next bytes come at
      // the broadcast rate, so each further empty step waits twice as long,
      // up to the live pace.
      if (parser->Mark() != before) {
        emptySteps = 0;
      } else if (live && parser->CacheRefillFailed()) {
        // The step stopped at a read the input could not fill yet: fewer
        // bytes than a read have arrived, the same wait as above.
        emptySteps = 0;
        IdleFor(kShortOfDataMs);
      } else {
        const DWORD ms = live ? std::min<DWORD>(kEmptyStepMs << emptySteps, kLiveStepMs) : kEmptyStepMs;
        if (ms < kLiveStepMs) ++emptySteps;
        IdleFor(ms);
      }
    } else if (n < 0) {
      break;
    } else if (live) {
      IdleFor(kLiveStepMs);
    }
  }
  return true;
}

void CMpegSplitterFilter::IdleFor(DWORD ms) {
  WakeDeliveryThreads();
  Sleep(ms);
}

void CMpegSplitterFilter::RaiseTimingEvents(unsigned actions) {
  if (actions & kActionRebased) {
    m_parser->ClearLastVideoTime();
    NotifyEvent(EC_DELIVERY_RESTART, 0, 0);
  }
  if (actions & kActionResyncSeek) NotifyEvent(EC_RESYNC_SEEK, 0, 0);
  if (actions & kActionTimeShiftFull) NotifyEvent(EC_TIMESHIFT_FULL, 0, 0);
}

int CMpegSplitterFilter::DemuxNextPacket(REFERENCE_TIME& base) {
  CMpegSplitterParser* parser = m_parser.get();
  if (parser->Kind() != kParserTransportStream) {
    // The audio-file demultiplexer has no packet fetch: nothing will ever be
    // ready, so the thread sleeps until its next command instead of spinning.
    WaitForSingleObject(GetRequestHandle(), INFINITE);
    return 1;
  }
  CPacket* packet = Packets().Take();
  DWORD track = 0;
  if (parser->FetchPacket(packet, &track, base) == 1) {
    Packets().GiveBack(packet);
    return 1;
  }
  CSplitterOutputPin* pin = DemuxOutputPin(track);
  if (pin == nullptr || !pin->IsConnected()) {
    delete packet;
    return 0;
  }
  bool audio = std::u16string_view(pin->Name()) == u"Audio";

  DemuxTimingContext context;
  context.firstTimeStamp = parser->FirstTimeStamp();
  context.seekStart = m_currentStart;
  context.timeShiftOn = IsTimeShiftOn();
  context.timeShiftFirstTime = TimeShiftFirstTime();
  context.timeShiftWindow = Duration();
  context.paused = m_State == State_Paused;
  REFERENCE_TIME length = 0;
  unsigned actions = m_timing.Apply(packet, audio, base, context, &length);
  if (actions & kActionTimeShiftLength) m_timeShiftSpan = length;
  RaiseTimingEvents(actions);

  packet->m_trackNumber = track;
  if (FAILED(DeliverPacket(packet))) delete packet;
  return 0;
}
