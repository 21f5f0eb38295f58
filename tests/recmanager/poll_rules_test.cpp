// The manager's rules over Pelko.ksr bytes and a moment: which reservation is
// pending, whether it is due, the next poll's period, and what a cancel leaves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "ListFileText.h"
#include "ReservationPoll.h"
#include "base/base.h"

namespace {

// A UTF-16LE file with the mark, one LF after each line.
std::string Utf16File(const std::vector<std::u16string>& lines) {
  CString text;
  for (const auto& line : lines) text += CString(line.data(), (int)line.size()) + u"\n";
  return ListFileBytes(text);
}

// Seconds since 1970 of a UTC calendar time.
__time64_t Utc(int year, int month, int day, int hour, int minute, int second) {
  struct tm parts {};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  return timegm(&parts);
}

// Sets the process's zone for one test and puts the old one back.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    const char* old = std::getenv("TZ");
    m_old = old ? old : "";
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    setenv("TZ", m_old.c_str(), 1);
    tzset();
  }

 private:
  std::string m_old;
};

struct PollRow {
  const char* zone;
  std::string bytes;
  __time64_t now;
  bool found;
  const char16_t* station;  // of the pending entry
  int entryNumber;
  bool due;
  int line;
};
#define POLL_ROW(...) PollRow{__VA_ARGS__, __LINE__}

// Tokyo is UTC+9: 2026/12/15 12:00:00 local is 03:00:00 UTC.
const __time64_t kTokyoNoon = Utc(2026, 12, 15, 3, 0, 0);
const std::u16string kHeader1 = u"Version=1.1", kHeader2 = u"Entries=3";

std::vector<std::u16string> Entry(int k, const char16_t* station, const char16_t* start, const char16_t* end) {
  const std::u16string n = PelkoUtf8ToUtf16(std::to_string(k));
  return {u"SName" + n + u"=" + station, u"CH" + n + u"=" + n, u"Start" + n + u"=" + start, u"End" + n + u"=" + end};
}

std::string File(std::vector<std::vector<std::u16string>> entries, std::vector<std::u16string> header = {kHeader1,
                                                                                                         kHeader2}) {
  std::vector<std::u16string> lines = header;
  for (const auto& e : entries) lines.insert(lines.end(), e.begin(), e.end());
  return Utf16File(lines);
}

}  // namespace

