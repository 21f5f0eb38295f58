// WindowFromPoint: the deepest visible window under a point, passing over
// the windows of the calling thread that answer HTTRANSPARENT (plain statics,
// group boxes) to what lies beneath them, and over disabled children to their
// parent.
#include <gtest/gtest.h>

#include <thread>

#include "test_window.h"

namespace {

class WindowFromPointTest : public testing::Test {
 protected:
  void SetUp() override {
    top = MakeAt(nullptr, TestWindowClass(), 0, 400, 300, 200, 100);
    // Created first, each control lies above the ones created after it.
    label = MakeAt(top, u"Static", 0, 10, 10, 50, 30);
    notifying = MakeAt(top, u"Static", SS_NOTIFY, 120, 10, 40, 20);
    lonely = MakeAt(top, u"Static", 0, 10, 70, 30, 20);
    group = MakeAt(top, u"Button", BS_GROUPBOX, 100, 40, 90, 50);
    under = MakeAt(top, TestWindowClass(), 0, 0, 0, 100, 60);
    disabled = MakeAt(top, TestWindowClass(), WS_DISABLED, 170, 5, 20, 20);
  }
  void TearDown() override { DestroyWindow(top); }
  HWND MakeAt(HWND parent, const WCHAR* cls, DWORD style, int x, int y, int w, int h) {
    return CreateWindowExW(0, cls, u"", (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE | style, x, y, w, h, parent,
                           nullptr, nullptr, nullptr);
  }
  HWND top = nullptr, label = nullptr, notifying = nullptr, lonely = nullptr, group = nullptr, under = nullptr,
       disabled = nullptr;
};

TEST_F(WindowFromPointTest, TransparentAndDisabledWindowsLetThePointThrough) {
  const struct {
    int line;
    POINT at;  // in the top window's client area
    HWND want;
  } rows[] = {
      {__LINE__, {20, 20}, under},      // a plain static over a window: that window
      {__LINE__, {15, 75}, top},        // a plain static over nothing: its parent
      {__LINE__, {130, 15}, notifying}, // SS_NOTIFY takes the point
      {__LINE__, {150, 80}, top},       // a group box is see-through
      {__LINE__, {80, 50}, under},
      {__LINE__, {175, 10}, top},       // a disabled child gives it to its parent
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    EXPECT_EQ(WindowFromPoint(POINT{400 + row.at.x, 300 + row.at.y}), row.want);
  }
  EXPECT_NE(WindowFromPoint(POINT{399, 300}), top);
}

// Another thread takes the windows as they lie: it does not ask them.
TEST_F(WindowFromPointTest, AnotherThreadDoesNotAskTheWindows) {
  HWND found = nullptr;
  std::thread([&] { found = WindowFromPoint(POINT{420, 320}); }).join();
  EXPECT_EQ(found, label);
}

}  // namespace
