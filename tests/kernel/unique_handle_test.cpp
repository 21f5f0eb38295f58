// UniqueHandle closes the one handle it owns, once, and only that.
#include <gtest/gtest.h>

#include "kernel/unique_handle.h"
#include "windows.h"

namespace {

bool IsOpen(HANDLE handle) { return WaitForSingleObject(handle, 0) != WAIT_FAILED; }

}  // namespace

TEST(UniqueHandle, ClosesWhatItOwnsAndHandsOwnershipOver) {
  HANDLE raw = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  ASSERT_NE(raw, nullptr);
  {
    UniqueHandle owner(raw);
    EXPECT_TRUE(owner);
    UniqueHandle moved = std::move(owner);
    EXPECT_FALSE(owner);
    EXPECT_EQ(moved.Get(), raw);
    EXPECT_TRUE(IsOpen(raw));
  }
  EXPECT_FALSE(IsOpen(raw));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  HANDLE first = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  HANDLE second = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  UniqueHandle owner(first);
  owner.Reset(second);
  EXPECT_FALSE(IsOpen(first));
  EXPECT_TRUE(IsOpen(second));
  HANDLE released = owner.Release();
  owner.Reset();
  EXPECT_TRUE(IsOpen(released));  // released, so not closed
  CloseHandle(released);

  // Either failure value of the Create functions owns nothing.
  EXPECT_FALSE(UniqueHandle(INVALID_HANDLE_VALUE));
  EXPECT_FALSE(UniqueHandle(nullptr));
}
