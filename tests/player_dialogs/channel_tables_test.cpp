// What the channel window's pages do to the tables behind them: the channel
// list by region, the user presets in the registry (read back from the
// registry file), and the play list edited by adds, drops and deletes.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ChannelListFill.h"
#include "PlaylistEditor.h"
#include "PresetTables.h"
#include "base/unicode.h"
#include "paths/xdg.h"
#include "player_dialogs_test_support.h"
#include "scratch_folder.h"
#include "test_support.h"

using namespace dialogs_test;
using foundation_test::WinPathOf;
namespace fs = std::filesystem;

namespace {

// Subkeys go before their table, because RegDeleteKeyW refuses a key that still has some. Ten
// entries a table cover what the tests here write (at most CH2); keys that do not exist are passed
// over.
void ClearTables() {
  CWinApp& app = App();
  HKEY key = app.GetAppRegistryKey();
  for (const WCHAR* table : {u"CHANNEL", u"PRESET1", u"PRESET2", u"PRESET3"}) {
    for (int i = 0; i < 10; ++i) {
      CString entry;
      entry.Format(u"%s\\CH%d", table, i);
      RegDeleteKeyW(key, entry);
    }
    RegDeleteKeyW(key, table);
  }
  RegCloseKey(key);
}

// Writes one CH entry without touching MaxCH, so a test sets the table's count itself. Frequency
// and rate are stored as decimal text.
void WriteEntry(const CString& table, int index, const WCHAR* name, int frequency) {
  CString section, freq;
  section.Format(u"%s\\CH%d", table.GetString(), index);
  freq.Format(u"%d", frequency);
  App().WriteProfileString(section, u"BName", name);
  App().WriteProfileString(section, u"SName", name);
  App().WriteProfileString(section, u"Freq", freq);
  App().WriteProfileString(section, u"BRate", u"0");
}

std::vector<std::string> StationNames(const CList<CBroadItem>& list) {
  std::vector<std::string> names;
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) names.push_back(PelkoUtf16ToUtf8(list.GetNext(pos).name.GetString()));
  return names;
}

class ChannelTables : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTables();
    WriteEntry(u"CHANNEL", 0, u"Alpha", 473143);
    WriteEntry(u"CHANNEL", 1, u"Beta", 479143);
    WriteEntry(u"PRESET1", 0, u"One", 1);
    WriteEntry(u"PRESET2", 0, u"Two", 2);
    WriteEntry(u"PRESET3", 0, u"Three", 3);
    WriteEntry(u"PRESET3", 1, u"Four", 4);
  }
  void TearDown() override {
    ClearTables();
    App().WriteProfileInt(u"Settings\\general", u"region", -1);
  }
};

struct RegionRow {
  // The __LINE__ of the row, so a failure names the row and not the loop.
  int line;
  int region;
  const WCHAR* table;  // whose MaxCH is written, or null
  int maxCh;
  std::vector<std::string> names;
};

TEST_F(ChannelTables, TheListFollowsTheRegionsTable) {
  using N = std::vector<std::string>;
  const N tokyo = {"ＮＨＫ総合・東京", "ＮＨＫ教育・東京", "日本テレビ", "テレビ朝日", "ＴＢＳテレビ", "テレビ東京", "フジテレビジョン", "東京ＭＸテレビ"};
// Braces do not shield commas in macro arguments, so a row with N{"Alpha", "Beta"} arrives in
// pieces; __VA_ARGS__ puts them together again.
#define ROW(...) RegionRow{__LINE__, __VA_ARGS__}
  // Region −1 reads CHANNEL; −4, −3 and −2 read PRESET1, PRESET2 and PRESET3; 31 gives the
  // built-in Tokyo list with no table. 95 and −5 give nothing though CHANNEL has entries. A count
  // of 1 cuts the list short, and a negative one empties it.
  const RegionRow rows[] = {
      ROW(-1, u"CHANNEL", 2, N{"Alpha", "Beta"}),
      ROW(-1, nullptr, 0, N{}),  // no MaxCH: nothing, whatever entries lie there
      ROW(-1, u"CHANNEL", 1, N{"Alpha"}),
      ROW(-1, u"CHANNEL", -3, N{}),
      ROW(-1, u"CHANNEL", 0x7FFFFFFF, N{"Alpha", "Beta"}),  // only what exists, at once
      ROW(-4, u"PRESET1", 1, N{"One"}),
      ROW(-3, u"PRESET2", 1, N{"Two"}),
      ROW(-2, u"PRESET3", 2, N{"Three", "Four"}),
      ROW(31, nullptr, 0, tokyo),
      ROW(95, u"CHANNEL", 2, N{}),
      ROW(-5, u"CHANNEL", 2, N{}),
  };
#undef ROW
  for (const RegionRow& row : rows) {
    // The counts of the previous row go first, so that a table has a MaxCH only where this row
    // says so.
    for (const WCHAR* table : {u"CHANNEL", u"PRESET1", u"PRESET2", u"PRESET3"}) {
      HKEY key = App().GetSectionKey(table);
      RegDeleteValueW(key, u"MaxCH");
      RegCloseKey(key);
    }
    if (row.table != nullptr) App().WriteProfileInt(row.table, u"MaxCH", row.maxCh);
    App().WriteProfileInt(u"Settings\\general", u"region", row.region);
    CList<CBroadItem> list;
    // An old item that has to be gone afterwards, also for the regions that list nothing.
    list.AddTail(CBroadItem(u"stale", 3));
    FillChannelList(&list);
    EXPECT_EQ(StationNames(list), row.names) << "line " << row.line;
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) EXPECT_EQ(list.GetNext(pos).number, 0);
  }
}

