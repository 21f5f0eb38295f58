// The record manager's rules over the bytes of Pelko.ksr and the time: which
// reservation is pending, whether it is due, how long until the next poll,
// and the file without a cancelled reservation. No file or window is touched.
#pragma once

#include <afx.h>

#include <string>

#include "ReservationListFile.h"

// The poll timer, and its periods while a reservation is pending or none is.
constexpr UINT_PTR kPollTimerId = 8282;
constexpr UINT kPendingPollMs = 10000;
constexpr UINT kIdlePollMs = 30000;
// The player is started this long before the start, and not within this long of the end.
constexpr __time64_t kDueLeadSeconds = 5;
// Larger files are no reservation list; they are neither read nor rewritten.
constexpr size_t kLargestReservationFile = 16 * 1024 * 1024;

// Due from kDueLeadSeconds before the start until kDueLeadSeconds before the end.
BOOL IsReservationDue(__time64_t start, __time64_t end, __time64_t now);
// The same of an entry, whose local start and end land in start and end.
BOOL IsEntryDue(const CChannelItem& entry, __time64_t now, __time64_t& start, __time64_t& end);

struct PollOutcome {
  PendingReservation pending;  // found: the first entry of the file that has not ended
  BOOL due = FALSE;
  __time64_t start = 0, end = 0;  // of the pending entry, as calendar times
  UINT nextPollMs = kIdlePollMs;
};

// One poll over the file's bytes; a missing file is an empty string.
PollOutcome PollReservationBytes(const std::string& bytes, __time64_t now);

// Removes the first entry that names the same station, channel, start and
// end as entry; FALSE, leaving the list alone, when there is none.
BOOL RemoveReservation(CList<CChannelItem>& list, const CChannelItem& entry);
