// Modal loops nested on one thread: a main window, a panel and a tool window
// it owns, dialogs and boxes over them, ended in various orders. Each loop
// holds off its owner, the top of the owner's chain and the other windows
// that top owns, those made while it runs too, until it ends; it gives back
// only what nothing else holds off, and the activation and the keys go back
// to the window the person was in. A dialog or box asked for over a window a
// loop holds off belongs to the modal window in front, and stays in front of
// it when the person clicks that one. A menu open when a loop starts ends.
#include <afxwin.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "dialog_test_support.h"
#include "resources/popup_menu_window.h"
#include "user/dialog_template_writer.h"
#include "user/messagebox.h"
#include "user/messagebox_dialog.h"

namespace {

constexpr int kEditId = 100;

enum class Act {
  Dialog,   // a modal dialog named `name` over `over`
  Box,      // a message box titled `name` over `over`
  AppBox,   // the application's box saying `name`, over whatever the person is in
  End,      // EndDialog of `name`, as a program's own code ends it
  Return,   // Return typed, where the keys go
  Type,     // `name` typed, where the keys go
  Typed,    // the edit of dialog `name` holds `over`
  Disable,  // `name` disabled by the program
  Click,    // a click on a point of `name` that no other window covers
  Expect,   // the windows shown enabled are `enabled`; `name` is active and has the keys
  Owner,    // `name` belongs to `over`, and lies in front of it
  Owned,    // a window `name` that `over` owns, shown beside the main window without activation
  Show,     // `name` shown without activation
  Hide,     // `name` hidden
  Menu,     // a menu of `over`, open until something ends it; it must end without a choice
};

struct Step {
  Act act;
  std::u16string name;
  std::u16string over;
  std::vector<std::u16string> enabled;
};

Step Dialog(std::u16string name, std::u16string over) { return {Act::Dialog, std::move(name), std::move(over), {}}; }
Step Box(std::u16string name, std::u16string over) { return {Act::Box, std::move(name), std::move(over), {}}; }
Step End(std::u16string name) { return {Act::End, std::move(name), {}, {}}; }
Step AppBox(std::u16string text) { return {Act::AppBox, std::move(text), {}, {}}; }
Step Return() { return {Act::Return, {}, {}, {}}; }
Step TypeText(std::u16string text) { return {Act::Type, std::move(text), {}, {}}; }
Step Typed(std::u16string dialog, std::u16string text) { return {Act::Typed, std::move(dialog), std::move(text), {}}; }
Step Disable(std::u16string name) { return {Act::Disable, std::move(name), {}, {}}; }
Step ClickOn(std::u16string name) { return {Act::Click, std::move(name), {}, {}}; }
Step Owner(std::u16string name, std::u16string owner) { return {Act::Owner, std::move(name), std::move(owner), {}}; }
Step Owned(std::u16string name, std::u16string owner) { return {Act::Owned, std::move(name), std::move(owner), {}}; }
Step Show(std::u16string name) { return {Act::Show, std::move(name), {}, {}}; }
Step Hide(std::u16string name) { return {Act::Hide, std::move(name), {}, {}}; }
Step Menu(std::u16string owner) { return {Act::Menu, {}, std::move(owner), {}}; }
Step Expect(std::vector<std::u16string> enabled, std::u16string active) {
  return {Act::Expect, std::move(active), {}, std::move(enabled)};
}

HWND Find(const std::u16string& name) { return name.empty() ? nullptr : FindWindowW(nullptr, name.c_str()); }

std::string Utf8(const std::u16string& text) {
  char out[256] = {};
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out, sizeof out, nullptr, nullptr);
  return out;
}

std::string NameOf(HWND window) {
  if (window == nullptr) return "none";
  WCHAR title[64] = {};
  GetWindowTextW(window, title, 64);
  return Utf8(title);
}

// Whether a window of a menu is on the screen.
bool MenuShown() {
  BOOL shown = FALSE;
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        WCHAR name[16] = {};
        GetClassNameW(window, name, 16);
        if (std::u16string(name) == u"#32768" && IsWindowVisible(window)) *reinterpret_cast<BOOL*>(param) = TRUE;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&shown));
  return shown != FALSE;
}

