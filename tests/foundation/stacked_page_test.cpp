#include <gtest/gtest.h>

#include "StackedPageRecord.h"

namespace {

TEST(TStackedPageInfo, DefaultAndCopies) {
  TStackedPageInfo fresh;
  EXPECT_FALSE(fresh.created);
  EXPECT_FALSE(fresh.shown);
  EXPECT_EQ(fresh.page, nullptr);

  // Only the addresses count: the record never calls the page or the dialog.
  char objects[3] = {};
  auto* page = reinterpret_cast<TStackedPage*>(&objects[0]);
  auto* dialogA = reinterpret_cast<TStackedDialog*>(&objects[1]);
  auto* dialogB = reinterpret_cast<TStackedDialog*>(&objects[2]);
  TStackedPageInfo source;
  source.created = TRUE;
  source.shown = TRUE;
  source.pageId = 320;
  source.page = page;
  source.owner = dialogA;
  source.value1 = 1;
  source.value2 = 2;
  source.value3 = 3;

  TStackedPageInfo destination;
  destination.owner = dialogB;
  destination = source;
  EXPECT_EQ(destination.owner, dialogB);  // the owner stays
  EXPECT_TRUE(destination.created);
  EXPECT_TRUE(destination.shown);
  EXPECT_EQ(destination.pageId, 320u);
  EXPECT_EQ(destination.page, page);  // the same page object, not a second one
  EXPECT_EQ(destination.value1, 1u);
  EXPECT_EQ(destination.value2, 2u);
  EXPECT_EQ(destination.value3, 3u);

  const TStackedPageInfo copy(source);
  EXPECT_NE(copy.owner, dialogA);  // the list's copy gets its owner from the dialog
  EXPECT_EQ(copy.page, page);
  EXPECT_EQ(copy.pageId, 320u);
}

}  // namespace