// The registry file itself, read without the registry: section -> name -> value text.
std::map<std::string, std::map<std::string, std::string>> RegistryFile() {
  // Brings the file up to date with the registry before it is read.
  RegFlushKey(HKEY_CURRENT_USER);
  std::ifstream in(PelkoXdgConfigHome() + "/pelko/user.reg");
  std::map<std::string, std::map<std::string, std::string>> sections;
  std::string line, section;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 2 && line.front() == '[') {
      section = line.substr(1, line.size() - 2);
    } else if (line.size() > 2 && line.front() == '"') {
      // For "MaxCH"=dword:00000003 eq is 6: the name is the 5 characters from 1, the value the
      // rest from 8. Text values keep their quotes, hence the escaped quotes in the expectations.
      const size_t eq = line.find("\"=");
      sections[section][line.substr(1, eq - 1)] = line.substr(eq + 2);
    }
  }
  return sections;
}

// With no index the key is the table's own, where MaxCH lies; PresetKey(2, 1) ends in PRESET2\CH1.
std::string PresetKey(int preset, int index = -1) {
  std::string key = "HKEY_CURRENT_USER\\Software\\Pelko\\PRESET" + std::to_string(preset);
  return index < 0 ? key : key + "\\CH" + std::to_string(index);
}

TEST_F(ChannelTables, AStationIsAddedToAPresetOnce) {
  App().WriteProfileInt(u"Settings\\general", u"region", 31);
  // Counts the entry from SetUp, so the first add goes to CH1 and the second to CH2.
  App().WriteProfileInt(u"PRESET2", u"MaxCH", 1);
  // Preset number first, then the station's row in the region's list: row 2 is 日本テレビ, row 7
  // 東京ＭＸテレビ.
  EXPECT_TRUE(AddChannelToPreset(2, 2));
  EXPECT_FALSE(AddChannelToPreset(2, 2));
  EXPECT_TRUE(AddChannelToPreset(2, 7));
  EXPECT_FALSE(AddChannelToPreset(2, 8)) << "Tokyo has eight stations";
  EXPECT_FALSE(AddChannelToPreset(4, 0));
  auto file = RegistryFile();
  EXPECT_EQ(file[PresetKey(2)]["MaxCH"], "dword:00000003");  // the entry written in SetUp and two more
  EXPECT_EQ(file[PresetKey(2, 1)]["SName"], "\"日本テレビ\"");
  EXPECT_EQ(file[PresetKey(2, 1)]["BName"], "\"日本テレビ\"");
  // Channel 13 lies at 473143 kHz and the next ones 6000 apart, so 25 is 473143 + 12 × 6000 =
  // 545143.
  EXPECT_EQ(file[PresetKey(2, 1)]["Freq"], "\"545143\"") << "UHF 25 as decimal text";
  EXPECT_EQ(file[PresetKey(2, 1)]["BRate"], "\"0\"");
  EXPECT_EQ(file[PresetKey(2, 2)]["SName"], "\"東京ＭＸテレビ\"");
  // count and not [], which would create the missing section.
  EXPECT_EQ(file.count(PresetKey(2, 3)), 0u);
}

