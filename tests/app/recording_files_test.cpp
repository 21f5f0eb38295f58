// The pure parts of recording: the header in the file's first 400 bytes (read
// back through iconv), the file's name, the status texts, and the iEPG reader
// over hand-made Shift_JIS files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "IepgFile.h"
#include "RecordingHeader.h"
#include "RecordingPath.h"
#include "RecordingStatus.h"
#include "ShiftJisText.h"
#include "base/unicode.h"
#include "scratch_folder.h"

namespace {

std::string Utf8(const CString& text) { return PelkoUtf16ToUtf8(static_cast<const WCHAR*>(text)); }

// The header as iconv decodes it (its byte-order mark included); "<iconv failed>" when it is no UTF-16LE.
std::string ThroughIconv(const std::vector<BYTE>& bytes) {
  // Decoding with a separate program checks the bytes independently of the project's own
  // conversion functions. The shell appends "#" and iconv's exit status to the output, because
  // stderr is thrown away and the text alone would not show a failure.
  ScratchFolder folder("pelko-header");
  folder.Write("header", std::string(bytes.begin(), bytes.end()));
  const std::string command = "iconv -f UTF-16LE -t UTF-8 " + folder.Native("header") + " 2>/dev/null; echo \"#$?\"";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[1024];
  // A pipe may deliver the text in pieces, so reading goes on until fread returns nothing.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  // The last "#" is the one echo wrote; an earlier one could belong to a station or title.
  const size_t mark = out.rfind('#');
  if (out.substr(mark) != "#0\n") return "<iconv failed>";
  return out.substr(0, mark);
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

SYSTEMTIME Time(int year, int month, int day, int hour, int minute, int second) {
  // Zeroed first, so the weekday and the milliseconds are 0 rather than random.
  SYSTEMTIME t{};
  t.wYear = (WORD)year;
  t.wMonth = (WORD)month;
  t.wDay = (WORD)day;
  t.wHour = (WORD)hour;
  t.wMinute = (WORD)minute;
  t.wSecond = (WORD)second;
  return t;
}

// U+FEFF in UTF-8. Told the byte order by name, iconv keeps the mark as a character instead of
// dropping it.
const std::string kBom = "\xEF\xBB\xBF";
// Takes 4 bytes in UTF-8 but two UTF-16 units, so a cut at an odd unit would split it.
const std::string kPlane2 = "\xF0\xA0\x80\x8B";  // U+2000B, a surrogate pair

struct HeaderRow {
  std::string station, title;
  long long duration;
  std::string expected;  // after the byte-order mark
  int line;
};
// __LINE__ is taken where the macro is used, so a failure names the row and not the loop that
// checks it.
#define HEADER_ROW(...) HeaderRow{__VA_ARGS__, __LINE__}

TEST(RecordingHeader, TextsThroughIconv) {
  const SYSTEMTIME start = Time(2009, 3, 1, 21, 5, 7);
  const std::string date = "date:2009/03/01 21:05:07\n";
  // 400 bytes are 200 units, one of them the mark. With a 5-digit duration the fixed text takes 9
  // + 7 + 25 + 15 = 56, leaving 143: 71 pairs fill 142 and one unit stays unused. After "StationA"
  // 135 are left, enough for 67 pairs. In the last row 10 digits make the fixed text 61, so 138
  // remain: 100 for the station and 38 for the title.
  const std::vector<HeaderRow> rows = {
      HEADER_ROW("StationA", "", 10, "station:StationA\ntitle:\n" + date + "duration:10\n"),
      HEADER_ROW("テレビ東京", "ニュース", 3600, "station:テレビ東京\ntitle:ニュース\n" + date + "duration:3600\n"),
      // Line ends and control characters in the names would add lines.
      HEADER_ROW("A\r\nB", "x\ty\x01z", 0, "station:A  B\ntitle:x y z\n" + date + "duration:0\n"),
      // 199 units after the mark; the fixed lines take 56 with 5 digits, 57 with 6:
      // the title goes first, then the station is cut at a whole character.
      HEADER_ROW(Repeat(kPlane2, 200), "title", 12345,
                 "station:" + Repeat(kPlane2, 71) + "\ntitle:\n" + date + "duration:12345\n"),
      HEADER_ROW(Repeat(kPlane2, 200), "title", 123456,
                 "station:" + Repeat(kPlane2, 71) + "\ntitle:\n" + date + "duration:123456\n"),
      HEADER_ROW("StationA", Repeat(kPlane2, 100), 12345,
                 "station:StationA\ntitle:" + Repeat(kPlane2, 67) + "\n" + date + "duration:12345\n"),
      HEADER_ROW("StationA", "a" + Repeat(kPlane2, 100), 123456,
                 "station:StationA\ntitle:a" + Repeat(kPlane2, 66) + "\n" + date + "duration:123456\n"),
      HEADER_ROW(Repeat("s", 100), Repeat("t", 100), 9999999999LL,
                 "station:" + Repeat("s", 100) + "\ntitle:" + Repeat("t", 38) + "\n" + date + "duration:9999999999\n"),
  };
  for (const HeaderRow& row : rows) {
    const std::vector<BYTE> bytes = BuildRecordingHeader(PelkoUtf8ToUtf16(row.station).c_str(),
                                                         PelkoUtf8ToUtf16(row.title).c_str(), start, row.duration);
    // The limit counts bytes, not characters, and includes the byte-order mark.
    EXPECT_LE(bytes.size(), kRecordingHeaderBytes) << "row at line " << row.line;
    EXPECT_EQ(ThroughIconv(bytes), kBom + row.expected) << "row at line " << row.line;
  }
}

TEST(RecordingHeader, BytesOfTheFirstLine) {
  const std::vector<BYTE> bytes = BuildRecordingHeader(u"AB", u"", Time(2009, 3, 1, 21, 5, 7), 10);
  // FF FE marks little-endian order, so in each unit the low byte comes first and these ASCII
  // letters are followed by 0.
  const std::vector<BYTE> start = {0xFF, 0xFE, 's', 0, 't', 0, 'a', 0, 't', 0, 'i', 0, 'o', 0, 'n', 0,
                                   ':',  0,    'A', 0, 'B', 0, '\n', 0, 't', 0};
  // Must be an ASSERT: with fewer bytes the range copied below would run past the end.
  ASSERT_GE(bytes.size(), start.size());
  EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + start.size()), start);
  // The units of the four lines with their line ends: "station:AB" 11, "title:" 7, the date 25,
  // "duration:10" 12. That is 55 units, so 112 bytes with the mark: a short header is not padded
  // to 400.
  EXPECT_EQ(bytes.size(), 2u + 2 * (11 + 7 + 25 + 12));
}

