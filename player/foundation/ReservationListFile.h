// The text of the reservation list file "Pelko.ksr": the player writes it when
// its main window closes and reads it when it opens; the record manager reads
// and rewrites it while the player is not running. The bytes are the format
// both rely on: UTF-16LE with the mark, single LF line ends,
//   Version=1.1 / Entries=n / per entry SNamek= CHk= Startk= Endk=
// with times as "%d/%d/%d %d:%d:%d".
#pragma once

#include <afx.h>
#include <afxtempl.h>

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

// Appends the entries of lines that end at now or later, each as kind "Video",
// state 1, in file order. Keys are matched at the line start with the exact
// entry number; an entry missing a line is dropped with the line it used up.
ReservationListRead ParseReservationList(const std::vector<CString>& lines, __time64_t now, CList<CChannelItem>& list);