TEST_F(ChannelTables, DeletingShiftsTheLaterEntriesDown) {
  App().WriteProfileInt(u"PRESET1", u"MaxCH", 3);
  WriteEntry(u"PRESET1", 1, u"Second", 11);
  WriteEntry(u"PRESET1", 2, u"Third", 12);
  // Second moves from CH1 to CH0 and Third from CH2 to CH1, while MaxCH goes from 3 to 2.
  DeletePresetEntry(1, 0);
  auto file = RegistryFile();
  EXPECT_EQ(file[PresetKey(1)]["MaxCH"], "dword:00000002");
  EXPECT_EQ(file[PresetKey(1, 0)]["SName"], "\"Second\"");
  EXPECT_EQ(file[PresetKey(1, 0)]["Freq"], "\"11\"");
  EXPECT_EQ(file[PresetKey(1, 1)]["SName"], "\"Third\"");
  EXPECT_EQ(file[PresetKey(1, 2)]["SName"], "\"Third\"") << "the old last key stays beyond MaxCH";

  DeletePresetEntry(1, 1);  // the last one: only MaxCH drops
  EXPECT_EQ(RegistryFile()[PresetKey(1)]["MaxCH"], "dword:00000001");
  App().WriteProfileInt(u"PRESET2", u"MaxCH", 0);
  DeletePresetEntry(2, 0);
  EXPECT_EQ(RegistryFile()[PresetKey(2)]["MaxCH"], "dword:00000000") << "never below 0";
  // The shift must stop at the first missing entry: Four moves to CH0 and no CH2 follows. Walking
  // on to the count would take some two thousand million steps.
  App().WriteProfileInt(u"PRESET3", u"MaxCH", 0x7FFFFFF0);
  DeletePresetEntry(3, 0);  // a damaged count ends at the entries that exist
  EXPECT_EQ(RegistryFile()[PresetKey(3, 0)]["SName"], "\"Four\"");
}

// ---- The play list ----

class FakeHost : public IPlaylistHost {
 public:
  // Set by hand in the tests to say whether something plays.
  BOOL playing = FALSE;
  BOOL IsPlaying() override { return playing; }
  void GetOpenFileFilter(WCHAR* buffer) override { buffer[0] = buffer[1] = 0; }
};

class PlaylistEdits : public ::testing::Test {
 protected:
  // Makes the parent folders too, so a name such as top/m/n/d.mp2 builds its own tree. The content
  // does not matter to the tests, which look at names.
  void File(const std::string& name) const {
    fs::create_directories(fs::path(m_folder.Native(name)).parent_path());
    m_folder.Write(name, "x");
  }
  CString Win(const std::string& name) const { return WinPathOf(m_folder.Native(name)); }
  // Shows an entry as its path below the scratch folder, with slashes, and its icon: top\a.ksv
  // with image 0 becomes top/a.ksv#0. A text outside the folder gets a ! in front, so it cannot
  // pass for an expected name.
  std::vector<std::string> Entries() const {
    const CString root = Win("");
    std::vector<std::string> names;
    for (POSITION pos = m_playlist.GetHeadPosition(); pos != nullptr;) {
      const CListItem& item = m_playlist.GetNext(pos);
      CString rest = item.text.Left(root.GetLength()) == root ? item.text.Mid(root.GetLength()) : u"!" + item.text;
      rest.Replace(u'\\', u'/');
      names.push_back(PelkoUtf16ToUtf8(rest.GetString()) + "#" + std::to_string(item.image));
    }
    return names;
  }
  // Position −1 appends. An empty name goes in as an empty string, since Win("") would give the
  // scratch folder itself.
  void Add(const std::vector<std::string>& names, int position) {
    CStringList paths;
    for (const std::string& name : names) paths.AddTail(name.empty() ? CString() : Win(name));
    m_editor.AddPaths(paths, position);
  }

  ScratchFolder m_folder{"pelko-filepage"};
  CList<CListItem> m_playlist;
  int m_current = -1;
  FakeHost m_host;
  // Works on the list and the index through their addresses, so it is declared after them and
  // destroyed first.
  CPlaylistEditor m_editor{&m_playlist, &m_current};
};

using Names = std::vector<std::string>;

TEST_F(PlaylistEdits, FoldersGiveTheirFilesSortedPerFolderDepthFirst) {
  File("top/b.MP2");
  File("top/a.ksv");
  File("top/m/c.Ksv");
  File("top/m/n/d.mp2");
  File("top/z.ksv");
  File("top/notes.txt");
  File("top/half.ks");
  File("lone.KSV");
  File("other.avi");
  m_editor.SetHost(&m_host);
  Add({"top", "missing.ksv", "other.avi", "lone.KSV", "", "after-the-end.ksv"}, -1);
  // Sub-folder m sorts between b.MP2 and z.ksv; the recording icon goes to .ksv only.
  EXPECT_EQ(Entries(), (Names{"lone.KSV#0", "top/a.ksv#0", "top/b.MP2#1", "top/m/c.Ksv#0", "top/m/n/d.mp2#1",
                              "top/z.ksv#0"}));
  EXPECT_EQ(m_current, 0);
}

TEST_F(PlaylistEdits, ALinkBackUpTheTreeIsNotFollowed) {
  File("tree/a.ksv");
  File("tree/sub/b.ksv");
  // up leads back to tree and would make the walk endless; loop leads to sub and would list b.ksv
  // twice.
  fs::create_directory_symlink(m_folder.Native("tree"), m_folder.Native("tree/sub/up"));
  fs::create_directory_symlink(m_folder.Native("tree/sub"), m_folder.Native("tree/loop"));
  Add({"tree"}, -1);
  EXPECT_EQ(Entries(), (Names{"tree/a.ksv#0", "tree/sub/b.ksv#0"}));
}