struct PathRow {
  std::u16string folder, station;
  // Paths that the test claims exist already; nothing is created on disk.
  std::set<std::u16string> taken;
  std::u16string stationFolder, path;
  int line;
};
#define PATH_ROW(...) PathRow{__VA_ARGS__, __LINE__}

TEST(RecordingPath, NamesTakenNamesAndHostileStations) {
  // A folder with or without a final backslash gives the same path. Taken names are tried on from
  // _2, so with the plain name and _2 both taken the result is _3. A station with backslashes and
  // dots must stay a single folder name below D:\Rec. An empty station becomes "_", and the
  // separator before the date makes the second underscore in the file name.
  const std::vector<PathRow> rows = {
      PATH_ROW(u"D:\\Rec", u"StationA", {}, u"D:\\Rec\\StationA", u"D:\\Rec\\StationA\\StationA_20090301_21_05_07.ksv"),
      PATH_ROW(u"D:\\Rec\\", u"StationA", {}, u"D:\\Rec\\StationA",
               u"D:\\Rec\\StationA\\StationA_20090301_21_05_07.ksv"),
      PATH_ROW(u"D:\\Rec\\", u"StationA", {u"D:\\Rec\\StationA\\StationA_20090301_21_05_07.ksv"}, u"D:\\Rec\\StationA",
               u"D:\\Rec\\StationA\\StationA_20090301_21_05_07_2.ksv"),
      PATH_ROW(u"D:\\Rec\\", u"StationA",
               {u"D:\\Rec\\StationA\\StationA_20090301_21_05_07.ksv",
                u"D:\\Rec\\StationA\\StationA_20090301_21_05_07_2.ksv"},
               u"D:\\Rec\\StationA", u"D:\\Rec\\StationA\\StationA_20090301_21_05_07_3.ksv"),
      PATH_ROW(u"D:\\Rec\\", u"..\\..\\Windows", {}, u"D:\\Rec\\____Windows",
               u"D:\\Rec\\____Windows\\____Windows_20090301_21_05_07.ksv"),
      PATH_ROW(u"D:\\Rec\\", u"", {}, u"D:\\Rec\\_", u"D:\\Rec\\_\\__20090301_21_05_07.ksv"),
  };
  for (const PathRow& row : rows) {
    // The check for existing files is passed in as a function, which lets the numbering be tested
    // without a file system.
    const RecordingPathParts parts =
        MakeRecordingPathParts(row.folder.c_str(), row.station.c_str(), Time(2009, 3, 1, 21, 5, 7),
                               [&](const CString& path) { return row.taken.count(static_cast<const WCHAR*>(path)) > 0; });
    EXPECT_EQ(Utf8(parts.stationFolder), PelkoUtf16ToUtf8(row.stationFolder)) << "row at line " << row.line;
    EXPECT_EQ(Utf8(parts.path), PelkoUtf16ToUtf8(row.path)) << "row at line " << row.line;
  }
}

