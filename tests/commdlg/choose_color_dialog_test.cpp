// The colour window a person uses on the real display, driven headless: a
// click on a basic or custom colour chooses it, the red, green and blue
// fields follow and can be typed, Add keeps the colour among the custom
// ones, OK answers and Cancel answers nothing.
#include <commdlg.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "commdlg/choose_color_dialog.h"
#include "display/framebuffer.h"
#include "user/input_injection.h"

namespace {

// Each test drives the modal window with a script of steps. Run starts a timer and then blocks
// inside the dialog, whose message loop delivers the ticks, and Tick runs one step a tick. What a
// step posts or injects can thus be handled before the next step looks at the result.
class ColorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    record = PelkoChooseColorRecord{};
    record.initial = RGB(255, 0, 0);  // the ninth basic colour
    record.custom.fill(RGB(255, 255, 255));
    // One slot differs from the white ones, so a test can tell a slot that was kept from one that
    // was overwritten.
    record.custom[3] = RGB(1, 2, 3);
  }
  PelkoChooseColorAnswer Run(std::vector<std::function<void(HWND)>> steps) {
    script = std::move(steps);
    next = 0;
    current = this;
    // The timer has to exist before the dialog call, which does not return until the window
    // closes. With no window given, SetTimer picks the id itself, so KillTimer needs the returned
    // value.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, &ColorWindow::Tick);
    const PelkoChooseColorAnswer answer = PelkoRunChooseColorDialog(record);
    KillTimer(nullptr, timer);
    return answer;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = FindWindowW(u"#32770", u"色の設定");
    if (dialog == nullptr) return;
    if (current->next < current->script.size()) {
      // The index moves on before the step runs, so a tick arriving while the step is still
      // working cannot start the same step again.
      current->script[current->next++](dialog);
    } else {
      ADD_FAILURE() << "the window is still open after the script";
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }
  }
  // A click on the index'th colour of a grid, eight a row.
  static void ClickColor(HWND dialog, int grid, int index, int rows) {
    HWND window = GetDlgItem(dialog, grid);
    RECT r{};
    GetClientRect(window, &r);
    // The middle of the cell. In a client area of 160 by 96 with 6 rows, index 13 is column 5, row
    // 1: x = 5 * 20 + 10 = 110, y = 16 + 8 = 24.
    POINT p{(index % 8) * (r.right / 8) + r.right / 16, (index / 8) * (r.bottom / rows) + r.bottom / (2 * rows)};
    ClientToScreen(window, &p);
    PelkoInjectMouseMove(p.x, p.y);
    PelkoInjectMouseButton(PELKO_BUTTON_LEFT, TRUE, p.x, p.y);
    PelkoInjectMouseButton(PELKO_BUTTON_LEFT, FALSE, p.x, p.y);
  }
  static UINT Field(HWND dialog, int id) { return GetDlgItemInt(dialog, id, nullptr, FALSE); }

  PelkoChooseColorRecord record{};
  std::vector<std::function<void(HWND)>> script;
  size_t next = 0;
  // Static because a timer callback is given no pointer to the fixture; Run sets it before the
  // first tick.
  static ColorWindow* current;
};

ColorWindow* ColorWindow::current = nullptr;

TEST_F(ColorWindow, ABasicColourClickedIsAddedToTheCustomOnesAndAnswered) {
  std::vector<UINT> opened, clicked;
  const PelkoChooseColorAnswer answer = Run({
      [&](HWND dialog) {
        opened = {Field(dialog, PELKO_CCD_RED), Field(dialog, PELKO_CCD_GREEN), Field(dialog, PELKO_CCD_BLUE)};
        const std::string picture = ::testing::TempDir() + "choose_color_dialog.png";
        PelkoSaveWindowImage(dialog, PelkoUtf8ToUtf16(picture).c_str());
        ClickColor(dialog, PELKO_CCD_BASIC, 13, 6);  // RGB(0, 128, 192)
      },
      [&](HWND dialog) {
        clicked = {Field(dialog, PELKO_CCD_RED), Field(dialog, PELKO_CCD_GREEN), Field(dialog, PELKO_CCD_BLUE)};
        // SendMessageW returns only once Add has been handled, so the OK that follows answers with
        // the new custom colour in place.
        SendMessageW(dialog, WM_COMMAND, PELKO_CCD_ADD, 0);  // into the first custom colour
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
      },
  });
  EXPECT_EQ(opened, (std::vector<UINT>{255, 0, 0}));
  EXPECT_EQ(clicked, (std::vector<UINT>{0, 128, 192}));
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(answer.color, RGB(0, 128, 192));
  EXPECT_TRUE(answer.setCustom);
  EXPECT_EQ(answer.custom[0], RGB(0, 128, 192));
  EXPECT_EQ(answer.custom[3], RGB(1, 2, 3));
}

TEST_F(ColorWindow, TypedValuesMakeTheColourAndACustomColourClickedIsReplacedByAdd) {
  // Clicking custom colour 3 makes that slot the target of Add, so slot 0 stays white at the end.
  const PelkoChooseColorAnswer answer = Run({
      [&](HWND dialog) { ClickColor(dialog, PELKO_CCD_CUSTOM, 3, 2); },
      [&](HWND dialog) {
        EXPECT_EQ(Field(dialog, PELKO_CCD_BLUE), 3u);
        SetDlgItemTextW(dialog, PELKO_CCD_RED, u"10");
        SetDlgItemTextW(dialog, PELKO_CCD_GREEN, u"999");  // more than 255 counts as 255
        SetDlgItemTextW(dialog, PELKO_CCD_BLUE, u"");
        SendMessageW(dialog, WM_COMMAND, PELKO_CCD_ADD, 0);
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
      },
  });
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(answer.color, RGB(10, 255, 0));
  EXPECT_EQ(answer.custom[3], RGB(10, 255, 0));
  EXPECT_EQ(answer.custom[0], RGB(255, 255, 255));
}

TEST_F(ColorWindow, CancelAnswersNothing) {
  const PelkoChooseColorAnswer answer = Run({[&](HWND dialog) {
    ClickColor(dialog, PELKO_CCD_BASIC, 0, 6);
    SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  }});
  EXPECT_FALSE(answer.ok);
}

}  // namespace
