/*
 * Reads a programme's station, date and times from the first eight lines of a text file held in
 * memory, then makes a reservation item of them. The lines are matched by position, each with its
 * own key, and the first mismatch ends the reading. The fields count only once the calendar check
 * has set valid, and the reservation step refuses a programme without it. The station's bytes are
 * passed on undecoded, so the caller supplies the station text and channel.
 */
#include "IepgFile.h"

#include <climits>
#include <cstring>
#include <vector>

#include "ReservationChecks.h"

namespace {

constexpr __time64_t kSecondsPerDay = 86400;
// Years the calendar check takes; the reservation times are 16-bit fields.
constexpr int kFirstYear = 1970;
constexpr int kLastYear = 9999;

// The first eight lines as a text-mode reader sees them: CR LF as LF, each
// read ending after its LF or after kIepgLineBytes bytes, and read up to a NUL.
std::vector<std::string> FirstLines(const BYTE* data, size_t size) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t at = 0; at < size && lines.size() < 8; ++at) {
    char c = static_cast<char>(data[at]);
    if (c == '\r' && at + 1 < size && data[at + 1] == '\n') continue;
    line.push_back(c);
    // The limit counts the LF, and the rest of a longer line becomes the next entry, shifting
    // those after it. Bytes behind a NUL are dropped, but the line still counts.
    if (c == '\n' || line.size() == kIepgLineBytes) {
      lines.push_back(line.substr(0, std::strlen(line.c_str())));
      line.clear();
    }
  }
  // The eighth line may end with the data, without an LF.
  if (!line.empty() && lines.size() < 8) lines.push_back(line.substr(0, std::strlen(line.c_str())));
  return lines;
}

bool Begins(const std::string& line, const char* key) { return line.compare(0, std::strlen(key), key) == 0; }

// A decimal number as atoi reads one (blanks, a sign, digits up to the first
// other character); false when no digit follows or it does not fit an int.
bool Number(const std::string& text, size_t& at, int* value) {
  while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  const size_t first = at;
  long long number = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    number = number * 10 + (text[at] - '0');
    // Tested at each digit, so the long long can't overflow; 2147483648 is refused with either
    // sign.
    if (number > INT_MAX) return false;
  }
  if (at == first) return false;
  *value = static_cast<int>(negative ? -number : number);
  return true;
}

bool NumberAfter(const std::string& line, const char* key, int* value) {
  size_t at = std::strlen(key);
  return Number(line, at, value);
}

// "%d:%d" as sscanf reads it.
bool TimeAfter(const std::string& line, const char* key, int* hour, int* minute) {
  size_t at = std::strlen(key);
  // The colon must follow the hour's last digit directly: "21:54" gives 21 and 54, "21 :54" fails.
  if (!Number(line, at, hour) || at >= line.size() || line[at] != ':') return false;
  ++at;
  return Number(line, at, minute);
}

bool InCalendar(const IepgProgramme& p) {
  if (p.year < kFirstYear || p.year > kLastYear || p.month < 1 || p.month > 12) return false;
  // DaysInMonth is reached only with a month from 1 to 12.
  if (p.day < 1 || p.day > DaysInMonth(p.year, p.month)) return false;
  return p.startHour >= 0 && p.startHour <= 23 && p.startMinute >= 0 && p.startMinute <= 59 && p.endHour >= 0 &&
         p.endHour <= 23 && p.endMinute >= 0 && p.endMinute <= 59;
}


}  // namespace

IepgProgramme ReadIepgProgramme(const BYTE* data, size_t size) {
  IepgProgramme p;
  if (data == nullptr) return p;
  const std::vector<std::string> lines = FirstLines(data, size);
  if (lines.size() < 8) return p;
  int version = 0;
  if (!Begins(lines[1], "version:") || !NumberAfter(lines[1], "version:", &version) || version != 1) return p;
  if (!Begins(lines[2], "station: ")) return p;
  p.stationBytes = lines[2].substr(std::strlen("station: "));
  if (!Begins(lines[3], "year: ") || !NumberAfter(lines[3], "year: ", &p.year)) return p;
  if (!Begins(lines[4], "month: ") || !NumberAfter(lines[4], "month: ", &p.month)) return p;
  if (!Begins(lines[5], "date: ") || !NumberAfter(lines[5], "date: ", &p.day)) return p;
  if (!Begins(lines[6], "start: ") || !TimeAfter(lines[6], "start: ", &p.startHour, &p.startMinute)) return p;
  if (!Begins(lines[7], "end: ") || !TimeAfter(lines[7], "end: ", &p.endHour, &p.endMinute)) return p;
  // An early return above leaves the fields read so far filled in, so callers must test valid
  // first.
  p.valid = InCalendar(p);
  return p;
}

BOOL MakeIepgReservation(const IepgProgramme& p, const CString& station, int channel, CChannelItem* item) {
  if (!p.valid || item == nullptr) return FALSE;
  // Built aside, so a failure leaves *item untouched.
  CChannelItem made;
  made.kind = u"Video";
  made.station = station;
  made.channel = channel;
  made.SetStart(p.year, p.month, p.day, p.startHour, p.startMinute);
  made.SetEnd(p.year, p.month, p.day, p.endHour, p.endMinute);
  const __time64_t start = LocalTimeOf(made.start);
  __time64_t end = LocalTimeOf(made.end);
  // Tested before the day is added, which would hide a -1.
  if (start == -1 || end == -1) return FALSE;
  // An end hour below the start hour means the next day: 23:30 to 0:15 becomes 45 minutes, and the
  // conversion back carries the date over a month's end.
  if (p.startHour > p.endHour) end += kSecondsPerDay;
  made.start = LocalSystemTimeOf(start);
  made.end = LocalSystemTimeOf(end);
  *item = made;
  return TRUE;
}
