// Owned windows stay in front of their owners whatever moves either in the
// stacking order: a dialog never goes behind the main window it belongs to,
// nor a box behind its dialog.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "test_window.h"

namespace {

// Applies one stacking change per table row to four popup windows and compares the resulting
// front-to-back order as a string of titles. The box is owned by the dialog and the dialog by
// main, while other stands alone. Each row gets fresh windows brought to the same starting order,
// so rows do not depend on one another.
struct Stack {
  HWND other, main, dialog, box;
};

HWND Popup(const char16_t* title, HWND owner) {
  return CreateWindowExW(0, u"Static", title, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, owner, nullptr, nullptr, nullptr);
}

// The four windows' titles, front to back.
std::string Order(const Stack& s) {
  std::string order;
  // Starts at the frontmost sibling of main and walks back, skipping windows that are not in the
  // stack, so unrelated top-level windows cannot change the result.
  for (HWND w = GetWindow(s.main, GW_HWNDFIRST); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w != s.other && w != s.main && w != s.dialog && w != s.box) continue;
    char title[32] = {};
    WCHAR wide[32] = {};
    GetWindowTextW(w, wide, 32);
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, title, sizeof title, nullptr, nullptr);
    order += order.empty() ? title : std::string(" ") + title;
  }
  return order;
}

struct StackingRow {
  int line;
  std::function<void(const Stack&)> move;
  std::string order;
};
// Being variadic, the macro passes on lambdas whose bodies contain commas, and __LINE__ takes the
// row's own line for the trace.
#define ROW(...) StackingRow{__LINE__, __VA_ARGS__}

TEST(OwnedStacking, AnOwnedWindowStaysInFrontOfItsOwner) {
  const StackingRow rows[] = {
      ROW([](const Stack& s) { BringWindowToTop(s.main); }, "box dialog main other"),
      ROW([](const Stack& s) { SetActiveWindow(s.main); }, "box dialog main other"),
      ROW([](const Stack& s) { SetWindowPos(s.main, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
          "box dialog main other"),
      ROW([](const Stack& s) {
            // Going topmost and back must leave the order intact and take the topmost style off
            // the owned windows again, which the checks after the move compare with main.
            SetWindowPos(s.main, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            SetWindowPos(s.main, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
          },
          "box dialog main other"),
      ROW([](const Stack& s) { SetWindowPos(s.dialog, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
          "other box dialog main"),
      ROW([](const Stack& s) { SetWindowPos(s.box, s.main, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
          "other box dialog main"),
      ROW([](const Stack& s) { SetWindowPos(s.main, s.other, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
          "other box dialog main"),
  };
  for (const StackingRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    Stack s{};
    s.other = Popup(u"other", nullptr);
    s.main = Popup(u"main", nullptr);
    s.dialog = Popup(u"dialog", s.main);
    s.box = Popup(u"box", s.dialog);
    // The other window was created first, so it is raised to put it in front of the group. Moves
    // that bring main forward then visibly change the order.
    BringWindowToTop(s.other);
    ASSERT_EQ(Order(s), "other box dialog main");
    row.move(s);
    EXPECT_EQ(Order(s), row.order);
    // In front of a topmost owner, its windows are topmost too.
    const bool topmost = (GetWindowLongW(s.main, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    EXPECT_EQ((GetWindowLongW(s.dialog, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, topmost);
    EXPECT_EQ((GetWindowLongW(s.box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, topmost);
    // Destroying an owner destroys the windows it owns, so this also removes the dialog and,
    // through it, the box.
    DestroyWindow(s.main);
    DestroyWindow(s.other);
  }
}

}  // namespace
