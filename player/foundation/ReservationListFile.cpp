/*
 * Turns a reservation list into the text of its file and reads such text back from lines the
 * caller has already split. One parser, ReadReservationEntries, walks the lines and hands each
 * complete entry to a callback. The player's read, the full read and the poll differ only in that
 * callback, which decides what is kept and when reading stops. Writer and parser number the
 * entries from 0 in file order.
 */
#include "ReservationListFile.h"

#include "ListFileText.h"
#include "ReservationChecks.h"

namespace {

constexpr const WCHAR* kVersionLine = u"Version=1.1";

// Numbers are written without leading zeros, so 7:05:09 becomes "7:5:9"; ParseTime reads either
// form.
CString FormatTime(const SYSTEMTIME& time) {
  CString text;
  text.Format(u"%d/%d/%d %d:%d:%d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
  return text;
}

// A line shorter than the key compares unequal, since Left then returns the whole line.
bool StartsWith(const CString& line, const CString& key) { return line.Left(key.GetLength()) == key; }

// The "=" belongs to the key: without it "CH1" would also match the line "CH10=5".
CString Key(const WCHAR* name, int number) {
  CString key;
  key.Format(u"%s%d=", name, number);
  return key;
}

// A calendar time of the file ("%d/%d/%d %d:%d:%d"); false for text that names none.
bool ParseTime(const CString& text, SYSTEMTIME& time) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (swscanf(text, u"%d/%d/%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) != 6) return false;
  // Checked before the casts to WORD below, which would wrap a negative or large number. The month
  // is tested before DaysInMonth is called with it.
  if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
  // Written only once every field has passed, so a failed call leaves time untouched. Weekday and
  // milliseconds stay 0.
  time = SYSTEMTIME{};
  time.wYear = (WORD)year;
  time.wMonth = (WORD)month;
  time.wDay = (WORD)day;
  time.wHour = (WORD)hour;
  time.wMinute = (WORD)minute;
  time.wSecond = (WORD)second;
  return true;
}

}  // namespace

CString FormatReservationList(const CList<CChannelItem>& list) {
  CString text;
  text.Format(u"%s\nEntries=%d\n", kVersionLine, (int)list.GetCount());
  int k = 0;
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr; ++k) {
    const CChannelItem& item = list.GetNext(pos);
    // Appended whole: a name may hold a NUL, which a format would end at.
    text.AppendFormat(u"SName%d=", k);
    text.Append(WithoutLineEnds(item.station));
    text += u'\n';
    text.AppendFormat(u"CH%d=%d\n", k, item.channel);
    text.AppendFormat(u"Start%d=%s\n", k, FormatTime(item.start).GetString());
    text.AppendFormat(u"End%d=%s\n", k, FormatTime(item.end).GetString());
  }
  return text;
}

ReservationListRead ReadReservationEntries(const std::vector<CString>& lines,
                                           const std::function<bool(const CChannelItem&)>& take) {
  ReservationListRead result;
  if (lines.size() < 2 || !StartsWith(lines[0], u"Version=") || !StartsWith(lines[1], u"Entries=")) {
    // No lines at all means nothing was lost; lines without the expected header count as lost.
    result.dropped = !lines.empty();
    return result;
  }
  // The number after "Entries=" is not read: the lines themselves decide how many entries there
  // are.
  result.headerOk = TRUE;
  int expected = 0;
  size_t i = 2;
  while (i < lines.size()) {
    const CString nameKey = Key(u"SName", expected);
    if (!StartsWith(lines[i], nameKey)) {
      if (!lines[i].IsEmpty()) result.dropped = TRUE;
      ++i;
      continue;
    }
    // The number is used up before the entry proves complete. If the CH1 line is damaged, entry 1
    // is dropped, its Start1 and End1 lines are passed over above, and SName2 is matched as usual.
    const int number = expected++;
    CChannelItem item;
    item.kind = u"Video";
    item.station = lines[i].Mid(nameKey.GetLength());
    ++i;
    // The three lines after the name: each must carry its own key, and uses up its line either way.
    const WCHAR* keys[] = {u"CH", u"Start", u"End"};
    bool complete = true;
    for (const WCHAR* name : keys) {
      const CString key = Key(name, number);
      if (i >= lines.size() || !StartsWith(lines[i], key)) {
        complete = false;
        if (i < lines.size()) ++i;
        break;
      }
      const CString rest = lines[i++].Mid(key.GetLength());
      // Compares pointers, not text, which works because name is taken from keys itself. _wtoi
      // gives 0 for text without a number, so an unreadable channel does not drop the entry.
      if (name == keys[0]) {
        item.channel = _wtoi(rest);
      } else if (!ParseTime(rest, name == keys[1] ? item.start : item.end)) {
        // No break here: the line was the right one, so the entry's remaining lines are still read
        // in their places.
        complete = false;
      }
    }
    if (!complete) {
      result.dropped = TRUE;
      continue;
    }
    if (!take(item)) break;
  }
  return result;
}

ReservationListRead ParseReservationList(const std::vector<CString>& lines, __time64_t now, CList<CChannelItem>& list) {
  return ReadReservationEntries(lines, [&](const CChannelItem& item) {
    // An entry ending exactly at now is kept. LocalTimeOf's -1 lies before any present time, so an
    // end without a moment counts as ended.
    if (LocalTimeOf(item.end) >= now) list.AddTail(item);
    return true;
  });
}

ReservationListRead ReadAllReservations(const std::vector<CString>& lines, CList<CChannelItem>& list) {
  return ReadReservationEntries(lines, [&](const CChannelItem& item) {
    list.AddTail(item);
    return true;
  });
}

PendingReservation FindPendingReservation(const std::vector<CString>& lines, __time64_t now) {
  PendingReservation pending;
  pending.headerOk = ReadReservationEntries(lines, [&](const CChannelItem& item) {
                       // Counted before the test, so two ended entries followed by a live one give
                       // entryNumber 3. If none is live, found stays FALSE and the number is the
                       // count of complete entries.
                       ++pending.entryNumber;
                       if (LocalTimeOf(item.end) < now) return true;
                       pending.found = TRUE;
                       pending.entry = item;
                       return false;
                     }).headerOk;
  return pending;
}

// Weekday and milliseconds are left out because the file does not hold them and ParseTime leaves
// them 0.
BOOL SameReservation(const CChannelItem& a, const CChannelItem& b) {
  auto sameTime = [](const SYSTEMTIME& x, const SYSTEMTIME& y) {
    return x.wYear == y.wYear && x.wMonth == y.wMonth && x.wDay == y.wDay && x.wHour == y.wHour &&
           x.wMinute == y.wMinute && x.wSecond == y.wSecond;
  };
  return a.station == b.station && a.channel == b.channel && sameTime(a.start, b.start) && sameTime(a.end, b.end);
}
