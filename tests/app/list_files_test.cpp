// The reservation list and play list files: their bytes, their reader's rules,
// and that no damaged or failed file costs the user what it held.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "lists_test_support.h"

using namespace app_test;
using foundation_test::AnsiBytes;
using foundation_test::ReadBytes;
using foundation_test::Utf16Bytes;
using foundation_test::WriteBytes;

namespace {

// Both ends fall on 2009-01-05, so a test only has to pick a FakeNow on that day to decide whether
// the entry is ended, running or still to come.
CChannelItem Reservation(const WCHAR* station, int channel, int startHour, int startMinute, int endHour, int endMinute) {
  CChannelItem item;
  item.kind = u"Video";
  item.station = station;
  item.channel = channel;
  item.SetStart(2009, 1, 5, startHour, startMinute);
  item.SetEnd(2009, 1, 5, endHour, endMinute);
  return item;
}

// Builds the four lines of one entry in the order the reader takes them: SName, CH, Start, End.
// The number is a single character, '0' + k, so k must stay within 0 to 9; 10 would give a colon.
// Times are passed as text so that a row can also hold an impossible date.
std::u16string Entry(int k, const std::u16string& name, const std::u16string& start, const std::u16string& end) {
  const std::u16string number = std::u16string(1, (char16_t)(u'0' + k));
  return u"SName" + number + u"=" + name + u"\nCH" + number + u"=1\nStart" + number + u"=" + start + u"\nEnd" + number +
         u"=" + end + u"\n";
}

// The count of 2 is fixed, while rows below follow it with one, two or three entries. Rows with a
// single entry still expect no damage, so the reader must not treat a differing count as an error.
const std::u16string kHeader = u"Version=1.1\nEntries=2\n";

// Collects the command's standard output up to its end before closing the pipe. The exit status is
// not looked at; a command that fails shows up as output that differs from the fixture.
std::string ShellOutput(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  pclose(pipe);
  return output;
}

// GetNext returns the entry at pos and moves pos on, which is why the loop has no step of its own.
// The names come out in list order, so comparing the result also checks sorting.
std::vector<CString> Stations(const CList<CChannelItem>& list) {
  std::vector<CString> names;
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) names.push_back(list.GetNext(pos).station);
  return names;
}

TEST(ReservationListFile, WritesTheGoldenBytesAndReadsThemBack) {
  // The clock must stand before 9:30, the earlier of the two ends, because loading drops entries
  // that have already ended.
  const FakeNow now(2009, 1, 5, 8, 0, 0);
  ScratchFolder folder;
  RecordingLists lists(folder);
  lists.m_reservations.AddTail(Reservation(u"ＮＨＫ総合・東京", 0, 9, 0, 9, 30));
  lists.m_reservations.AddTail(Reservation(u"A=B テレビ", 12, 10, 5, 11, 0));
  lists.SaveReservationList();

  const std::string written = folder.Native("Pelko.ksr");
  EXPECT_EQ(ReadBytes(written), Fixture("reservations.ksr"));
  // iconv decodes the file independently of the program's own converter, so a mistake shared by
  // writer and reader still shows. The quotes keep the path one shell word.
  EXPECT_EQ(ShellOutput("iconv -f UTF-16 -t UTF-8 '" + written + "'"), Fixture("reservations.txt"));
  EXPECT_TRUE(FilesStartingWith(folder.Native(), "Pelko.ksr.").empty()) << "no temporary file stays";

  // A second object on the same folder starts with its own list, so what it holds after loading
  // came from the file and not from memory.
  RecordingLists reader(folder);
  reader.LoadReservationList();
  ASSERT_EQ(reader.m_reservations.GetCount(), 2);
  POSITION a = lists.m_reservations.GetHeadPosition();
  POSITION b = reader.m_reservations.GetHeadPosition();
  // Both positions advance together. The count asserted above keeps b from running out before a.
  while (a != nullptr) {
    const CChannelItem& expected = lists.m_reservations.GetNext(a);
    const CChannelItem& got = reader.m_reservations.GetNext(b);
    EXPECT_EQ(got.station, expected.station);
    EXPECT_EQ(got.kind, CString(u"Video"));
    EXPECT_EQ(got.state, 1);
    EXPECT_EQ(got.channel, expected.channel);
    // memcmp covers the whole time structure, so a field the reader fills differently fails the
    // test even if the visible date and time agree.
    EXPECT_EQ(memcmp(&got.start, &expected.start, sizeof got.start), 0);
    EXPECT_EQ(memcmp(&got.end, &expected.end, sizeof got.end), 0);
  }
  EXPECT_EQ(reader.timerArmed, 1);
  EXPECT_TRUE(reader.messages.empty());
}

