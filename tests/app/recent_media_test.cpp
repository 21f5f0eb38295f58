// Recent media: where each medium stopped, kept in the profile so it resumes there.
#include <gtest/gtest.h>

#include "lists_test_support.h"

using namespace app_test;

namespace {

constexpr const WCHAR* kSection = u"Settings\\recentmedia";

struct Recent {
  CString name;
  LONGLONG position;
  bool operator==(const Recent&) const = default;
};

// Found by GoogleTest through the argument's namespace; a failed comparison then prints entries as
// name@position.
void PrintTo(const Recent& recent, std::ostream* os) {
  ::PrintTo(recent.name, os);
  *os << "@" << recent.position;
}

void Store(const std::vector<Recent>& entries) {
  // The null entry name removes the whole section, so a shorter list leaves no entries of a longer
  // one behind.
  App().WriteProfileString(kSection, nullptr, nullptr);
  for (size_t j = 0; j < entries.size(); ++j) {
    CString name, pos;
    name.Format(u"name%02d", (int)j);
    pos.Format(u"pos%02d", (int)j);
    App().WriteProfileString(kSection, name, entries[j].name);
    LONGLONG value = entries[j].position;
    App().WriteProfileBinary(kSection, pos, reinterpret_cast<LPBYTE>(&value), 8);
  }
}

// Reads slots 00 to 09 and closes gaps, so the result shows the order of the entries but not their
// slot numbers.
std::vector<Recent> Stored() {
  std::vector<Recent> entries;
  for (int j = 0; j < 10; ++j) {
    CString name, pos;
    name.Format(u"name%02d", j);
    pos.Format(u"pos%02d", j);
    const CString stored = App().GetProfileString(kSection, name, u"");
    if (stored.IsEmpty()) continue;
    LPBYTE data = nullptr;
    UINT size = 0;
    // Stays -1 when the position is missing or is not 8 bytes long, which keeps a damaged entry
    // apart from a stored 0.
    LONGLONG value = -1;
    if (App().GetProfileBinary(kSection, pos, &data, &size) && size == 8) memcpy(&value, data, 8);
    // The buffer belongs to the caller; it is still null when nothing was read, and deleting null
    // does nothing.
    delete[] data;
    entries.push_back({stored, value});
  }
  return entries;
}

std::vector<Recent> Numbered(int count) {
  std::vector<Recent> entries;
  for (int i = 0; i < count; ++i) {
    CString name;
    name.Format(u"C:\\media\\%d.ksv", i);
    // Positions differ per entry, so a mix-up shows: number 0 stops at 1000, number 1 at 2000.
    entries.push_back({name, 1000 * (i + 1)});
  }
  return entries;
}

TEST(RecentMedia, StopsUpdateTheList) {
  struct Row {
    int line;
    const char* what;
    std::vector<Recent> before;
    Recent playing;
    BOOL resume;
    std::vector<Recent> after;
  };
  std::vector<Recent> ten = Numbered(10);
  std::vector<Recent> tenAfter = {{u"C:\\new.ksv", 5}};
  // Nine of the ten stay behind the new one; number 9, with position 10000, falls out.
  tenAfter.insert(tenAfter.end(), ten.begin(), ten.begin() + 9);
  const std::vector<Row> rows = {
      {__LINE__, "a new medium comes first", Numbered(2), {u"C:\\new.ksv", 5}, TRUE,
       {{u"C:\\new.ksv", 5}, Numbered(2)[0], Numbered(2)[1]}},
      {__LINE__, "a known medium keeps its place with its new position", Numbered(3), {u"C:\\media\\1.ksv", 77}, TRUE,
       {Numbered(3)[0], {u"C:\\media\\1.ksv", 77}, Numbered(3)[2]}},
      {__LINE__, "a medium played to its end is dropped", Numbered(3), {u"C:\\media\\1.ksv", 77}, FALSE,
       {Numbered(3)[0], Numbered(3)[2]}},
      {__LINE__, "an eleventh medium pushes the oldest out", ten, {u"C:\\new.ksv", 5}, TRUE, tenAfter},
      {__LINE__, "names differing in case are different media", Numbered(1), {u"C:\\MEDIA\\0.ksv", 9}, TRUE,
       {{u"C:\\MEDIA\\0.ksv", 9}, Numbered(1)[0]}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.what);
    // Every row starts from its own stored list and a new RecordingLists, so rows do not depend on
    // their order.
    Store(row.before);
    ScratchFolder folder;
    RecordingLists lists(folder);
    lists.m_bPlayAtLatest = TRUE;
    // FALSE stands for a medium played to its end: its entry is removed instead of updated.
    lists.m_bResume = row.resume;
    lists.source = row.playing.name;
    lists.position = row.playing.position;
    lists.SaveRecentPosition();
    EXPECT_EQ(Stored(), row.after);
  }
}

TEST(RecentMedia, APositionOfAnotherSizeIsNeverUsed) {
  Store(Numbered(2));
  BYTE fourBytes[4] = {1, 2, 3, 4};
  // Replaces the 8-byte position 2000 of the second entry; its name stays, so the lookup still
  // finds the medium.
  App().WriteProfileBinary(kSection, u"pos01", fourBytes, 4);
  ScratchFolder folder;
  RecordingLists lists(folder);
  lists.m_bPlayAtLatest = TRUE;
  lists.source = u"C:\\media\\1.ksv";
  lists.ResumeRecentPosition();
  EXPECT_TRUE(lists.seeks.empty());

  // At the next stop of another medium, the damaged entry does not take its neighbour's position.
  lists.source = u"C:\\other.ksv";
  lists.position = 42;
  lists.SaveRecentPosition();
  // The damaged entry is written back as a proper 8-byte 0. Reading -1 here would mean it was
  // still damaged, and 1000 that it had taken the position of the entry before it.
  EXPECT_EQ(Stored(), (std::vector<Recent>{{u"C:\\other.ksv", 42}, Numbered(2)[0], {u"C:\\media\\1.ksv", 0}}));
}

TEST(RecentMedia, ResumeSeeksToEveryMatchAndNothingWithoutTheSetting) {
  // The same name is stored twice on purpose, with another medium between.
  Store({{u"C:\\a.ksv", 10}, {u"C:\\b.ksv", 20}, {u"C:\\a.ksv", 30}});
  ScratchFolder folder;
  RecordingLists lists(folder);
  lists.source = u"C:\\a.ksv";
  lists.m_bPlayAtLatest = FALSE;
  lists.ResumeRecentPosition();
  lists.SaveRecentPosition();
  EXPECT_TRUE(lists.seeks.empty());
  EXPECT_EQ(Stored().size(), 3u) << "play_at_latest 0 touches nothing";

  lists.m_bPlayAtLatest = TRUE;
  lists.ResumeRecentPosition();
  // Both entries of a.ksv cause a seek, in list order, so the last one, 30, is where playing ends
  // up; the 20 of b.ksv is not used.
  EXPECT_EQ(lists.seeks, (std::vector<LONGLONG>{10, 30}));

  lists.hasPlayer = FALSE;
  lists.ResumeRecentPosition();
  // The list of seeks keeps growing over the calls, so 2 means that the call without a player
  // added none.
  EXPECT_EQ(lists.seeks.size(), 2u);
}

}  // namespace