// The windows shown enabled and the window that is active, with the keys;
// no menu is left over them.
void ExpectState(const std::vector<std::u16string>& enabled, const std::u16string& active) {
  EXPECT_FALSE(MenuShown()) << "a menu stays on the screen";
  for (const char16_t* name : {u"main", u"panel", u"tool", u"list", u"property", u"box"}) {
    HWND window = Find(name);
    if (window == nullptr || !IsWindowVisible(window)) continue;
    const bool wanted = std::find(enabled.begin(), enabled.end(), name) != enabled.end();
    EXPECT_EQ(IsWindowEnabled(window) != FALSE, wanted) << Utf8(name) << (wanted ? " is held off" : " takes input");
  }
  EXPECT_EQ(NameOf(GetActiveWindow()), active.empty() ? "none" : Utf8(active));
  HWND focus = GetFocus();
  EXPECT_EQ(NameOf(focus != nullptr ? GetAncestor(focus, GA_ROOT) : nullptr), active.empty() ? "none" : Utf8(active))
      << "the keys go elsewhere";
}

// A click where only `window` shows of the test's windows (the main window lies beneath them all).
void ClickUncovered(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  for (int y = r.top + 2; y < r.bottom; y += 4)
    for (int x = r.left + 2; x < r.right; x += 4) {
      bool covered = false;
      for (const char16_t* name : {u"panel", u"tool", u"list", u"property", u"box"}) {
        HWND other = Find(name);
        RECT o{};
        if (other == nullptr || other == window || !IsWindowVisible(other) || !GetWindowRect(other, &o)) continue;
        covered = covered || PtInRect(&o, POINT{x, y});
      }
      if (covered) continue;
      POINT at{x, y};
      ScreenToClient(window, &at);
      Click(window, at.x, at.y);
      return;
    }
  ADD_FAILURE() << NameOf(window) << " is covered whole";
}

std::vector<uint8_t> DialogTemplate(const std::u16string& caption) {
  pelko::user::DialogTemplateWriter t;
  t.Header(0, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 2, 160, 60, caption, 9, u"MS PGothic");
  t.Item(ES_LEFT | WS_BORDER | WS_TABSTOP, 7, 7, 80, 12, kEditId, 0x81, u"");
  t.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 100, 40, 50, 14, IDOK, 0x80, u"OK");
  return t.bytes();
}

std::vector<Step> g_steps;
size_t g_next = 0;
int g_depth = 0;  // modal loops the steps opened and that still run

// Each dialog lower and further right than the one it opens over, so that
// a click can reach the one beneath.
INT_PTR CALLBACK StaggeredDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG)
    SetWindowPos(dialog, nullptr, 40 * g_depth, 40 * g_depth, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return RecordingDialogProc(dialog, message, wParam, lParam);
}

std::chrono::steady_clock::time_point g_deadline;

void CALLBACK RunNextStep(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  if (g_next >= g_steps.size()) {
    if (g_depth == 0) return;
    // A loop the steps did not end (its window deaf to the keys) is ended
    // once the time is up, so that the row fails rather than hangs.
    SetTimer(nullptr, 0, 50, RunNextStep);
    if (std::chrono::steady_clock::now() < g_deadline) return;
    ADD_FAILURE() << "a modal loop the steps opened still runs";
    PelkoEnumModalDialogs([](HWND dialog, LPARAM) { return EndDialog(dialog, IDCANCEL); }, 0);
    return;
  }
  const Step step = g_steps[g_next++];
  // The next step runs in whichever loop runs then, the one this step may open.
  SetTimer(nullptr, 0, 10, RunNextStep);
  switch (step.act) {
    case Act::Dialog: {
      const std::vector<uint8_t> bytes = DialogTemplate(step.name);
      ++g_depth;
      DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), Find(step.over),
                              StaggeredDialogProc, 0);
      --g_depth;
      break;
    }
    case Act::Box:
      ++g_depth;
      PelkoRunMessageBoxDialog(Find(step.over), u"本文", step.name.c_str(), MB_OK);
      --g_depth;
      break;
    case Act::AppBox: AfxMessageBox(step.name.c_str(), MB_OK); break;
    case Act::End: EndDialog(Find(step.name), IDOK); break;
    case Act::Return: Tap(VK_RETURN); break;
    case Act::Type: Type(step.name); break;
    case Act::Typed: {
      WCHAR text[64] = {};
      GetDlgItemTextW(Find(step.name), kEditId, text, 64);
      EXPECT_EQ(Utf8(text), Utf8(step.over)) << "step " << g_next << ": what was typed did not reach " << Utf8(step.name);
      break;
    }
    case Act::Disable: EnableWindow(Find(step.name), FALSE); break;
    case Act::Click: ClickUncovered(Find(step.name)); break;
    case Act::Owned:
      CreateWindowExW(0, u"Static", step.name.c_str(), WS_POPUP, 320, 0, 120, 80, Find(step.over), nullptr, nullptr,
                      nullptr);
      ShowWindow(Find(step.name), SW_SHOWNA);
      break;
    case Act::Menu: {
      HMENU menu = CreatePopupMenu();
      AppendMenuW(menu, MF_STRING, 1, u"閉じる");
      ++g_depth;
      const UINT chosen = PelkoRunPopupMenu(menu, 200, 20, Find(step.over), TRUE, 0);
      --g_depth;
      DestroyMenu(menu);
      EXPECT_EQ(chosen, 0u) << "the menu chose an item";
      break;
    }
    case Act::Show: ShowWindow(Find(step.name), SW_SHOWNA); break;
    case Act::Hide: ShowWindow(Find(step.name), SW_HIDE); break;
    case Act::Owner: {
      SCOPED_TRACE(testing::Message() << "step " << g_next);
      const HWND window = Find(step.name), owner = Find(step.over);
      EXPECT_EQ(NameOf(GetWindow(window, GW_OWNER)), Utf8(step.over));
      bool inFront = false;
      for (HWND w = GetWindow(owner, GW_HWNDPREV); w != nullptr && !inFront; w = GetWindow(w, GW_HWNDPREV))
        inFront = w == window;
      EXPECT_TRUE(inFront) << Utf8(step.name) << " lies behind " << Utf8(step.over);
      break;
    }
    case Act::Expect:
      SCOPED_TRACE(testing::Message() << "step " << g_next);
      ExpectState(step.enabled, step.name);
      break;
  }
}

