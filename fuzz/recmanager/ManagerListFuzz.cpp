// Any bytes as the record manager's reservation list: the poll, the full read
// and a cancel's rewrite. What the writer makes of a full read reads back to
// the same entries, and the poll of the rewrite finds what the poll found.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ListFileText.h"
#include "ReservationPoll.h"

namespace {

// 2026/12/15 12:00:00 in Tokyo (the tests' zone).
constexpr __time64_t kNow = 1797562800;

// The writer turns line ends inside a name into spaces, or they would split its entry.
CChannelItem AsWritten(CChannelItem item) {
  item.station = WithoutLineEnds(item.station);
  return item;
}

bool SameLists(const CList<CChannelItem>& a, const CList<CChannelItem>& b) {
  if (a.GetCount() != b.GetCount()) return false;
  POSITION pa = a.GetHeadPosition(), pb = b.GetHeadPosition();
  while (pa != nullptr && pb != nullptr) {
    if (!SameReservation(AsWritten(a.GetNext(pa)), b.GetNext(pb))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const PollOutcome polled = PollReservationBytes(bytes, kNow);

  CList<CChannelItem> all;
  ReadAllReservations(DecodeListFileBytes(bytes).lines, all);
  const std::string written = ListFileBytes(FormatReservationList(all));
  CList<CChannelItem> again;
  ReadAllReservations(DecodeListFileBytes(written).lines, again);
  if (!SameLists(all, again)) __builtin_trap();

  const PollOutcome repolled = PollReservationBytes(written, kNow);
  if (!!polled.pending.found != !!repolled.pending.found || polled.due != repolled.due) __builtin_trap();
  if (polled.pending.found) {
    if (!SameReservation(AsWritten(polled.pending.entry), repolled.pending.entry)) __builtin_trap();
    // The pending entry is in the full read, and a cancel takes out exactly one entry.
    if (!RemoveReservation(all, polled.pending.entry) || all.GetCount() + 1 != again.GetCount()) __builtin_trap();
  }
  return 0;
}
