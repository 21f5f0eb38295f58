/*
 * Judges reservations from bytes and a time passed in by the caller, so the poll keeps no state
 * between calls.
 */
#include "ReservationPoll.h"

#include "ListFileText.h"
#include "ReservationChecks.h"

BOOL IsReservationDue(__time64_t start, __time64_t end, __time64_t now) {
  // With start 100 and end 200, now may run from 95 to 194; at 195 the sum reaches the end.
  return start <= now + kDueLeadSeconds && now + kDueLeadSeconds < end;
}

BOOL IsEntryDue(const CChannelItem& entry, __time64_t now, __time64_t& start, __time64_t& end) {
  start = LocalTimeOf(entry.start);
  end = LocalTimeOf(entry.end);
  return IsReservationDue(start, end, now);
}

PollOutcome PollReservationBytes(const std::string& bytes, __time64_t now) {
  PollOutcome outcome;
  // Returns the defaults: nothing found, not due, idle period.
  if (bytes.empty() || bytes.size() > kLargestReservationFile) return outcome;
  outcome.pending = FindPendingReservation(DecodeListFileBytes(bytes).lines, now);
  if (!outcome.pending.found) return outcome;
  outcome.due = IsEntryDue(outcome.pending.entry, now, outcome.start, outcome.end);
  outcome.nextPollMs = kPendingPollMs;
  return outcome;
}

BOOL RemoveReservation(CList<CChannelItem>& list, const CChannelItem& entry) {
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
    // GetNext moves pos on, so the matching node's position must be kept for RemoveAt.
    const POSITION at = pos;
    if (SameReservation(list.GetNext(pos), entry)) {
      list.RemoveAt(at);
      return TRUE;
    }
  }
  return FALSE;
}
