// Dropped or opened paths becoming play-list entries: folders walked per
// level in name order, play lists read once however they name each other,
// and paths that cannot be played left out.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PlaylistExpansion.h"
#include "test_support.h"

using foundation_test::WinPathOf;
namespace fs = std::filesystem;

namespace {

class Expansion : public ::testing::Test {
 protected:
  // A file of the tree (folders made on the way) with its bytes.
  void File(const std::string& name, const std::string& bytes = "") const {
    fs::create_directories(fs::path(m_folder.Native(name)).parent_path());
    m_folder.Write(name, bytes);
  }
  CString Win(const std::string& name) const { return WinPathOf(m_folder.Native(name)); }
  // The entries relative to the tree, "!" + the text for those outside it.
  std::vector<std::string> Relative(const CStringList& paths) const {
    const CString root = Win("");
    std::vector<std::string> names;
    for (POSITION pos = paths.GetHeadPosition(); pos != nullptr;) {
      const CString& path = paths.GetNext(pos);
      const bool inside = path.Left(root.GetLength()) == root;
      const CString rest = inside ? path.Mid(root.GetLength()) : path;
      std::string name = inside ? "" : "!";
      for (int i = 0; i < rest.GetLength(); ++i) name.push_back(rest[i] == u'\\' ? '/' : (char)rest[i]);
      names.push_back(name);
    }
    return names;
  }
  std::vector<std::string> Expand(const std::vector<std::string>& given) const {
    CStringList paths, result;
    for (const std::string& name : given) paths.AddTail(name.empty() ? CString() : Win(name));
    CPlaylistExpansion().Expand(paths, result);
    return Relative(result);
  }

  ScratchFolder m_folder{"pelko-playlist"};
};

using Names = std::vector<std::string>;

std::string Text(const CString& ascii) {
  std::string text;
  for (int i = 0; i < ascii.GetLength(); ++i) text.push_back((char)ascii[i]);
  return text;
}

}  // namespace

// A dropped set of a file, a folder tree and a play list: each level in name
// order, sub-folders included, other files and linked folders left out.
TEST_F(Expansion, FolderTreeFileAndListInNameOrder) {
  File("z.ksv");
  File("dir/b.mp2");
  File("dir/a.KSV");
  File("dir/notes.txt");
  File("dir/half.ks");
  File("dir/sub/c.ksv");
  File("dir/sub/deeper/d.mp2");
  File("elsewhere/e.ksv");
  fs::create_directory_symlink(m_folder.Native("elsewhere"), m_folder.Native("dir/link"));
  fs::create_directory_symlink(m_folder.Native("dir"), m_folder.Native("dir/sub/up"));
  File("list.m3u", "#EXTM3U\r\nsong.mp2\r\n#EXTINF:30,Live\r\nhttp://host/live.ksv\r\n");

  EXPECT_EQ(Expand({"z.ksv", "dir", "list.m3u", "dir/notes.txt"}),
            (Names{"dir/a.KSV", "dir/b.mp2", "dir/sub/c.ksv", "dir/sub/deeper/d.mp2", "song.mp2",
                   "!http://host/live.ksv", "z.ksv"}));

  CStringList flat;
  CPlaylistExpansion::CollectMediaFiles(Win("dir"), flat, FALSE);
  EXPECT_EQ(Relative(flat), (Names{"dir/a.KSV", "dir/b.mp2"}));
}

TEST_F(Expansion, GivenPathsLeftOut) {
  File("a.ksv");
  File("b.mp2");
  File("c.txt");
  File("clip.ts");
  fs::create_symlink(m_folder.Native("gone.ksv"), m_folder.Native("dangling.ksv"));
  // 200 + 60 characters under the tree: the file exists but its path is too long to keep.
  const std::string longName = std::string(200, 'f') + "/" + std::string(60, 'n') + ".ksv";
  File(longName);
  ASSERT_GT(Win(longName).GetLength(), CPlaylistExpansion::kMaxPathLength);
  File("short/" + std::string(20, 'n') + ".ksv");
  fs::create_directories(m_folder.Native("empty/inner"));
  File("texts/notes.txt");

  using LeftOut = std::vector<std::pair<std::string, LeftOutPath>>;
  struct Row {
    int line;
    Names given;
    Names expected;
    LeftOut leftOut;  // and why
  };
#define ROW(...) Row{__LINE__, __VA_ARGS__}
  const std::vector<Row> rows = {
      ROW({"b.mp2", "a.ksv"}, {"a.ksv", "b.mp2"}, {}),
      ROW({"c.txt", "missing.ksv", "dangling.ksv", "a.ksv", "clip.ts"}, {"a.ksv"},
          {{"c.txt", LeftOutPath::kNotPlayable},
           {"missing.ksv", LeftOutPath::kMissing},
           {"dangling.ksv", LeftOutPath::kMissing},
           {"clip.ts", LeftOutPath::kNotPlayable}}),
      ROW({longName, "a.ksv"}, {"a.ksv"}, {{longName, LeftOutPath::kTooLong}}),
      // A folder whose one file has a path too long to keep has nothing to play.
      ROW({std::string(200, 'f'), "short"}, {"short/" + std::string(20, 'n') + ".ksv"},
          {{std::string(200, 'f'), LeftOutPath::kNoMediaInFolder}}),
      // Folders that hold no media file, however deep one looks.
      ROW({"texts", "a.ksv", "empty"}, {"a.ksv"},
          {{"empty", LeftOutPath::kNoMediaInFolder}, {"texts", LeftOutPath::kNoMediaInFolder}}),
      // The given list ends at its first empty path.
      ROW({"b.mp2", "", "a.ksv"}, {"b.mp2"}, {}),
      ROW({}, {}, {}),
  };
#undef ROW
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    CStringList paths, result;
    for (const std::string& name : row.given) paths.AddTail(name.empty() ? CString() : Win(name));
    CPlaylistExpansion expansion;
    expansion.Expand(paths, result);
    EXPECT_EQ(Relative(result), row.expected);
    LeftOut leftOut;
    for (const auto& [path, why] : expansion.LeftOut()) {
      CStringList one;
      one.AddTail(path);
      leftOut.emplace_back(Relative(one)[0], why);
    }
    EXPECT_EQ(leftOut, row.leftOut);
  }
}

