/*
 * Runs MakeFileNameSafe over a table of names and compares each result with the expected text,
 * then checks that a null name gives the same underscore as an empty one.
 */
#include <gtest/gtest.h>

#include "SafeFileName.h"
#include "base/unicode.h"

namespace {

TEST(MakeFileNameSafe, KeepsANameInsideItsFolder) {
  struct Row {
    const char16_t* name;
    const char16_t* safe;
    int line;
  };
  // In ..\..\evil each pair of dots and each backslash becomes one underscore, four in all; a
  // single dot inside a name stays.
  const Row rows[] = {
      {u"StationA", u"StationA", __LINE__},
      {u"ＮＨＫ総合・東京", u"ＮＨＫ総合・東京", __LINE__},
      {u"a.b", u"a.b", __LINE__},
      {u"..\\..\\evil", u"____evil", __LINE__},
      {u"../../evil", u"____evil", __LINE__},
      {u"C:\\Windows", u"C__Windows", __LINE__},
      {u"a...b", u"a_b", __LINE__},
      {u"a....", u"a_", __LINE__},
      {u"..", u"_", __LINE__},
      {u".", u"_", __LINE__},
      {u".hidden", u"hidden", __LINE__},
      {u"name. . ", u"name", __LINE__},
      {u"tab\there\x7f" u"del\x85", u"tab_here_del_", __LINE__},
      {u"  lead", u"  lead", __LINE__},
      {u"", u"_", __LINE__},
      {u" ", u"_", __LINE__},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(std::u16string(MakeFileNameSafe(row.name)), row.safe) << "line " << row.line;
  }
  EXPECT_EQ(std::u16string(MakeFileNameSafe(nullptr)), u"_");
}

}  // namespace