TEST_F(PlaylistEdits, DuplicatesAreRefusedWhenAddedAndInsertedWhenDropped) {
  File("a.ksv");
  File("b.ksv");
  m_editor.SetHost(&m_host);
  m_host.playing = TRUE;
  Add({"a.ksv", "b.ksv"}, -1);
  // The comparison ignores case, so A.KSV counts as a.ksv.
  m_editor.AppendPath(Win("A.KSV"));
  EXPECT_EQ(Entries(), (Names{"a.ksv#0", "b.ksv#0"}));
  m_current = 1;
  // Dropped on the playing row 1: the page asks for the row after it, which is past the end.
  Add({"a.ksv"}, 2);
  EXPECT_EQ(Entries(), (Names{"a.ksv#0", "b.ksv#0"})) << "at the end a drop appends, refusing the duplicate";
  // Inserting before the playing row 1 moves that row, so m_current goes to 2.
  Add({"a.ksv"}, 1);
  EXPECT_EQ(Entries(), (Names{"a.ksv#0", "a.ksv#0", "b.ksv#0"}));
  EXPECT_EQ(m_current, 2) << "the playing file stays current";
}

TEST_F(PlaylistEdits, InsertedFilesGetTheIconOfTheirKind) {
  File("a.ksv");
  File("tune.mp2");
  Add({"a.ksv"}, -1);
  Add({"tune.mp2"}, 0);
  EXPECT_EQ(Entries(), (Names{"tune.mp2#1", "a.ksv#0"}));
}

TEST_F(PlaylistEdits, ADroppedFileBecomesCurrentOnlyWhileNothingPlays) {
  File("a.ksv");
  File("b.ksv");
  File("c.ksv");
  m_editor.SetHost(&m_host);
  Add({"a.ksv", "b.ksv"}, -1);
  EXPECT_EQ(m_current, 0);
  m_host.playing = TRUE;
  // Names the file that is to become current; while something plays it has no effect.
  m_editor.m_lastDroppedPath = Win("c.ksv");
  Add({"c.ksv"}, -1);
  EXPECT_EQ(m_current, 0);
  m_playlist.RemoveTail();
  m_host.playing = FALSE;
  // Two entries remain, so c.ksv lands at 2 and, with nothing playing, becomes current.
  Add({"c.ksv"}, -1);
  EXPECT_EQ(m_current, 2);
}

struct DeleteRow {
  int line;
  int count;
  int current;
  // Indexes into the list as it was before the call, in no set order.
  std::vector<int> rows;
  std::vector<int> left;  // the entries' original numbers
  int currentAfter;
  int stops;
};

TEST(PlaylistDeletes, ThePlayingEntryStaysTheSameFile) {
#define ROW(...) DeleteRow{__LINE__, __VA_ARGS__}
  // Two earlier entries gone take current from 4 to 2, in whichever order the rows are given. When
  // the playing one was the last, the new last one, 3, becomes current. Rows 7 and −1 lie outside
  // the list and change nothing.
  const DeleteRow rows[] = {
      ROW(5, 4, {1, 3}, {0, 2, 4}, 2, 0),
      ROW(5, 4, {3, 1}, {0, 2, 4}, 2, 0),
      ROW(5, 2, {2}, {0, 1, 3, 4}, 2, 1),  // the playing one: stopped, the next is current
      ROW(5, 4, {4}, {0, 1, 2, 3}, 3, 1),
      ROW(3, 1, {0, 1, 2}, {}, -1, 2),     // stopped for the playing row and for the empty list
      ROW(3, 0, {7, -1}, {0, 1, 2}, 0, 0),
  };
#undef ROW
  for (const DeleteRow& row : rows) {
    CList<CListItem> playlist;
    for (int i = 0; i < row.count; ++i) {
      CString text;
      // The text is the entry's original number, so what is left can be told apart after the
      // indexes shift.
      text.Format(u"%d", i);
      playlist.AddTail(CListItem(text, 0));
    }
    int current = row.current, stops = 0;
    CPlaylistEditor(&playlist, &current).DeleteEntries(row.rows, [&] { ++stops; });
    std::vector<int> left;
    for (POSITION pos = playlist.GetHeadPosition(); pos != nullptr;) left.push_back(_wtoi(playlist.GetNext(pos).text));
    EXPECT_EQ(left, row.left) << "line " << row.line;
    EXPECT_EQ(current, row.currentAfter) << "line " << row.line;
    EXPECT_EQ(stops, row.stops) << "line " << row.line;
  }
}

}  // namespace