TEST(ManagerPoll, PendingEntryDueTestAndPeriod) {
  // In Berlin the clocks went from 2:00 to 3:00 on 2026/3/29: 01:00:30 UTC is 3:00:30 local.
  const __time64_t berlinAfterChange = Utc(2026, 3, 29, 1, 0, 30);
  const std::string sjisFile = std::string("Version=1.1\r\nEntries=1\r\nSName0=\x93\xfa\x96\x7b\r\nCH0=3\r\n") +
                               "Start0=2026/12/15 11:59:0\r\nEnd0=2026/12/15 12:30:0\r\n";
  const std::vector<PollRow> rows = {
      // The end equal to now is still pending, but within 5 s of it nothing is due.
      POLL_ROW("Asia/Tokyo", File({Entry(0, u"A", u"2026/12/15 11:0:0", u"2026/12/15 12:0:0")}), kTokyoNoon, true, u"A",
               1, false),
      // Started a minute ago, ending in two: due at once.
      POLL_ROW("Asia/Tokyo", File({Entry(0, u"A", u"2026/12/15 11:59:0", u"2026/12/15 12:2:0")}), kTokyoNoon, true,
               u"A", 1, true),
      // Starting within 5 s is due; in 6 s not yet.
      POLL_ROW("Asia/Tokyo", File({Entry(0, u"A", u"2026/12/15 12:0:5", u"2026/12/15 12:2:0")}), kTokyoNoon, true,
               u"A", 1, true),
      POLL_ROW("Asia/Tokyo", File({Entry(0, u"A", u"2026/12/15 12:0:6", u"2026/12/15 12:2:0")}), kTokyoNoon, true,
               u"A", 1, false),
      // Ending in 5 s is never due; in 6 s it is.
      POLL_ROW("Asia/Tokyo", File({Entry(0, u"A", u"2026/12/15 11:0:0", u"2026/12/15 12:0:5")}), kTokyoNoon, true,
               u"A", 1, false),
      POLL_ROW("Asia/Tokyo", File({Entry(0, u"A", u"2026/12/15 11:0:0", u"2026/12/15 12:0:6")}), kTokyoNoon, true,
               u"A", 1, true),
      // Only the first entry that has not ended counts, though a later one is due.
      POLL_ROW("Asia/Tokyo",
               File({Entry(0, u"Old", u"2026/12/15 10:0:0", u"2026/12/15 11:0:0"),
                     Entry(1, u"Later", u"2026/12/15 13:0:0", u"2026/12/15 14:0:0"),
                     Entry(2, u"Now", u"2026/12/15 11:59:0", u"2026/12/15 12:30:0")}),
               kTokyoNoon, true, u"Later", 2, false),
      // Entries numbered 0, 2, 3: only 0 is read, so an ended 0 leaves nothing pending.
      POLL_ROW("Asia/Tokyo",
               File({Entry(0, u"A", u"2026/12/15 10:0:0", u"2026/12/15 11:0:0"),
                     Entry(2, u"B", u"2026/12/15 11:59:0", u"2026/12/15 12:30:0"),
                     Entry(3, u"C", u"2026/12/15 11:59:0", u"2026/12/15 12:30:0")}),
               kTokyoNoon, false, u"", 1, false),
      // An incomplete entry ahead is not counted.
      POLL_ROW("Asia/Tokyo",
               Utf16File({kHeader1, kHeader2, u"SName0=Broken", u"Start0=2026/12/15 11:0:0", u"SName1=B", u"CH1=1",
                          u"Start1=2026/12/15 11:59:0", u"End1=2026/12/15 12:30:0"}),
               kTokyoNoon, true, u"B", 1, true),
      // A time that names no calendar time drops its entry, the next one is read.
      POLL_ROW("Asia/Tokyo",
               File({Entry(0, u"Bad", u"2026/13/15 11:0:0", u"2026/13/15 13:0:0"),
                     Entry(1, u"Good", u"2026/12/15 11:59:0", u"2026/12/15 12:30:0")}),
               kTokyoNoon, true, u"Good", 1, true),
      POLL_ROW("Asia/Tokyo",
               File({Entry(0, u"Huge", u"99999999999/12/15 11:0:0", u"2026/12/15 13:0:0"),
                     Entry(1, u"Good", u"2026/12/15 11:59:0", u"2026/12/15 12:30:0")}),
               kTokyoNoon, true, u"Good", 1, true),
      // Wrong header lines, no file, an empty file: nothing pending.
      POLL_ROW("Asia/Tokyo", File({Entry(0, u"A", u"2026/12/15 11:59:0", u"2026/12/15 12:30:0")}, {u"Version=1.1"}),
               kTokyoNoon, false, u"", 0, false),
      POLL_ROW("Asia/Tokyo", File({Entry(0, u"A", u"2026/12/15 11:59:0", u"2026/12/15 12:30:0")}, {u"Entries=1", u"Version=1.1"}),
               kTokyoNoon, false, u"", 0, false),
      POLL_ROW("Asia/Tokyo", std::string(), kTokyoNoon, false, u"", 0, false),
      POLL_ROW("Asia/Tokyo", std::string("\xFF\xFE"), kTokyoNoon, false, u"", 0, false),
      // An ANSI file (Shift_JIS, CR LF) reads the same.
      POLL_ROW("Asia/Tokyo", sjisFile, kTokyoNoon, true, u"日本", 1, true),
      // Across the change to summer time a two-minute reservation is two minutes long.
      POLL_ROW("Europe/Berlin", File({Entry(0, u"B", u"2026/3/29 1:59:0", u"2026/3/29 3:1:0")}), berlinAfterChange, true,
               u"B", 1, true),
      POLL_ROW("Europe/Berlin", File({Entry(0, u"B", u"2026/3/29 1:59:0", u"2026/3/29 3:0:35")}), berlinAfterChange,
               true, u"B", 1, false),
      POLL_ROW("Europe/Berlin", File({Entry(0, u"B", u"2026/3/29 1:59:0", u"2026/3/29 3:0:29")}), berlinAfterChange,
               false, u"", 1, false),
  };
  for (const PollRow& r : rows) {
    ZoneScope zone(r.zone);
    const PollOutcome outcome = PollReservationBytes(r.bytes, r.now);
    EXPECT_EQ(!!outcome.pending.found, r.found) << "row at line " << r.line;
    EXPECT_EQ(!!outcome.due, r.due) << "row at line " << r.line;
    EXPECT_EQ(outcome.nextPollMs, r.found ? kPendingPollMs : kIdlePollMs) << "row at line " << r.line;
    if (r.found) {
      EXPECT_EQ(PelkoUtf16ToUtf8(outcome.pending.entry.station.GetString()), PelkoUtf16ToUtf8(r.station))
          << "row at line " << r.line;
      EXPECT_EQ(outcome.pending.entryNumber, r.entryNumber) << "row at line " << r.line;
    }
  }
}