// One input file and what loading it must give. The line member lets a failure point at its row,
// and damaged decides whether one message and one side copy are expected or neither.
struct ReaderRow {
  int line;
  const char* what;
  std::string bytes;
  std::vector<CString> stations;
  bool damaged;
};

TEST(ReservationListFile, ReaderKeepsWhatItCanAndSetsDamageAside) {
  // 10:30:00 is the edge the rows are built around: an entry ending at 10:29:59 is gone, one
  // ending at 10:30:00 is kept, and those running from 9:00 to 11:00 survive unless damage removes
  // them.
  const FakeNow now(2009, 1, 5, 10, 30, 0);
  const std::u16string entryA = Entry(0, u"A", u"2009/1/5 9:0:0", u"2009/1/5 11:0:0");
// The macro puts the row's own line number into __LINE__. The station vectors at its uses need
// their parentheses, because the preprocessor would otherwise split the arguments at commas inside
// the braces.
#define ROW(what, bytes, stations, damaged) ReaderRow{__LINE__, what, bytes, stations, damaged}
  // The damaged rows fix how much is lost. A wrong header line loses everything, a gap in the
  // numbering ends the list there, and a bad date or missing line costs only its own entry.
  // Undecodable text costs only the character: after X the byte 0x81 would start a two-byte
  // character, but a line feed cannot complete one, so the name becomes X・ and the line still ends
  // where it should.
  const std::vector<ReaderRow> rows = {
      ROW("unsorted entries come back sorted",
          Utf16Bytes(kHeader + Entry(0, u"late", u"2009/1/5 10:0:0", u"2009/1/5 11:0:0") +
                     Entry(1, u"early", u"2009/1/5 9:0:0", u"2009/1/5 11:30:0")),
          (std::vector<CString>{u"early", u"late"}), false),
      ROW("a name holding = is kept whole", Utf16Bytes(kHeader + Entry(0, u"A=B", u"2009/1/5 9:0:0", u"2009/1/5 11:0:0")),
          (std::vector<CString>{u"A=B"}), false),
      ROW("an ended entry is dropped quietly",
          Utf16Bytes(kHeader + Entry(0, u"gone", u"2009/1/5 9:0:0", u"2009/1/5 10:29:59") + Entry(1, u"B", u"2009/1/5 11:0:0", u"2009/1/5 12:0:0")),
          (std::vector<CString>{u"B"}), false),
      ROW("an entry ending now is kept", Utf16Bytes(kHeader + Entry(0, u"now", u"2009/1/5 9:0:0", u"2009/1/5 10:30:0")),
          (std::vector<CString>{u"now"}), false),
      ROW("an ANSI file in code page 932", AnsiBytes(kHeader + Entry(0, u"テレビ東京", u"2009/1/5 9:0:0", u"2009/1/5 11:0:0")),
          (std::vector<CString>{u"テレビ東京"}), false),
      ROW("a UTF-8 file with its mark",
          "\xEF\xBB\xBF" + PelkoUtf16ToUtf8(kHeader + Entry(0, u"テレビ東京", u"2009/1/5 9:0:0", u"2009/1/5 11:0:0")),
          (std::vector<CString>{u"テレビ東京"}), false),
      ROW("an empty file", "", (std::vector<CString>{}), false),
      ROW("wrong first line", Utf16Bytes(u"Versio=1.1\nEntries=1\n" + entryA), (std::vector<CString>{}), true),
      ROW("wrong second line", Utf16Bytes(u"Version=1.1\nEntrie=1\n" + entryA), (std::vector<CString>{}), true),
      ROW("entries numbered 0, 2, 3 give entry 0",
          Utf16Bytes(kHeader + entryA + Entry(2, u"C", u"2009/1/5 9:0:0", u"2009/1/5 11:0:0") +
                     Entry(3, u"D", u"2009/1/5 9:0:0", u"2009/1/5 11:0:0")),
          (std::vector<CString>{u"A"}), true),
      ROW("a missing CH line uses up the next line",
          Utf16Bytes(kHeader + u"SName0=A\nStart0=2009/1/5 9:0:0\nEnd0=2009/1/5 11:0:0\n" +
                     Entry(1, u"B", u"2009/1/5 9:0:0", u"2009/1/5 11:0:0")),
          (std::vector<CString>{u"B"}), true),
      ROW("a date that is no calendar time",
          Utf16Bytes(kHeader + Entry(0, u"A", u"2009/13/5 9:0:0", u"2009/13/5 11:0:0") +
                     Entry(1, u"B", u"2009/1/5 9:0:0", u"2009/1/5 11:0:0")),
          (std::vector<CString>{u"B"}), true),
      ROW("a lone surrogate in a UTF-16 name",
          Utf16Bytes(kHeader + Entry(0, std::u16string(u"A") + (char16_t)0xD800, u"2009/1/5 9:0:0", u"2009/1/5 11:0:0")),
          (std::vector<CString>{CString(u"A\xFFFD")}), true),
      ROW("bytes that are no code page 932 text",
          AnsiBytes(kHeader) + "SName0=X\x81\n" + AnsiBytes(u"CH0=1\nStart0=2009/1/5 9:0:0\nEnd0=2009/1/5 11:0:0\n"),
          (std::vector<CString>{u"X・"}), true),
  };
#undef ROW
  // A fresh folder for each row keeps side copies of one row out of the next row's count.
  for (const ReaderRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.what);
    ScratchFolder folder;
    const std::string path = folder.Native("Pelko.ksr");
    // The empty row still creates a file of zero bytes, so it tests an empty file and not an
    // absent one.
    WriteBytes(path, row.bytes);
    RecordingLists lists(folder);
    lists.LoadReservationList();
    EXPECT_EQ(Stations(lists.m_reservations), row.stations);

    const std::vector<std::string> sideFiles = FilesStartingWith(folder.Native(), "Pelko.ksr.damaged-");
    // Dropping an ended entry belongs here too: it is normal ageing, so it must cause neither a
    // message nor a copy.
    if (!row.damaged) {
      EXPECT_TRUE(lists.messages.empty());
      EXPECT_TRUE(sideFiles.empty());
      continue;
    }
    // These two are ASSERTs because the lines after them index element 0 of both vectors.
    ASSERT_EQ(lists.messages.size(), 1u);
    ASSERT_EQ(sideFiles.size(), 1u);
    const std::string sidePath = folder.Native(sideFiles[0].c_str());
    // The copy must hold the original bytes, including the parts the reader could not use, since
    // the save below writes only the entries that were kept.
    EXPECT_EQ(ReadBytes(sidePath), row.bytes);
    EXPECT_NE(lists.messages[0].Find(CString(sideFiles[0].c_str())), -1) << "the message names the copy";

    lists.SaveReservationList();
    EXPECT_EQ(ReadBytes(sidePath), row.bytes) << "the next save leaves the copy alone";
    EXPECT_EQ(FilesStartingWith(folder.Native(), "Pelko.ksr.damaged-").size(), 1u);
  }
}

