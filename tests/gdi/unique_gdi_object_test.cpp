// UniqueGdiObject deletes the one GDI object it owns, once, and only that.
#include <gtest/gtest.h>

#include "gdi/unique_gdi_object.h"
#include "windows.h"

// Follows handles through a move, a scope exit, Reset and Release, using GetObjectType as the
// probe because it returns 0 for a handle that no longer names an object.
TEST(UniqueGdiObject, DeletesWhatItOwnsAndHandsOwnershipOver) {
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  ASSERT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
  {
    UniqueGdiObject<HBRUSH> owner(brush);
    UniqueGdiObject<HBRUSH> moved = std::move(owner);
    EXPECT_FALSE(owner);
    EXPECT_EQ(moved.Get(), brush);
    EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
  }
  EXPECT_EQ(GetObjectType(brush), 0u);

  HBITMAP first = CreateBitmap(4, 4, 1, 32, nullptr);
  HBITMAP second = CreateBitmap(4, 4, 1, 32, nullptr);
  UniqueGdiObject<HBITMAP> owner(first);
  owner.Reset(second);
  EXPECT_EQ(GetObjectType(first), 0u);
  HBITMAP released = owner.Release();
  EXPECT_EQ(GetObjectType(released), static_cast<DWORD>(OBJ_BITMAP));  // released, so not deleted
  // Release gave up ownership, so the test has to delete this bitmap itself.
  DeleteObject(released);
}