struct StatusRow {
  bool recording, timeShifting, hasVideo;
  int mode, byUser;
  std::string text;
  bool keepBlinking;
  int line;
};
#define STATUS_ROW(...) StatusRow{__VA_ARGS__, __LINE__}

TEST(RecordingStatus, EndTexts) {
  // hasVideo chooses between the 録画 and 녹음 wordings. With nothing left running, mode 0 reports the
  // recording and mode 1 the time shift; byUser matters only for a recording with video, 停止 for 1
  // and 終了 for 0. While one of the two still runs, the text names both and blinking goes on, and
  // these rows give the same pattern for either mode.
  const std::vector<StatusRow> rows = {
      STATUS_ROW(false, false, true, 0, 1, "録画停止", false),
      STATUS_ROW(false, false, true, 0, 0, "録画終了", false),
      STATUS_ROW(false, false, false, 0, 1, "녹음정지", false),
      STATUS_ROW(false, false, false, 0, 0, "녹음정지", false),
      STATUS_ROW(false, false, true, 1, 1, "タイムシフト 停止", false),
      STATUS_ROW(false, false, false, 1, 0, "タイムシフト 停止", false),
      STATUS_ROW(true, false, true, 0, 1, "録画中 / タイムシフト 停止", true),
      STATUS_ROW(true, false, false, 1, 0, "녹음중 / タイムシフト 停止", true),
      STATUS_ROW(false, true, true, 0, 1, "録画停止 / タイムシフト中", true),
      STATUS_ROW(false, true, false, 1, 0, "녹음정지 / タイムシフト中", true),
  };
  for (const StatusRow& row : rows) {
    // Starts as the opposite of the expected value, so the row fails if the function does not
    // write it.
    bool keep = !row.keepBlinking;
    const CString text =
        RecordingEndStatusText({row.recording, row.timeShifting, row.hasVideo}, row.mode, row.byUser, &keep);
    EXPECT_EQ(Utf8(text), row.text) << "row at line " << row.line;
    EXPECT_EQ(keep, row.keepBlinking) << "row at line " << row.line;
  }
}

TEST(RecordingStatus, BlinkTexts) {
  EXPECT_EQ(Utf8(RecordingBlinkText({true, false, true})), "録画中");
  EXPECT_EQ(Utf8(RecordingBlinkText({true, false, false})), "녹음중");
  EXPECT_EQ(Utf8(RecordingBlinkText({false, true, true})), "タイムシフト中");
  EXPECT_EQ(Utf8(RecordingBlinkText({true, true, false})), "녹음중 / タイムシフト中");
  // With neither activity running the text is empty, even though hasVideo is set.
  EXPECT_EQ(Utf8(RecordingBlinkText({false, false, true})), "");
}

