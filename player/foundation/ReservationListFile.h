// The text of the reservation list file "Pelko.ksr": the player writes it when
// its main window closes and reads it when it opens; the record manager reads
// and rewrites it while the player is not running. The bytes are the format
// both rely on: UTF-16LE with the mark, single LF line ends,
//   Version=1.1 / Entries=n / per entry SNamek= CHk= Startk= Endk=
// with times as "%d/%d/%d %d:%d:%d".
#pragma once

#include <afx.h>
#include <afxtempl.h>

#include <functional>
#include <vector>

#include "ChannelItem.h"
#include "crt/time64.h"

// The file's text after the byte-order mark. Line ends in a station name would
// split its entry, so they are written as spaces.
CString FormatReservationList(const CList<CChannelItem>& list);

struct ReservationListRead {
  BOOL headerOk = FALSE;  // the first two lines are the file's own
  BOOL dropped = FALSE;   // lines or entries were lost for a reason other than having ended
};

// Hands each complete entry to take, in file order, as kind "Video", state 1;
// reading stops when take answers false. Keys are matched at the line start
// with the exact entry number; an entry missing a line is dropped with the
// line it used up, as is one whose time names no calendar time.
ReservationListRead ReadReservationEntries(const std::vector<CString>& lines,
                                           const std::function<bool(const CChannelItem&)>& take);

// The player's read: appends the entries that end at now or later.
ReservationListRead ParseReservationList(const std::vector<CString>& lines, __time64_t now, CList<CChannelItem>& list);

// The record manager's full read: appends every complete entry, ended ones too, unsorted.
ReservationListRead ReadAllReservations(const std::vector<CString>& lines, CList<CChannelItem>& list);

// The record manager's poll: the first complete entry that ends at now or
// later, and how many complete entries were read up to and including it.
struct PendingReservation {
  BOOL headerOk = FALSE;
  BOOL found = FALSE;
  int entryNumber = 0;  // complete entries read, ended ones included
  CChannelItem entry;
};
PendingReservation FindPendingReservation(const std::vector<CString>& lines, __time64_t now);

// TRUE when both name the same reservation: station, channel, start and end.
BOOL SameReservation(const CChannelItem& a, const CChannelItem& b);
