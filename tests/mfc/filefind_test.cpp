// CFileFind walks a folder's matches one at a time.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <afx.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "paths/pathmap.h"
#include "scratch_folder.h"

namespace {

TEST(CFileFind, WalksEveryMatchWithItsPath) {
  const ScratchFolder scratch("pelko-filefind");
  const std::string& folder = scratch.Native();
  std::ofstream(folder + "/a.ksv") << "a";
  std::ofstream(folder + "/b.mp2") << "b";
  mkdir((folder + "/sub").c_str(), 0700);
  const CString root = PelkoFromNativePath(folder).c_str();

  CFileFind find;
  std::set<std::string> files, folders;
  BOOL more = find.FindFile(root + u"\\*");
  ASSERT_TRUE(more);
  while (more) {
    // FindFile only starts the search, so FindNextFile must run before the getters have a match to
    // describe. Its result tells whether another match follows, not whether this one is valid, so
    // the last match is still handled in the pass where more turns false.
    more = find.FindNextFile();
    // The pattern also matches the dot entries, which would otherwise be counted as folders.
    if (find.IsDots()) continue;
    EXPECT_EQ(find.GetFilePath(), root + u"\\" + find.GetFileName());
    (find.IsDirectory() ? folders : files).insert(PelkoUtf16ToUtf8(find.GetFileName().GetString()));
  }
  EXPECT_EQ(files, (std::set<std::string>{"a.ksv", "b.mp2"}));
  EXPECT_EQ(folders, (std::set<std::string>{"sub"}));
  EXPECT_FALSE(find.FindFile(root + u"\\missing.exe"));
  std::filesystem::remove_all(folder);
}

}  // namespace
