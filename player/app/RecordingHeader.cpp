/*
 * Builds the header in one pass: the names are cleaned first, then the parts of fixed length are
 * measured, the names share the units left over, and the finished text is split into bytes.
 * Working in UTF-16 units throughout keeps the size limit exact.
 */
#include "RecordingHeader.h"

#include <cstdio>
#include <string>

namespace {

// 199 units: 400 bytes less the two of the byte-order mark, halved.
constexpr size_t kMaxUnits = (kRecordingHeaderBytes - 2) / 2;

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// A name on one line: no line ends or other control characters.
std::u16string OneLine(const CString& text) {
  std::u16string line(static_cast<const WCHAR*>(text), static_cast<size_t>(text.GetLength()));
  for (char16_t& unit : line)
    if (unit < 0x20 || unit == 0x7F) unit = u' ';
  return line;
}

// Cuts text to at most `units`, never between the two halves of a surrogate pair.
void CutTo(std::u16string& text, size_t units) {
  if (text.size() <= units) return;
  // A high surrogate as the last unit kept would lose its partner, so it goes too and the result
  // is one unit shorter.
  if (units > 0 && IsHighSurrogate(text[units - 1])) --units;
  text.resize(units);
}

std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

std::vector<BYTE> BuildRecordingHeader(const CString& station, const CString& title, const SYSTEMTIME& start,
                                       long long durationSeconds) {
  char date[64];
  std::snprintf(date, sizeof date, "date:%04d/%02d/%02d %02d:%02d:%02d\n", start.wYear, start.wMonth, start.wDay,
                start.wHour, start.wMinute, start.wSecond);
  const std::u16string dateLine = Ascii(date);
  const std::u16string durationLine = Ascii("duration:" + std::to_string(durationSeconds) + "\n");
  const std::u16string stationKey = u"station:", titleKey = u"title:";

  std::u16string stationName = OneLine(station), titleName = OneLine(title);
  // Each + 1 is the line end after a name; the date and duration lines carry their own.
  const size_t fixed = stationKey.size() + 1 + titleKey.size() + 1 + dateLine.size() + durationLine.size();
  const size_t room = fixed < kMaxUnits ? kMaxUnits - fixed : 0;
  if (stationName.size() + titleName.size() > room) {
    // With 146 units of room, a station of 100 and a title of 80, the title shrinks to 46. A
    // station of 200 leaves the title empty and is itself cut to 146 by the next line, which needs
    // the title's final length.
    CutTo(titleName, stationName.size() < room ? room - stationName.size() : 0);
    CutTo(stationName, room - titleName.size());
  }

  const std::u16string text =
      stationKey + stationName + u"\n" + titleKey + titleName + u"\n" + dateLine + durationLine;
  std::vector<BYTE> bytes{0xFF, 0xFE};
  for (char16_t unit : text) {
    // Low byte first, as the mark FF FE announces.
    bytes.push_back(static_cast<BYTE>(unit & 0xFF));
    bytes.push_back(static_cast<BYTE>(unit >> 8));
  }
  return bytes;
}
