// Where the dialog manager puts a top-level dialog on the monitors of the
// headless display (PELKO_SCREEN): by its owner's client area, wholly inside
// the work area of the monitor it lies on, with the owner at each edge and
// corner and on a second monitor; DS_CENTER on the owner's monitor;
// DS_ABSALIGN where it asked; DM_REPOSITION after the dialog grew.
#include <cstdlib>
#include <vector>

#include "dialog_test_support.h"

namespace {

constexpr short kWidthDu = 160, kHeightDu = 100;

// A template without items or font: style, place and size in dialog units.
std::vector<uint8_t> Template(DWORD style, short x, short y) {
  std::vector<uint8_t> bytes;
  auto word = [&](uint16_t w) {
    bytes.push_back((uint8_t)w);
    bytes.push_back((uint8_t)(w >> 8));
  };
  auto dword = [&](uint32_t d) {
    word((uint16_t)d);
    word((uint16_t)(d >> 16));
  };
  dword((style & WS_CHILD) ? style : style | WS_POPUP | WS_CAPTION | DS_MODALFRAME);
  dword(0);
  word(0);
  word((uint16_t)x), word((uint16_t)y), word(kWidthDu), word(kHeightDu);
  word(0), word(0), word(0);  // no menu, the dialog class, no caption
  return bytes;
}

class Screens {
 public:
  explicit Screens(const char* setting) { setenv("PELKO_SCREEN", setting, 1); }
  ~Screens() { unsetenv("PELKO_SCREEN"); }
};

// Where the dialog's edge is, along one axis.
enum class Lies {
  ByOwner,   // at the owner's client origin, as the template asks
  AtStart,   // flush with the work area's left or top edge
  AtEnd,     // flush with its right or bottom edge
  Centred,   // in the middle of the work area
  AsAsked,   // at the template's screen coordinates (DS_ABSALIGN)
};

struct Row {
  int line;
  const char* screens;
  RECT owner;    // null rectangle: no owner
  DWORD style;
  short x, y;    // the template's place
  RECT work;     // the work area the dialog is expected on
  Lies across, down;
};
#define ROW(...) Row{__LINE__, __VA_ARGS__}

LONG Expected(Lies lies, LONG ownerClient, LONG asked, LONG start, LONG end, LONG size) {
  switch (lies) {
    case Lies::ByOwner: return ownerClient;
    case Lies::AtStart: return start;
    case Lies::AtEnd: return end - size;
    case Lies::Centred: return start + (end - start - size) / 2;
    case Lies::AsAsked: return asked;
  }
  return 0;
}

class DialogPlacement : public DialogTest {};

TEST_F(DialogPlacement, TheDialogManagerKeepsADialogOnItsMonitor) {
  constexpr const char* kOne = "1280x800";
  constexpr const char* kTwo = "1280x800,1024x768";  // the second monitor at x 1280..2304, 768 high
  constexpr RECT kFirst{0, 0, 1280, 800}, kSecond{1280, 0, 2304, 768};
  const std::vector<Row> rows = {
      ROW(kOne, {400, 200, 741, 465}, 0, 0, 0, kFirst, Lies::ByOwner, Lies::ByOwner),
      // The owner at each edge and corner: the dialog comes back onto the screen.
      ROW(kOne, {939, 200, 1280, 465}, 0, 0, 0, kFirst, Lies::AtEnd, Lies::ByOwner),
      ROW(kOne, {400, 700, 741, 965}, 0, 0, 0, kFirst, Lies::ByOwner, Lies::AtEnd),
      ROW(kOne, {1100, 700, 1441, 965}, 0, 0, 0, kFirst, Lies::AtEnd, Lies::AtEnd),
      ROW(kOne, {-200, -100, 141, 165}, 0, 0, 0, kFirst, Lies::AtStart, Lies::AtStart),
      ROW(kOne, {-200, 650, 141, 915}, 0, 0, 0, kFirst, Lies::AtStart, Lies::AtEnd),
      ROW(kOne, {1100, -100, 1441, 165}, 0, 0, 0, kFirst, Lies::AtEnd, Lies::AtStart),
      // A template place beyond the owner's client area counts from it too.
      ROW(kOne, {400, 200, 741, 465}, 0, 600, 300, kFirst, Lies::AtEnd, Lies::AtEnd),
      // On the second monitor: its own edges, 768 high.
      ROW(kTwo, {2100, 650, 2441, 915}, 0, 0, 0, kSecond, Lies::AtEnd, Lies::AtEnd),
      ROW(kTwo, {1300, 100, 1641, 365}, 0, 0, 0, kSecond, Lies::ByOwner, Lies::ByOwner),
      // DS_CENTER: the middle of the owner's monitor, the primary one without an owner.
      ROW(kTwo, {2100, 650, 2441, 915}, DS_CENTER, 0, 0, kSecond, Lies::Centred, Lies::Centred),
      ROW(kTwo, {0, 0, 0, 0}, DS_CENTER, 0, 0, kFirst, Lies::Centred, Lies::Centred),
      // DS_ABSALIGN: screen coordinates, taken as they are even off the screen.
      ROW(kOne, {400, 200, 741, 465}, DS_ABSALIGN, 1200, 700, kFirst, Lies::AsAsked, Lies::AsAsked),
      ROW(kOne, {0, 0, 0, 0}, DS_ABSALIGN, -40, 20, kFirst, Lies::AsAsked, Lies::AsAsked),
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    Screens screens(row.screens);
    HWND owner = nullptr;
    if (row.owner.right > row.owner.left)
      owner = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, row.owner.left, row.owner.top,
                              row.owner.right - row.owner.left, row.owner.bottom - row.owner.top, nullptr, nullptr,
                              nullptr, nullptr);
    const std::vector<uint8_t> bytes = Template(row.style, row.x, row.y);
    HWND dialog = CreateDialogIndirectParamW(nullptr, (LPCDLGTEMPLATEW)bytes.data(), owner, RecordingDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    RECT placed{}, client{}, asked{row.x, row.y, 0, 0};
    GetWindowRect(dialog, &placed);
    GetClientRect(dialog, &client);
    MapDialogRect(dialog, &asked);
    // The template's place is the client area's; the frame lies around it.
    POINT clientAt{0, 0};
    ClientToScreen(dialog, &clientAt);
    const LONG frameX = clientAt.x - placed.left, frameY = clientAt.y - placed.top;
    const LONG width = placed.right - placed.left, height = placed.bottom - placed.top;
    POINT ownerClient{asked.left, asked.top};
    if (owner) ClientToScreen(owner, &ownerClient);
    EXPECT_EQ(placed.left, Expected(row.across, ownerClient.x - frameX, asked.left - frameX, row.work.left,
                                    row.work.right, width));
    EXPECT_EQ(placed.top, Expected(row.down, ownerClient.y - frameY, asked.top - frameY, row.work.top,
                                   row.work.bottom, height));
    DestroyWindow(dialog);
    if (owner) DestroyWindow(owner);
  }
}

// A dialog that grows after it was made asks to be put back with
// DM_REPOSITION: moved, not resized, wholly into its monitor's work area; a
// dialog larger than the work area keeps its caption on it; a child dialog
// stays where it is.
TEST_F(DialogPlacement, RepositionMovesAGrownDialogBackOntoItsMonitor) {
  Screens screens("1280x800,1024x768");
  struct Grow {
    int line;
    RECT grown;     // what the dialog made itself
    RECT expected;  // after DM_REPOSITION
  } const rows[] = {
      {__LINE__, {936, 215, 1412, 640}, {804, 215, 1280, 640}},
      {__LINE__, {300, 600, 776, 934}, {300, 466, 776, 800}},
      {__LINE__, {1000, 700, 1476, 1125}, {804, 375, 1280, 800}},
      {__LINE__, {-50, -20, 426, 405}, {0, 0, 476, 425}},
      {__LINE__, {2000, 500, 2476, 925}, {1828, 343, 2304, 768}},
      {__LINE__, {100, 100, 400, 300}, {100, 100, 400, 300}},
      {__LINE__, {-300, 100, 1200, 1000}, {0, 0, 1500, 900}},
  };
  const std::vector<uint8_t> bytes = Template(0, 0, 0);
  for (const Grow& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    HWND dialog = CreateDialogIndirectParamW(nullptr, (LPCDLGTEMPLATEW)bytes.data(), nullptr, RecordingDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    MoveWindow(dialog, row.grown.left, row.grown.top, row.grown.right - row.grown.left,
               row.grown.bottom - row.grown.top, FALSE);
    SendMessageW(dialog, DM_REPOSITION, 0, 0);
    RECT placed{};
    GetWindowRect(dialog, &placed);
    EXPECT_EQ(placed.left, row.expected.left);
    EXPECT_EQ(placed.top, row.expected.top);
    EXPECT_EQ(placed.right, row.expected.right);
    EXPECT_EQ(placed.bottom, row.expected.bottom);
    DestroyWindow(dialog);
  }

  HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 1100, 600, 300, 300, nullptr, nullptr,
                                nullptr, nullptr);
  const std::vector<uint8_t> childBytes = Template(WS_CHILD, 0, 0);
  HWND child = CreateDialogIndirectParamW(nullptr, (LPCDLGTEMPLATEW)childBytes.data(), parent, RecordingDialogProc, 0);
  ASSERT_NE(child, nullptr);
  MoveWindow(child, 100, 150, 300, 200, FALSE);
  SendMessageW(child, DM_REPOSITION, 0, 0);
  RECT inParent{};
  ASSERT_TRUE(PelkoGetWindowRectInParent(child, &inParent));
  EXPECT_EQ(inParent.left, 100);
  EXPECT_EQ(inParent.top, 150);
  DestroyWindow(parent);
}

}  // namespace