// No save happens between the two loads, so the second finds the same bad file: the first load
// must have copied it, not moved it. The loads follow each other at once, so the copy's name has
// to differ even when hardly any time has passed.
TEST(ReservationListFile, ASecondDamagedReadNeverReplacesAnOlderCopy) {
  ScratchFolder folder;
  WriteBytes(folder.Native("Pelko.ksr"), Utf16Bytes(u"garbage\n"));
  RecordingLists first(folder);
  first.LoadReservationList();
  RecordingLists second(folder);
  second.LoadReservationList();
  EXPECT_EQ(FilesStartingWith(folder.Native(), "Pelko.ksr.damaged-").size(), 2u);
}

// The two lists treat a line end differently. In a station name each such character becomes one
// space, so CR LF turns into two spaces and the entry stays. A path holding one is left out, as a
// changed path would name another file: three are added and two come back.
TEST(ListFiles, LineEndsNeverSplitARecord) {
  const FakeNow now(2009, 1, 5, 8, 0, 0);
  ScratchFolder folder;
  RecordingLists lists(folder);
  lists.m_reservations.AddTail(Reservation(u"NHK\r\nG", 1, 9, 0, 10, 0));
  lists.m_reservations.AddTail(Reservation(u"after", 2, 10, 0, 11, 0));
  lists.SaveReservationList();
  for (const WCHAR* path : {u"C:\\a.ksv", u"C:\\b\nc.ksv", u"C:\\d.mp2"}) lists.AddPlaylistPath(path);
  lists.SavePlaylist();

  RecordingLists reader(folder);
  reader.LoadReservationList();
  EXPECT_EQ(Stations(reader.m_reservations), (std::vector<CString>{u"NHK  G", u"after"}));
  reader.LoadPlaylist();
  EXPECT_EQ(reader.m_playlist.GetCount(), 2);
  EXPECT_EQ(reader.m_playlist.GetTail().text, CString(u"C:\\d.mp2"));
  EXPECT_TRUE(reader.messages.empty());
}