TEST(ManagerPoll, DamagedBytesNeverCrashTheReader) {
  std::vector<std::string> inputs;
  const std::string good = File({Entry(0, u"A", u"2026/12/15 11:59:0", u"2026/12/15 12:30:0")});
  for (size_t cut = 0; cut <= good.size(); ++cut) inputs.push_back(good.substr(0, cut));  // odd lengths among them
  std::string nuls = good;
  nuls[good.size() / 2] = 0;
  nuls[good.size() / 2 + 1] = 0;
  inputs.push_back(nuls);
  inputs.push_back(Utf16File({kHeader1, kHeader2, std::u16string(u"SName0=") + char16_t(0xD800) + u"x", u"CH0=1",
                              u"Start0=2026/12/15 11:59:0", u"End0=2026/12/15 12:30:0"}));
  inputs.push_back(Utf16File({kHeader1, kHeader2, u"SName0=" + std::u16string(200000, u'x'), u"CH0=99999999999999",
                              u"Start0=2026/12/15 11:59:0", u"End0=2026/12/15 12:30:0"}));
  for (const std::string& bytes : inputs) {
    const PollOutcome outcome = PollReservationBytes(bytes, kTokyoNoon);
    if (outcome.pending.found) {
      EXPECT_TRUE(outcome.due);
    }
  }
  // Past the largest list the manager reads, nothing is taken from a file.
  std::string huge = good;
  huge.resize(kLargestReservationFile + 2, 'x');
  EXPECT_FALSE(PollReservationBytes(huge, kTokyoNoon).pending.found);
}

TEST(ManagerCancel, RemovesTheSameReservationWhereverItMoved) {
  // The poll saw B as the second complete entry; the file changed since, with an incomplete entry ahead.
  const std::string before = File({Entry(0, u"A", u"2026/12/15 10:0:0", u"2026/12/15 11:0:0"),
                                   Entry(1, u"B", u"2026/12/15 11:59:0", u"2026/12/15 12:30:0"),
                                   Entry(2, u"C", u"2026/12/15 13:0:0", u"2026/12/15 14:0:0")});
  const PollOutcome polled = PollReservationBytes(before, kTokyoNoon);
  ASSERT_TRUE(polled.pending.found);
  ASSERT_EQ(polled.pending.entryNumber, 2);

  const std::string changed = Utf16File({kHeader1, kHeader2, u"SName0=Broken", u"CH0=1", u"", u"SName1=New", u"CH1=4",
                                         u"Start1=2026/12/15 12:10:0", u"End1=2026/12/15 12:20:0", u"SName2=B", u"CH2=1",
                                         u"Start2=2026/12/15 11:59:0", u"End2=2026/12/15 12:30:0", u"SName3=A",
                                         u"CH3=0", u"Start3=2026/12/15 10:0:0", u"End3=2026/12/15 11:0:0"});
  CList<CChannelItem> entries;
  ReadAllReservations(DecodeListFileBytes(changed).lines, entries);
  ASSERT_TRUE(RemoveReservation(entries, polled.pending.entry));
  // The ended entry stays, the incomplete one goes; keys are renumbered.
  EXPECT_EQ(PelkoUtf16ToUtf8(FormatReservationList(entries).GetString()),
            "Version=1.1\nEntries=2\n"
            "SName0=New\nCH0=4\nStart0=2026/12/15 12:10:0\nEnd0=2026/12/15 12:20:0\n"
            "SName1=A\nCH1=0\nStart1=2026/12/15 10:0:0\nEnd1=2026/12/15 11:0:0\n");

  // Gone from the file, or only a look-alike left (another channel, another end): nothing is removed.
  for (const std::string& bytes :
       {File({Entry(0, u"A", u"2026/12/15 10:0:0", u"2026/12/15 11:0:0")}),
        File({Entry(0, u"B", u"2026/12/15 11:59:0", u"2026/12/15 12:30:0")}),  // CH0 is 0, the poll's B had 1
        Utf16File({kHeader1, kHeader2, u"SName0=B", u"CH0=1", u"Start0=2026/12/15 11:59:0", u"End0=2026/12/15 12:31:0"})}) {
    CList<CChannelItem> others;
    ReadAllReservations(DecodeListFileBytes(bytes).lines, others);
    const INT_PTR count = others.GetCount();
    EXPECT_FALSE(RemoveReservation(others, polled.pending.entry));
    EXPECT_EQ(others.GetCount(), count);
  }
}

TEST(ManagerRewrite, KeepsANameWithANulWhole) {
  const std::u16string name(u"A\0B", 3);
  const std::string bytes =
      Utf16File({kHeader1, kHeader2, u"SName0=" + name, u"CH0=1", u"Start0=2026/12/15 11:59:0", u"End0=2026/12/15 12:30:0"});
  CList<CChannelItem> entries, again;
  ReadAllReservations(DecodeListFileBytes(bytes).lines, entries);
  ReadAllReservations(DecodeListFileBytes(ListFileBytes(FormatReservationList(entries))).lines, again);
  ASSERT_EQ(again.GetCount(), 1);
  EXPECT_EQ(again.GetHead().station.GetLength(), 3);
  EXPECT_TRUE(SameReservation(entries.GetHead(), again.GetHead()));
}