// Runs the steps, each from a timer of whichever loop runs then, until every
// loop they opened has ended.
void RunSteps(std::vector<Step> steps) {
  g_steps = std::move(steps);
  g_next = 0;
  g_depth = 0;
  SetTimer(nullptr, 0, 10, RunNextStep);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  g_deadline = end;
  while ((g_next < g_steps.size() || g_depth > 0) && std::chrono::steady_clock::now() < end) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  Pump();
  ASSERT_EQ(g_next, g_steps.size()) << "the steps did not run out";
  ASSERT_EQ(g_depth, 0) << "a loop still runs";
}

struct NestingRow {
  int line;
  std::vector<Step> steps;
  std::vector<std::u16string> enabledAfter;  // once every loop ended
  std::u16string activeAfter;
};
#define ROW(...) NestingRow{__LINE__, __VA_ARGS__}

class NestedModal : public DialogTest {};

TEST_F(NestedModal, EachLoopGivesBackOnlyWhatItHeldOff) {
  const std::vector<NestingRow> rows = {
      // A box over a dialog, answered by Return: the dialog takes the keys again.
      ROW({Dialog(u"list", u"main"), Expect({u"list"}, u"list"), Box(u"box", u"list"), Expect({u"box"}, u"box"),
           Return(), Expect({u"list"}, u"list"), End(u"list")},
          {u"main"}, u"main"),
      // Three deep, ended from the front.
      ROW({Dialog(u"list", u"main"), Dialog(u"property", u"list"), Box(u"box", u"property"), Return(),
           Expect({u"property"}, u"property"), TypeText(u"12"), Typed(u"property", u"12"), End(u"property"),
           Expect({u"list"}, u"list"), End(u"list")},
          {u"main"}, u"main"),
      // A box the program gives the main window while dialogs are open over it
      // belongs to the dialog in front, which it holds off until Return.
      ROW({Dialog(u"list", u"main"), Dialog(u"property", u"list"), Box(u"box", u"main"), Owner(u"box", u"property"),
           Expect({u"box"}, u"box"), Return(), Expect({u"property"}, u"property"), End(u"property"),
           Expect({u"list"}, u"list"), End(u"list")},
          {u"main"}, u"main"),
      // So does a dialog; a click on the dialog beneath leaves it in front, with the keys.
      ROW({Dialog(u"list", u"main"), Dialog(u"property", u"main"), Owner(u"property", u"list"),
           Expect({u"property"}, u"property"), ClickOn(u"list"), Owner(u"property", u"list"),
           Expect({u"property"}, u"property"), TypeText(u"12"), Typed(u"property", u"12"), End(u"property"),
           Expect({u"list"}, u"list"), End(u"list")},
          {u"main"}, u"main"),
      ROW({Dialog(u"list", u"main"), Box(u"box", u"main"), ClickOn(u"list"), Owner(u"box", u"list"),
           Expect({u"box"}, u"box"), Return(), Expect({u"list"}, u"list"), End(u"list")},
          {u"main"}, u"main"),
      // Over a panel the main window owns: the panel and the main window are
      // both held off, and both come back.
      ROW({Dialog(u"list", u"panel"), Owner(u"list", u"panel"), Expect({u"list"}, u"list"), ClickOn(u"main"),
           Expect({u"list"}, u"list"), Box(u"box", u"panel"), Owner(u"box", u"list"), Expect({u"box"}, u"box"),
           Return(), Expect({u"list"}, u"list"), End(u"list")},
          {u"main", u"panel"}, u"panel"),
      ROW({Box(u"box", u"panel"), Owner(u"box", u"panel"), Expect({u"box"}, u"box"), Return()},
          {u"main", u"panel"}, u"panel"),
      // The main window's other windows (a tool window, the panel, what the
      // panel owns) take no click under a dialog or box over any of them;
      // the box over the dialog gives back none of them, the dialog all.
      ROW({Owned(u"tool", u"main"), Dialog(u"list", u"main"), Expect({u"list"}, u"list"), ClickOn(u"tool"),
           Expect({u"list"}, u"list"), Box(u"box", u"list"), Expect({u"box"}, u"box"), ClickOn(u"tool"),
           Expect({u"box"}, u"box"), Return(), Expect({u"list"}, u"list"), End(u"list")},
          {u"main", u"tool"}, u"main"),
      ROW({Owned(u"tool", u"panel"), Box(u"box", u"main"), Expect({u"box"}, u"box"), ClickOn(u"panel"),
           ClickOn(u"tool"), Expect({u"box"}, u"box"), Return()},
          {u"main", u"panel", u"tool"}, u"main"),
      ROW({Owned(u"tool", u"main"), Dialog(u"list", u"panel"), Expect({u"list"}, u"list"), ClickOn(u"tool"),
           Expect({u"list"}, u"list"), End(u"list")},
          {u"main", u"panel", u"tool"}, u"panel"),
      // A box asked for over the panel a dialog holds off belongs to that dialog.
      ROW({Dialog(u"list", u"main"), Box(u"box", u"panel"), Owner(u"box", u"list"), Expect({u"box"}, u"box"),
           ClickOn(u"list"), Owner(u"box", u"list"), Expect({u"box"}, u"box"), Return(), Expect({u"list"}, u"list"),
           End(u"list")},
          {u"main", u"panel"}, u"main"),
      // Hidden when the dialog came, shown under it: held off all the same.
      ROW({Owned(u"tool", u"main"), Hide(u"tool"), Dialog(u"list", u"main"), Show(u"tool"),
           Expect({u"list"}, u"list"), ClickOn(u"tool"), Expect({u"list"}, u"list"), End(u"list")},
          {u"main", u"tool"}, u"main"),
      // One the program held off itself stays so, before the dialog or under its box.
      ROW({Owned(u"tool", u"main"), Disable(u"tool"), Dialog(u"list", u"main"), Box(u"box", u"list"), Return(),
           End(u"list")},
          {u"main"}, u"main"),
      ROW({Owned(u"tool", u"main"), Dialog(u"list", u"main"), Box(u"box", u"list"), Disable(u"tool"), Return(),
           End(u"list")},
          {u"main"}, u"main"),
      // Made while a loop runs, owned by the main window or by its panel, shown
      // or hidden then: held off like the ones there before, until the loop that
      // holds off its owner's chain ends.
      ROW({Dialog(u"list", u"main"), Owned(u"tool", u"main"), Expect({u"list"}, u"list"), ClickOn(u"tool"),
           Expect({u"list"}, u"list"), End(u"list")},
          {u"main", u"tool"}, u"main"),
      ROW({Box(u"box", u"main"), Owned(u"tool", u"panel"), Expect({u"box"}, u"box"), ClickOn(u"tool"),
           Expect({u"box"}, u"box"), Return()},
          {u"main", u"panel", u"tool"}, u"main"),
      ROW({Dialog(u"list", u"main"), Owned(u"tool", u"main"), Hide(u"tool"), Box(u"box", u"list"), Show(u"tool"),
           ClickOn(u"tool"), Expect({u"box"}, u"box"), Return(), Expect({u"list"}, u"list"), End(u"list")},
          {u"main", u"tool"}, u"main"),
      ROW({Dialog(u"list", u"main"), Box(u"box", u"list"), Owned(u"tool", u"main"), Expect({u"box"}, u"box"), Return(),
           ClickOn(u"tool"), Expect({u"list"}, u"list"), End(u"list")},
          {u"main", u"tool"}, u"main"),
      // One the dialog owns takes input with it.
      ROW({Dialog(u"list", u"main"), Owned(u"tool", u"list"), Expect({u"list", u"tool"}, u"list"), End(u"list")},
          {u"main"}, u"main"),
      // A menu open when a box or dialog comes ends without a choice; the box
      // is in front with the keys.
      ROW({Menu(u"main"), Box(u"box", u"main"), Expect({u"box"}, u"box"), Return()}, {u"main"}, u"main"),
      ROW({Dialog(u"list", u"main"), Menu(u"list"), Box(u"box", u"list"), Expect({u"box"}, u"box"), Return(),
           Expect({u"list"}, u"list"), End(u"list")},
          {u"main"}, u"main"),
      ROW({Menu(u"panel"), Dialog(u"list", u"main"), Expect({u"list"}, u"list"), TypeText(u"12"),
           Typed(u"list", u"12"), End(u"list")},
          {u"main", u"panel"}, u"main"),
      // A dialog ended under its box: what it held off stays so until the box ends.
      ROW({Dialog(u"list", u"main"), Box(u"box", u"list"), End(u"list"), Expect({u"box"}, u"box"), Return()},
          {u"main"}, u"main"),
      ROW({Owned(u"tool", u"main"), Dialog(u"list", u"panel"), Box(u"box", u"list"), End(u"list"),
           Expect({u"box"}, u"box"), ClickOn(u"tool"), ClickOn(u"panel"), Expect({u"box"}, u"box"), Return()},
          {u"main", u"panel", u"tool"}, u"panel"),
      // The middle dialog ended under the front one: the same.
      ROW({Dialog(u"list", u"main"), Dialog(u"property", u"list"), End(u"list"), Expect({u"property"}, u"property"),
           End(u"property")},
          {u"main"}, u"main"),
      // An owner the program held off itself stays so, before the dialog or under its box.
      ROW({Disable(u"main"), Dialog(u"list", u"main"), Box(u"box", u"list"), Return(), Expect({u"list"}, u"list"),
           End(u"list")},
          {}, u""),
      ROW({Dialog(u"list", u"main"), Box(u"box", u"list"), Disable(u"main"), Return(), Expect({u"list"}, u"list"),
           End(u"list")},
          {}, u""),
  };
  for (const NestingRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    HWND main = CreateWindowExW(0, u"Static", u"main", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
    SetActiveWindow(main);
    // The panel of full screen: a window of the main window's, at its bottom.
    const bool panel = std::any_of(row.steps.begin(), row.steps.end(), [](const Step& s) { return s.over == u"panel"; });
    if (panel)
      SetActiveWindow(CreateWindowExW(0, u"Static", u"panel", WS_POPUP | WS_VISIBLE, 0, 150, 300, 50, main, nullptr,
                                      nullptr, nullptr));
    RunSteps(row.steps);
    ExpectState(row.enabledAfter, row.activeAfter);
    DestroyWindow(main);
  }
}

// The application's box belongs to the dialog the person is in, not to the
// main window under it.
TEST_F(NestedModal, AnApplicationBoxBelongsToTheDialogInFront) {
  CWinApp app(u"nesting");
  HWND main = CreateWindowExW(0, u"Static", u"main", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                              nullptr);
  CWnd mainWnd;
  mainWnd.Attach(main);
  app.m_pMainWnd = &mainWnd;
  HWND owner = nullptr, property = nullptr;
  PelkoSetMessageBoxPolicy([&](const PelkoMessageBoxRecord& box) {
    owner = box.owner;
    property = Find(u"property");
    return IDOK;
  });
  RunSteps({Dialog(u"list", u"main"), Dialog(u"property", u"list"), AppBox(u"録画開始時間か過ぎました。"),
            Expect({u"property"}, u"property"), End(u"property"), End(u"list")});
  PelkoSetMessageBoxPolicy(nullptr);
  EXPECT_NE(property, nullptr);
  EXPECT_EQ(owner, property);
  app.m_pMainWnd = nullptr;
  mainWnd.Detach();
  DestroyWindow(main);
}

}  // namespace
