/*
 * Writes small playlists in the M3U, PLS and ASX forms to a scratch folder, lets list_parser read
 * them and compares the entries. The parser does its reading in the constructor, so a test builds
 * one from a path and then looks at items. ExpectItems makes the comparison for titles, paths and
 * durations. The same text is often written in several encodings, so that one list of expected
 * entries serves them all. The ASX field readers are also called directly, and the last test feeds
 * in broken files, where it matters only that parsing ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PlayListParser.h"
#include "test_support.h"

using namespace foundation_test;

namespace {

struct Expected {
  // A borrowed pointer: the text must outlive the row, as the literals and longTitle do.
  const WCHAR* title;
  CString path;
  // In milliseconds, while the M3U and PLS files give seconds.
  __int64 duration;
};

void ExpectItems(const list_parser& parser, const std::vector<Expected>& expected) {
  // On a different count ASSERT_EQ leaves this function, so the loop cannot index past the items;
  // the calling test goes on.
  ASSERT_EQ(parser.items.GetSize(), (INT_PTR)expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const parsed_item& item = parser.items[(INT_PTR)i];
    EXPECT_EQ(item.title, CString(expected[i].title));
    EXPECT_EQ(item.path, expected[i].path);
    EXPECT_EQ(item.duration, expected[i].duration);
  }
}

const std::u16string kM3u =
    u"#EXTM3U\r\n"
    u"#EXTINF:123,Song\r\n"
    u"b.mp2\r\n"
    u"  D:\\music\\曲.mp2  \r\n"
    u"http://example.com/live\r\n"
    u"#comment\r\n"
    u"\r\n"
    u"#EXTINF:7,歌\r\n"
    u"sub\\録画.ksv\r\n";

TEST(PlayListM3u, Utf16AndAnsiFilesGiveTheSameEntries) {
  ScratchFolder folder;
  // The slash matters: relative entries are expected as this folder with the entry's text appended
  // directly.
  const CString base = WinPathOf(folder.Native() + "/");
  // Apart from the header and the EXTINF lines, each line makes an entry, even "#comment" and the
  // blank one, whose path is just the folder. Blanks around a path are cut off. An entry without
  // EXTINF takes its title from the file name and a duration of 0; "123" becomes 123000.
  const std::vector<Expected> expected = {
      {u"Song", base + u"b.mp2", 123000},
      {u"曲", u"D:\\music\\曲.mp2", 0},
      {u"live", u"http://example.com/live", 0},
      {u"#comment", base + u"#comment", 0},
      {u"", base, 0},
      {u"歌", base + u"sub\\録画.ksv", 7000},
  };
  WriteBytes(folder.Native("utf16.m3u"), Utf16Bytes(kM3u));
  // The capital extension also checks that the form is chosen without regard to case.
  WriteBytes(folder.Native("ansi.M3U"), AnsiBytes(kM3u));
  for (const char* name : {"utf16.m3u", "ansi.M3U"}) {
    SCOPED_TRACE(name);
    list_parser parser(WinPathOf(folder.Native(name)));
    EXPECT_EQ(parser.base_folder, base);
    ExpectItems(parser, expected);
  }
}

TEST(PlayListM3u, ExtinfEdgeCases) {
  ScratchFolder folder;
  const CString base = WinPathOf(folder.Native() + "/");
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<Expected> expected;
  };
  const std::u16string longNumber(5000, u'9');
  const std::u16string longTitle(3000, u'題');
  // A tag that lacks its comma or its colon is passed over: "#EXTINF:55" gives neither a title nor
  // 55000, and the entry falls back to its file name and 0. A length of -1 is kept as a number and
  // becomes -1000.
  const Case cases[] = {
      // The entry's path must follow its EXTINF line: another tag there ends the list.
      {"twice.m3u", u"a.mp2\n#EXTINF:1,x\n#EXTINF:2,y\nb.mp2\n", {{u"a", base + u"a.mp2", 0}}},
      {"at-end.m3u", u"a.mp2\n#EXTINF:1,x\n", {{u"a", base + u"a.mp2", 0}}},
      {"no-comma.m3u", u"#EXTINF:55\nc.mp2\n", {{u"c", base + u"c.mp2", 0}}},
      // A number far longer than any line buffer.
      {"long-number.m3u", u"#EXTINF:" + longNumber + u",t\nd.mp2\n", {{u"t", base + u"d.mp2", -1000}}},
      {"long-title.m3u", u"#EXTINF:-1," + longTitle + u"\ne.mp2\n", {{longTitle.c_str(), base + u"e.mp2", -1000}}},
      {"short-tag.m3u", u"#EXTINF\nf.mp2\n", {{u"f", base + u"f.mp2", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(folder.Native(c.name), Utf16Bytes(c.text));
    list_parser parser(WinPathOf(folder.Native(c.name)));
    if (std::string(c.name) == "long-number.m3u") {
      // An out-of-range number reads as whatever "%d" makes of it; only the rest is fixed.
      ASSERT_EQ(parser.items.GetSize(), 1);
      EXPECT_EQ(parser.items[0].title, CString(u"t"));
      EXPECT_EQ(parser.items[0].path, base + u"d.mp2");
      // Skips ExpectItems, so the duration in this case's row is not compared.
      continue;
    }
    ExpectItems(parser, c.expected);
  }
}

TEST(PlayListPls, ReadsThroughTheProfileFunctions) {
  ScratchFolder folder;
  const CString base = WinPathOf(folder.Native() + "/");
  const std::u16string longName(400, u'n');
  const std::u16string pls =
      u"[playlist]\r\n"
      u"NumberOfEntries=4\r\n"
      u"File1=one.mp2\r\n"
      u"Title1=First\r\n"
      u"Length1=61\r\n"
      u"File2=C:\\media\\two.ksv\r\n"
      u"File3=mms://example.com/stream\r\n"
      u"Length3=-1\r\n"
      u"File4=" + longName + u".mp2\r\n"
      u"Title4=Long\r\n";
  WriteBytes(folder.Native("list.pls"), AnsiBytes(pls));
  list_parser parser(WinPathOf(folder.Native("list.pls")));
  // Entries 2 and 3 have no title and take it from the last part of the path or address.
  // Length1=61 becomes 61000, but Length3=-1 gives 0, unlike the -1 of an EXTINF line, which gives
  // -1000.
  ExpectItems(parser, {
                          {u"First", base + u"one.mp2", 61000},
                          {u"two", u"C:\\media\\two.ksv", 0},
                          {u"stream", u"mms://example.com/stream", 0},
                          // A folder and name beyond 260 characters are joined whole.
                          {u"Long", base + CString((longName + u".mp2").c_str()), 0},
                      });

  // The count decides: with 0 entries File1 is not read although it is there.
  WriteBytes(folder.Native("none.pls"), "[playlist]\nNumberOfEntries=0\nFile1=x.mp2\n");
  EXPECT_EQ(list_parser(WinPathOf(folder.Native("none.pls"))).items.GetSize(), 0);
  // An entry with a title and no file stays (its path is the list's folder);
  // numbers without any key, and keys past the count, make none.
  WriteBytes(folder.Native("gaps.pls"), "[playlist]\nNumberOfEntries=5\nTitle2=Two\nFile4=four.mp2\nFile6=six.mp2\n");
  ExpectItems(list_parser(WinPathOf(folder.Native("gaps.pls"))), {{u"Two", base, 0}, {u"four", base + u"four.mp2", 0}});
  // A count of billions in a few bytes ends at once.
  WriteBytes(folder.Native("huge.pls"), "[playlist]\nNumberOfEntries=2000000000\nFile1=a.mp2\nfile01=b.mp2\n");
  // "file01" does not stand for entry 1, as the zero makes it another key, so a.mp2 remains the
  // sole entry.
  ExpectItems(list_parser(WinPathOf(folder.Native("huge.pls"))), {{u"a", base + u"a.mp2", 0}});
}

TEST(PlayListAsx, EntriesFromRefLines) {
  ScratchFolder folder;
  const CString base = WinPathOf(folder.Native() + "/");
  // The first entry has its title on a line of its own, the second has title, address and duration
  // on the line of the ref, and the third has a blank line before its ref.
  const std::u16string asx =
      u"<ASX version=\"3.0\">\r\n"
      u"  <Title>The list</Title>\r\n"
      u"  <Entry>\r\n"
      u"    <Title>Not on the ref line</Title>\r\n"
      u"    <Ref href=\"clip.mp2\" />\r\n"
      u"  </Entry>\r\n"
      u"  <entry>\r\n"
      u"    <title>Stream</title><ref href=\"mms://example.com/a\" /><duration value=\"01:02:03.5\" />\r\n"
      u"  </entry>\r\n"
      u"  <entry>\r\n"
      u"\r\n"
      u"    <ref href=\"D:\\v\\映像.ksv\"/>\r\n"
      u"  </entry>\r\n"
      u"</asx>\r\n";
  // A title away from the ref line is not used, so the first entry is called "clip". "01:02:03.5"
  // is 3600000 + 120000 + 3000, and the digit after the dot adds 5, not 500: 3723005.
  const std::vector<Expected> expected = {
      {u"clip", base + u"clip.mp2", 0},
      {u"Stream", u"mms://example.com/a", 3723005},
      {u"映像", u"D:\\v\\映像.ksv", 0},
  };
  WriteBytes(folder.Native("a.asx"), Utf16Bytes(asx));
  // A second extension, in capitals, that must lead to the same reader.
  WriteBytes(folder.Native("b.WVX"), AnsiBytes(asx));
  for (const char* name : {"a.asx", "b.WVX"}) {
    SCOPED_TRACE(name);
    ExpectItems(list_parser(WinPathOf(folder.Native(name))), expected);
  }
}

TEST(PlayListAsx, HeaderTest) {
  ScratchFolder folder;
  struct Case {
    const char* name;
    std::string bytes;
    size_t entries;
  };
  const std::string entry = "<entry><ref href=\"x.mp2\"/></entry>\n";
  // The file has to begin with the asx tag itself: blanks or an empty line before it leave no
  // entries. The tag may be in capitals and may close some lines further down, but if it never
  // closes nothing is read.
  const Case cases[] = {
      {"spaces.asx", "  <asx>\n" + entry, 0},
      {"caps.asx", "<ASX>\n" + entry, 1},
      {"late-close.asx", "<asx\nversion=\"3\"\n>\n" + entry, 1},
      {"never-closed.asx", "<asx\nno close at all\n", 0},
      {"empty-first.asx", "\n<asx>\n" + entry, 0},
      {"short.asx", "<as", 0},
      {"empty.asx", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(folder.Native(c.name), c.bytes);
    EXPECT_EQ((size_t)list_parser(WinPathOf(folder.Native(c.name))).items.GetSize(), c.entries);
  }
}

TEST(PlayListAsx, FieldReaders) {
  // The list is held by pointer so that it can be returned without copying it. The temporary lives
  // to the end of the whole expression, so *lines(...) stays valid during the call.
  auto lines = [](std::initializer_list<const WCHAR*> texts) {
    auto list = std::make_unique<CStringList>();
    for (const WCHAR* t : texts) list->AddTail(t);
    return list;
  };
  // Blanks around the title are dropped.
  EXPECT_EQ(list_parser::asx_title(*lines({u"<title> A </title>"})), CString(u"A"));
  // Lines are joined with nothing between them, and the closing tag may differ in case from the
  // opening one.
  EXPECT_EQ(list_parser::asx_title(*lines({u"<TITLE>multi", u"line</Title>"})), CString(u"multiline"));
  EXPECT_EQ(list_parser::asx_title(*lines({u"<title>never closed"})), CString(u""));
  // A value whose quote never closes counts as missing. In the next row the name matches in any
  // case and with blanks around '=', while the value keeps its own spelling.
  EXPECT_EQ(list_parser::asx_href(*lines({u"<ref href=\"unclosed"})), CString(u""));
  EXPECT_EQ(list_parser::asx_href(*lines({u"<REF HREF = \"A b\">"})), CString(u"A b"));
  // One minute and 30 seconds make 90000; single digits and outer blanks are accepted.
  EXPECT_EQ(list_parser::asx_duration(*lines({u"<duration value=\" 0:1:30 \"/>"})), 90000);
  EXPECT_EQ(list_parser::asx_duration(*lines({u"<duration value=\"5"})), 0);
  // A lone number counts as hours: 2 * 3600000.
  EXPECT_EQ(list_parser::parse_duration(u"2"), 7200000);
  EXPECT_EQ(list_parser::parse_duration(u""), 0);
}

// A byte-order mark names the encoding in every form: the mark is no part of
// the first entry, and a list with no mark is ANSI.
TEST(PlayList, AByteOrderMarkNamesTheEncoding) {
  ScratchFolder folder;
  const CString base = WinPathOf(folder.Native() + "/");
  const std::u16string entry = u"録画・テスト.ksv";
  struct Row {
    int line;
    const char* ext;
    std::u16string text;
  };
  // In the .m3u row the mark directly precedes the entry, so a mark left in would show up in the
  // title and the path. In the others it stands before the section name or the asx tag, which must
  // still be recognised.
  const std::vector<Row> rows = {
      Row{__LINE__, ".m3u", entry + u"\r\n"},
      Row{__LINE__, ".pls", u"[playlist]\r\nNumberOfEntries=1\r\nFile1=" + entry + u"\r\n"},
      Row{__LINE__, ".asx", u"<asx version=\"3.0\">\r\n<entry>\r\n<ref href=\"" + entry + u"\"/>\r\n</entry>\r\n</asx>\r\n"},
  };
  for (const Row& row : rows) {
    const std::string utf8 = PelkoUtf16ToUtf8(row.text);
    const std::pair<const char*, std::string> encodings[] = {
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8},
        {"UTF-16LE with its mark", Utf16Bytes(row.text)},
        {"ANSI", AnsiBytes(row.text)},
    };
    for (const auto& [encoding, bytes] : encodings) {
      SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << encoding);
      const std::string name = std::string("marked") + row.ext;
      WriteBytes(folder.Native(name.c_str()), bytes);
      ExpectItems(list_parser(WinPathOf(folder.Native(name))), {{u"録画・テスト", base + CString(entry.c_str()), 0}});
    }
  }
}

TEST(PlayList, OtherExtensionsAndMissingFiles) {
  ScratchFolder folder;
  WriteBytes(folder.Native("list.txt"), "a.mp2\n");
  // The extension picks the reader, so the same kind of content under .txt yields no entries.
  EXPECT_EQ(list_parser(WinPathOf(folder.Native("list.txt"))).items.GetSize(), 0);
  EXPECT_EQ(list_parser(WinPathOf(folder.Native("missing.m3u"))).items.GetSize(), 0);
  EXPECT_EQ(list_parser(WinPathOf(folder.Native("missing.asx"))).items.GetSize(), 0);
  EXPECT_EQ(list_parser(WinPathOf(folder.Native("missing.pls"))).items.GetSize(), 0);
  // A null path is allowed and gives an empty list.
  list_parser empty(nullptr);
  EXPECT_EQ(empty.items.GetSize(), 0);
}

// Broken files of every form: the parser ends quietly, whatever it read so far.
TEST(PlayList, MalformedFilesEndQuietly) {
  ScratchFolder folder;
  // The lengths are given because a string made from a literal alone would stop at its first zero
  // byte. "\xFF\xFE" and "A" are separate literals, as the A would otherwise be read as another
  // hex digit.
  const std::string junk[] = {
      std::string("\xFF\xFE", 2),                        // a mark and nothing else
      std::string("\xFF\xFE" "A", 3),                    // half a UTF-16 unit
      std::string("\xFF\xFE\x00\xD8\x0A\x00", 6),        // a lone surrogate
      std::string("\xEF\xBB\xBF\xE3\x81\n\xFF", 7),      // a UTF-8 mark, then bytes that are no UTF-8
      std::string("\x81\n\x82", 3),                      // truncated Shift_JIS
      std::string("#EXTINF:", 8),
      std::string("#EXTINF:,", 9),
      std::string(3000, '\r'),
      std::string("<asx>\n<entry>\n<ref href=\"", 25),
      std::string("<asx>\n<entry>\n<ref href\n", 24),
      std::string("<asx>\n<title>\n<entry>\n", 22),
      std::string(4096, '\0'),
      std::string("[playlist]\nNumberOfEntries=3\nFile1=\"\nFile2=" + std::string(2000, 'z') + "\n"),
  };
  int index = 0;
  for (const std::string& bytes : junk) {
    // The extension picks the reader, so all 13 contents go through all three readers, mostly as
    // text of the wrong form.
    for (const char* ext : {".m3u", ".asx", ".pls"}) {
      const std::string name = "junk" + std::to_string(index) + ext;
      WriteBytes(folder.Native(name.c_str()), bytes);
      list_parser parser(WinPathOf(folder.Native(name)));
      // A length is not negative anyway; what counts is that the constructor returned and that the
      // items it left can be read.
      for (INT_PTR i = 0; i < parser.items.GetSize(); ++i) EXPECT_GE(parser.items[i].path.GetLength(), 0);
    }
    ++index;
  }
}

}  // namespace