std::string Fixture(const std::string& name) {
  // Binary mode keeps CR LF pairs as they are in the file, which the line end tests depend on. A
  // file that cannot be opened gives an empty string.
  std::ifstream in(std::string(APP_FIXTURES) + "/iepg/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

IepgProgramme Read(const std::string& bytes) {
  // Data and size go together because the text may hold NUL bytes, which must not shorten it here.
  return ReadIepgProgramme(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
}

std::string Station(const IepgProgramme& p) {
  // The returned buffer belongs to the caller and must be freed with delete[], so it is copied
  // into a string first.
  WCHAR* text = ShiftJisToUnicode(reinterpret_cast<const BYTE*>(p.stationBytes.data()), (int)p.stationBytes.size());
  const std::string out = PelkoUtf16ToUtf8(text);
  delete[] text;
  return out;
}

std::string Show(const SYSTEMTIME& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  return text;
}

TEST(IepgFile, FixturesWithLfAndCrLf) {
  const IepgProgramme late = Read(Fixture("late_night.tvpi"));
  // An ASSERT, since the fields below mean nothing when the reader refused the file.
  ASSERT_TRUE(late.valid);
  // The line end stays with the station: the channel lookup leaves out the last character.
  EXPECT_EQ(Station(late), "テレビ\xEF\xBF\xBD東京\n");
  CChannelItem item;
  ASSERT_TRUE(MakeIepgReservation(late, u"テレビ東京", 4, &item));
  EXPECT_EQ(Show(item.start), "2009/03/01 23:30:00");
  // The end hour 0 is less than the start hour 23, so the end moves to the next day, from March 1
  // to March 2.
  EXPECT_EQ(Show(item.end), "2009/03/02 00:30:00");
  EXPECT_EQ(item.channel, 4);
  EXPECT_EQ(item.state, 1);
  EXPECT_EQ(Utf8(item.kind), "Video");

  const IepgProgramme morning = Read(Fixture("morning_crlf.tvpi"));
  ASSERT_TRUE(morning.valid);
  // The file's line ends are CR LF, yet only the LF is left on the station, so the same lookup
  // works for both kinds.
  EXPECT_EQ(Station(morning), "ＮＨＫ総合\n");
  ASSERT_TRUE(MakeIepgReservation(morning, u"ＮＨＫ総合", 0, &item));
  // Only the hours are compared: 10:30–10:10 ends on the same day (the dialog refuses it).
  EXPECT_EQ(Show(item.start), "2009/12/31 10:30:00");
  // Hour 10 is not less than hour 10, so no day is added although the end lies before the start.
  EXPECT_EQ(Show(item.end), "2009/12/31 10:10:00");

  for (const char* ignored : {"version2.tvpi", "seven_lines.tvpi", "february_30.tvpi"}) {
    EXPECT_FALSE(Read(Fixture(ignored)).valid) << ignored;
    // An invalid programme must be refused by the reservation step too, not just flagged by the
    // reader.
    EXPECT_FALSE(MakeIepgReservation(Read(Fixture(ignored)), u"x", 0, &item)) << ignored;
  }
}

struct IepgRow {
  std::string text;
  bool valid;
  int line;
};
#define IEPG_ROW(...) IepgRow{__VA_ARGS__, __LINE__}

std::string File(const std::string& version, const std::string& station, const std::string& year,
                 const std::string& month, const std::string& day, const std::string& start, const std::string& end) {
  // Puts one line before the version, so the version is the second of eight lines; the order of
  // the keys is fixed.
  return "Content-type: x\n" + version + "\n" + station + "\n" + year + "\n" + month + "\n" + day + "\n" + start +
         "\n" + end + "\n";
}

TEST(IepgFile, LinesAndFieldsAsAReaderSeesThem) {
  // Together these make a valid file. Most rows replace one of them, so a refusal can be traced to
  // that field.
  const std::string v = "version: 1", s = "station: A", y = "year: 2009", m = "month: 3", d = "date: 1",
                    st = "start: 20:00", e = "end: 21:00";
  // The version may lack the space and carry trailing text ("01x" counts as 1), but station and
  // year need the space, and keys must match in case. February 29 passes in 2008, a leap year.
  // "station: " has 9 bytes, so 2037 letters and the line end make exactly 2047 and still fit. The
  // NUL row gives its length, 12, because the literal would otherwise stop at the NUL. The first
  // 80 characters reach just one letter into the "end" line.
  const std::vector<IepgRow> rows = {
      IEPG_ROW(File(v, s, y, m, d, st, e), true),
      IEPG_ROW(File("version:1", s, y, m, d, st, e), true),
      IEPG_ROW(File("version: 01x", s, y, m, d, st, e), true),
      IEPG_ROW(File("Version: 1", s, y, m, d, st, e), false),
      IEPG_ROW(File("version: x", s, y, m, d, st, e), false),
      IEPG_ROW(File(v, "station:A", y, m, d, st, e), false),
      IEPG_ROW(File(v, s, "year:2009", m, d, st, e), false),
      IEPG_ROW(File(v, s, y, "month: 13", d, st, e), false),
      IEPG_ROW(File(v, s, y, "month: 0", d, st, e), false),
      IEPG_ROW(File(v, s, y, m, "date: 32", st, e), false),
      IEPG_ROW(File(v, s, "year: 2008", "month: 2", "date: 29", st, e), true),
      IEPG_ROW(File(v, s, y, m, d, "start: 24:00", e), false),
      IEPG_ROW(File(v, s, y, m, d, "start: 20:60", e), false),
      IEPG_ROW(File(v, s, y, m, d, "start: 20", e), false),
      IEPG_ROW(File(v, s, y, m, d, st, "end: -1:00"), false),
      IEPG_ROW(File(v, s, "year: 99999999999", m, d, st, e), false),
      IEPG_ROW(File(v, s, "year: 1969", m, d, st, e), false),
      // A line of more than 2047 bytes reads as two: the next key is then out of place.
      IEPG_ROW(File(v, "station: " + std::string(2100, 'A'), y, m, d, st, e), false),
      IEPG_ROW(File(v, "station: " + std::string(2037, 'A'), y, m, d, st, e), true),
      // A NUL ends what the reader looks at in a line.
      IEPG_ROW(File(v, s, std::string("year: \0 2009", 12), m, d, st, e), false),
      IEPG_ROW(File(v, s, y, m, d, st, e).substr(0, 80), false),
      IEPG_ROW("", false),
  };
  // Only validity is compared here; the values read from a valid file are checked with the
  // fixtures.
  for (const IepgRow& row : rows) EXPECT_EQ(Read(row.text).valid, row.valid) << "row at line " << row.line;
}

}  // namespace