// Lists naming themselves or each other in a loop, across the three formats,
// are each read once; relative entries are taken from the list's folder.
TEST_F(Expansion, ListsInLoopsReadOnce) {
  File("lists/self.m3u", "one.ksv\nself.m3u\n..\\lists\\self.m3u\ntwo.mp2\n");
  File("lists/a.pls",
       "[playlist]\nNumberOfEntries=3\nFile1=a1.ksv\nFile2=b.asx\nFile3=" + Text(Win("lists/a3.ksv")) + "\n");
  File("lists/b.asx",
       "<asx version=\"3.0\">\n<entry>\n<ref href=\"b1.mp2\"/>\n</entry>\n<entry>\n<ref href=\"a.pls\"/>\n</entry>\n"
       "<entry>\n<ref href=\"self.m3u\"/>\n</entry>\n</asx>\n");
  File("lists/missing-inside.m3u", "gone.m3u\n");

  EXPECT_EQ(Expand({"lists/self.m3u"}), (Names{"lists/one.ksv", "lists/two.mp2"}));
  EXPECT_EQ(Expand({"lists/a.pls"}), (Names{"lists/a1.ksv", "lists/b1.mp2", "lists/one.ksv", "lists/two.mp2",
                                            "lists/a3.ksv"}));
  // The same list given twice is read the first time only.
  EXPECT_EQ(Expand({"lists/self.m3u", "lists/self.m3u"}), (Names{"lists/one.ksv", "lists/two.mp2"}));
  // A list inside a list that is not there stays an entry, as written.
  EXPECT_EQ(Expand({"lists/missing-inside.m3u"}), (Names{"lists/gone.m3u"}));
}

// Lists that reach themselves through links to their own folder: read once
// each, known by the file and not by the path's text, which grows without end.
TEST_F(Expansion, ListsReachingThemselvesThroughLinksAreReadOnce) {
  File("loop/list.m3u", "a/list.m3u\nb/list.m3u\na/b/list.m3u\none.ksv\n");
  fs::create_directory_symlink(".", m_folder.Native("loop/a"));
  fs::create_directory_symlink(".", m_folder.Native("loop/b"));
  EXPECT_EQ(Expand({"loop/list.m3u"}), (Names{"loop/one.ksv"}));
  EXPECT_EQ(Expand({"loop/a/list.m3u", "loop/b/list.m3u"}), (Names{"loop/a/one.ksv"}));
}

// The bytes this process has read so far, from the kernel's count.
long long BytesReadByThisProcess() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

// A pls of ten thousand entries is read once, not once for each key it holds.
TEST_F(Expansion, ALongPlsIsReadOnce) {
  std::string pls = "[playlist]\nNumberOfEntries=10000\n";
  for (int k = 1; k <= 10000; ++k) {
    const std::string n = std::to_string(k);
    pls += "File" + n + "=clip" + n + ".ksv\nTitle" + n + "=Clip " + n + "\nLength" + n + "=60\n";
  }
  File("long.pls", pls);
  const long long before = BytesReadByThisProcess();
  const Names entries = Expand({"long.pls"});
  const long long read = BytesReadByThisProcess() - before;
  ASSERT_EQ(entries.size(), 10000u);
  EXPECT_EQ(entries.front(), "clip1.ksv");
  EXPECT_EQ(entries.back(), "clip10000.ksv");
  EXPECT_LT(read, 4 * (long long)pls.size()) << "read " << read << " bytes of a " << pls.size() << "-byte list";
}

// A fifo nobody writes, a link to an endless device and a list far too large:
// the expansion ends, takes nothing from them and names each once.
TEST_F(Expansion, SpecialAndHugeListsAreLeftUnreadAndNamed) {
  ASSERT_EQ(mkfifo(m_folder.Native("fifo.m3u").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", m_folder.Native("zero.pls"));
  File("huge.asx", "<asx>\n");
  fs::resize_file(m_folder.Native("huge.asx"), 64 * 1024 * 1024);
  File("one.ksv");
  CStringList paths, result;
  for (const char* name : {"fifo.m3u", "zero.pls", "huge.asx", "one.ksv"}) paths.AddTail(Win(name));
  CPlaylistExpansion expansion;
  expansion.Expand(paths, result);
  EXPECT_EQ(Relative(result), (Names{"one.ksv"}));
  ASSERT_EQ(expansion.UnreadLists().size(), 3u);
  const CString message = expansion.UnreadListsMessage();
  for (const char* name : {"fifo.m3u", "zero.pls", "huge.asx"}) EXPECT_GE(message.Find(Win(name)), 0) << name;
}