// A process allowed only a few bytes per file saves: the old file must stay whole.
TEST(ListFiles, ASaveThatFailsMidWriteLeavesTheOldFile) {
  ScratchFolder folder;
  const std::string reservations = folder.Native("Pelko.ksr");
  const std::string playlist = folder.Native("Pelko.ksp");
  WriteBytes(reservations, Fixture("reservations.ksr"));
  WriteBytes(playlist, Fixture("playlist.ksp"));
  // The size limit and the ignored signal hold for a whole process, so the failing saves run in a
  // child and leave the other tests untouched.
  const pid_t child = fork();
  if (child == 0) {
    // By default SIGXFSZ kills the process that passes the limit. Ignored, it lets the write
    // return an error, which is the path under test.
    signal(SIGXFSZ, SIG_IGN);
    // The limit is in bytes per file. Twenty station names of five UTF-16 characters alone take
    // 200 bytes, so the write breaks off partway.
    const rlimit limit{64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    RecordingLists lists(folder);
    for (int i = 0; i < 20; ++i) lists.m_reservations.AddTail(Reservation(u"ＮＨＫ総合", i, 9, 0, 10, 0));
    for (int i = 0; i < 20; ++i) lists.AddPlaylistPath(u"C:\\録画\\ＮＨＫ総合_20090105_09_00_00.ksv");
    lists.SaveReservationList();
    lists.SavePlaylist();
    // The parent sees only the exit code, so the check travels through it: 0 for exactly two
    // messages, one per failed save. _exit also skips the exit handlers and the flushing of
    // buffers copied from the parent.
    _exit(lists.messages.size() == 2 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit code, so this must hold before WEXITSTATUS means
  // anything.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "each failed save told the user";
  EXPECT_EQ(ReadBytes(reservations), Fixture("reservations.ksr"));
  EXPECT_EQ(ReadBytes(playlist), Fixture("playlist.ksp"));
  // The trailing dot in the prefix matters: it matches leftover names such as a temporary file but
  // not Pelko.ksr itself.
  EXPECT_TRUE(FilesStartingWith(folder.Native(), "Pelko.ksr.").empty());
  EXPECT_TRUE(FilesStartingWith(folder.Native(), "Pelko.ksp.").empty());
}

// A list file that is a fifo (nobody writing), a link to an endless device or
// a file far too large: the start goes on without it, in bounded memory, the
// user is told once, and the thing is moved aside so the next save does not
// land on it.
TEST(ListFiles, AFifoADeviceOrAHugeFileIsMovedAsideWithOneMessage) {
  struct Row {
    int line;
    const char* name;
    const char* kind;
  } rows[] = {
      {__LINE__, "Pelko.ksr", "fifo"},  {__LINE__, "Pelko.ksr", "zero"},  {__LINE__, "Pelko.ksr", "huge"},
      {__LINE__, "Pelko.ksp", "fifo"},  {__LINE__, "Pelko.ksp", "zero"},  {__LINE__, "Pelko.ksp", "huge"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.name << " " << row.kind);
    ScratchFolder folder;
    const std::string path = folder.Native(row.name);
    const std::string kind = row.kind;
    if (kind == "fifo") {
      // An ordinary open for reading waits on a fifo until a writer appears. None does here, so a
      // reader that opened it that way would hang the test.
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    } else if (kind == "zero") {
      // /dev/zero never reaches an end, so a reader has to stop by a rule of its own and not by
      // waiting for end of file.
      ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
    } else {
      WriteBytes(path, "");
      std::filesystem::resize_file(path, 200 * 1024 * 1024);  // sparse: no disk taken
    }
    const pid_t child = fork();
    if (child == 0) {
      // 1536 << 20 is 1.5 GiB of address space. It makes a reader that keeps growing its buffer
      // fail in the child instead of using up the machine's memory.
      const rlimit memory{1536ul << 20, 1536ul << 20};
      setrlimit(RLIMIT_AS, &memory);
      RecordingLists lists(folder);
      if (std::string(row.name) == "Pelko.ksr") lists.LoadReservationList();
      else lists.LoadPlaylist();
      const bool told = lists.messages.size() == 1 && lists.messages[0].Find(CString(row.name)) >= 0;
      _exit(told && lists.m_reservations.IsEmpty() && lists.m_playlist.IsEmpty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the reader ran out of memory";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "one message naming the file, nothing read";
    // symlink_status looks at the name itself and does not follow the link, so this asks whether
    // the link is gone and not whether /dev/zero exists.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path)));
    EXPECT_EQ(FilesStartingWith(folder.Native(), std::string(row.name) + ".unread-").size(), 1u);
  }
}

TEST(PlaylistFile, WritesTheGoldenBytesAndReadsThemBack) {
  ScratchFolder folder;
  RecordingLists lists(folder);
  for (const WCHAR* path : {u"C:\\録画\\ＮＨＫ総合_20090105_09_00_00.ksv", u"C:\\My Music\\song one.mp2", u"D:\\video clip.mpg"})
    lists.AddPlaylistPath(path);
  // The index is not taken from the list file alone: loading uses the profile entry LastFileIdx,
  // as the clamping test below shows. Saving must store it there for the reader to find 1 again.
  lists.m_nPlaylistIndex = 1;
  lists.SavePlaylist();

  const std::string written = folder.Native("Pelko.ksp");
  EXPECT_EQ(ReadBytes(written), Fixture("playlist.ksp"));
  EXPECT_EQ(ShellOutput("iconv -f UTF-16 -t UTF-8 '" + written + "'"), Fixture("playlist.txt"));

  RecordingLists reader(folder);
  reader.LoadPlaylist();
  EXPECT_EQ(reader.m_nPlaylistIndex, 1);
  ASSERT_EQ(reader.m_playlist.GetCount(), 3);
  const int images[] = {0, 1, 1};  // a recording, then other media
  int i = 0;
  POSITION a = lists.m_playlist.GetHeadPosition();
  // The loop step advances only i, while both positions move inside the body. The count of 3
  // asserted above keeps i within images.
  for (POSITION pos = reader.m_playlist.GetHeadPosition(); pos != nullptr; ++i) {
    const CListItem& item = reader.m_playlist.GetNext(pos);
    EXPECT_EQ(item.text, lists.m_playlist.GetNext(a).text);
    EXPECT_EQ(item.image, images[i]);
  }
}

TEST(PlaylistFile, StoredIndexIsClampedAndDamageSetAside) {
  CWinApp& app = App();
  struct Row {
    int line;
    int storedIndex;
    std::string bytes;  // empty: no file
    int expectedIndex;
    int expectedEntries;
    bool damaged;
  };
  // With three entries a stored 5 is cut to the last index, 2, while -1 stays -1. An empty list
  // gives -1 whatever was stored. In the misspelt Paht row the first path survives, so index 0
  // remains valid; a wrong first line loses all entries and the stored 3 becomes -1.
  const std::vector<Row> rows = {
      {__LINE__, 5, Fixture("playlist.ksp"), 2, 3, false},
      {__LINE__, 5, "", -1, 0, false},
      {__LINE__, -1, Fixture("playlist.ksp"), -1, 3, false},
      {__LINE__, 0, Utf16Bytes(u"Version=1.0\nEntries=1\nPath=C:\\a.ksv\nPaht=C:\\b.ksv\n"), 0, 1, true},
      {__LINE__, 3, Utf16Bytes(u"Versoin=1.0\nEntries=1\nPath=C:\\a.ksv\n"), -1, 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    ScratchFolder folder;
    // A missing file is a normal start and expects no message and no side copy.
    if (!row.bytes.empty()) WriteBytes(folder.Native("Pelko.ksp"), row.bytes);
    // The profile belongs to the one shared app object and outlives the row, so the index is set
    // anew before every load.
    app.WriteProfileInt(u"Settings\\list", u"LastFileIdx", row.storedIndex);
    RecordingLists lists(folder);
    lists.LoadPlaylist();
    EXPECT_EQ(lists.m_nPlaylistIndex, row.expectedIndex);
    EXPECT_EQ(lists.m_playlist.GetCount(), row.expectedEntries);
    EXPECT_EQ(lists.messages.size(), row.damaged ? 1u : 0u);
    const std::vector<std::string> sideFiles = FilesStartingWith(folder.Native(), "Pelko.ksp.damaged-");
    ASSERT_EQ(sideFiles.size(), row.damaged ? 1u : 0u);
    if (row.damaged) {
      EXPECT_EQ(ReadBytes(folder.Native(sideFiles[0].c_str())), row.bytes);
    }
  }
}

}  // namespace
