// The folder browser's window a person uses on the real display, driven
// headless: it opens where the caller's callback selects, lists folders only,
// goes into folders, up, to the root and home by mouse and by keys, makes a
// new folder, answers OK, Enter, Cancel and Escape, and refuses a folder it
// cannot answer.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "display/framebuffer.h"
#include "list_view_rows.h"
#include "paths/pathmap.h"
#include "scratch_folder.h"
#include "shell/browse_folder_dialog.h"
#include "user/input_injection.h"
#include "user/messagebox.h"

namespace {

constexpr char16_t kTitle[] = u"保存するフォルダを選択してください。";

enum class Act { kDoubleClickRow, kClickRow, kKey, kAltKey, kClickButton, kType, kRemove };
struct Step {
  Act act;
  std::u16string row;  // kDoubleClickRow, kClickRow: the row's name; kType: the text
  UINT key = 0;        // kKey, kAltKey: the key; kClickButton: the control
};
Step DoubleClick(const char16_t* row) { return {Act::kDoubleClickRow, row}; }
Step Click(const char16_t* row) { return {Act::kClickRow, row}; }
Step Key(UINT key) { return {Act::kKey, u"", key}; }
Step Alt(char letter) { return {Act::kAltKey, u"", (UINT)letter}; }
Step Press(int control) { return {Act::kClickButton, u"", (UINT)control}; }
Step Type(const char16_t* text) { return {Act::kType, text}; }
Step Remove(const char16_t* place) { return {Act::kRemove, place}; }

struct Selecting {
  std::u16string folder;  // sent with BFFM_SETSELECTIONW when the browser starts; empty: none
  HWND dialog = nullptr;  // the window the callback heard
};

int CALLBACK SelectAtStart(HWND dialog, UINT message, LPARAM, LPARAM data) {
  auto* selecting = reinterpret_cast<Selecting*>(data);
  if (message == BFFM_INITIALIZED) {
    selecting->dialog = dialog;
    if (!selecting->folder.empty()) SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, (LPARAM)selecting->folder.c_str());
  }
  return 0;
}

class BrowseFolderWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* made : {"a/a1", "a/a2", "b", ".hidden", "home/Videos"})
      std::filesystem::create_directories(folder.Native(made));
    folder.Write("file.ksv", "x");
    folder.Write("a/inside.ksv", "x");
    root = PelkoFromNativePath(folder.Native());
    const char* home = std::getenv("HOME");
    savedHome = home ? home : "";
    setenv("HOME", folder.Native("home").c_str(), 1);
    PelkoSetMessageBoxPolicy([this](const PelkoMessageBoxRecord& box) {
      boxes.push_back(box.text);
      return IDOK;
    });
  }
  void TearDown() override {
    PelkoSetMessageBoxPolicy(nullptr);
    setenv("HOME", savedHome.c_str(), 1);
  }

  // The path of a place of the table: "/" the drive's root, "~" home and
  // what follows it there, else under the scratch folder.
  // Folders under the scratch folder down to one whose Windows path is
  // `length` characters long; its place.
  std::u16string DeepFolder(size_t length) {
    const size_t needed = length - root.size() - 1;
    const size_t period = needed % 101 == 0 ? 100 : 101;  // a name of at most 100, never ending in a separator
    std::string place;
    for (size_t i = 0; i < needed; ++i) place += i % period == period - 1 ? '/' : 'd';
    std::filesystem::create_directories(folder.Native(place));
    std::u16string windows = PelkoUtf8ToUtf16(place);
    for (char16_t& c : windows)
      if (c == u'/') c = u'\\';
    return windows;
  }

  std::u16string Place(const std::u16string& place) const {
    if (place == u"/") return root.substr(0, 3);
    if (place.rfind(u"~", 0) == 0) return root + u"\\home" + place.substr(1);
    return place.empty() ? root : root + u"\\" + place;
  }

  // Runs the window over no owner with the callback selecting `start`; each
  // step runs on a timer tick of the window's own loop, then `shown` and
  // `rows` keep what it shows and `finish` answers it.
  bool Run(const std::u16string& start, const std::vector<Step>& steps, const Step& finish,
           std::u16string& chosen, UINT flags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE) {
    selecting.folder = start;
    script = steps;
    script.push_back(finish);
    next = 0;
    shown.clear();
    rows.clear();
    current = this;
    BROWSEINFOW info{};
    info.lpszTitle = kTitle;
    info.ulFlags = flags;
    info.lpfn = SelectAtStart;
    info.lParam = (LPARAM)&selecting;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, &BrowseFolderWindow::Tick);
    const bool ok = PelkoRunBrowseFolderDialog(info, chosen);
    KillTimer(nullptr, timer);
    return ok;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = FindWindowW(u"#32770", u"フォルダーの参照");
    if (dialog == nullptr || !IsWindowEnabled(dialog)) return;  // a box over it
    BrowseFolderWindow& t = *current;
    if (t.next + 1 == t.script.size()) {  // before the answer
      t.answered = dialog;
      t.shown = Text(dialog, PELKO_BFF_PLACE);
      t.words = Text(dialog, PELKO_BFF_TEXT);
      t.rows = Rows(dialog);
      t.canMakeFolders = GetDlgItem(dialog, PELKO_BFF_NEW_FOLDER) != nullptr;
      if (!t.picture.empty()) PelkoSaveWindowImage(dialog, PelkoUtf8ToUtf16(t.picture).c_str());
    }
    if (t.next < t.script.size()) {
      t.Do(dialog, t.script[t.next++]);
    } else {
      ADD_FAILURE() << "the window is still open after the script";
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }
  }

  static std::vector<std::u16string> Rows(HWND dialog) {
    return list_view_rows::Texts(GetDlgItem(dialog, PELKO_BFF_FOLDERS));
  }
  static std::u16string Text(HWND dialog, int id) {
    WCHAR text[1024] = {};
    GetDlgItemTextW(dialog, id, text, 1024);
    return text;
  }
  static void ClickAt(POINT p, int times) {
    PelkoInjectMouseMove(p.x, p.y);
    for (int i = 0; i < times; ++i) {
      PelkoInjectMouseButton(PELKO_BUTTON_LEFT, TRUE, p.x, p.y);
      PelkoInjectMouseButton(PELKO_BUTTON_LEFT, FALSE, p.x, p.y);
    }
  }
  static void Tap(UINT key) {
    PelkoInjectKey(key, 0, TRUE, 0);
    PelkoInjectKey(key, 0, FALSE, 0);
  }

  void Do(HWND dialog, const Step& step) {
    switch (step.act) {
      case Act::kDoubleClickRow:
      case Act::kClickRow: {
        HWND list = GetDlgItem(dialog, PELKO_BFF_FOLDERS);
        // The last row of that name: a subfolder before a step of the chain.
        const int row = list_view_rows::LastRowOf(list, step.row);
        ASSERT_GE(row, 0) << "no row " << PelkoUtf16ToUtf8(step.row);
        const POINT p = list_view_rows::OnScreen(list, row);
        ClickAt(p, step.act == Act::kDoubleClickRow ? 2 : 1);
        break;
      }
      case Act::kKey: Tap(step.key); break;
      case Act::kAltKey:
        PelkoInjectKey(VK_LMENU, 0, TRUE, 0);
        Tap(step.key);
        PelkoInjectKey(VK_LMENU, 0, FALSE, 0);
        break;
      case Act::kClickButton: {
        RECT r{};
        GetWindowRect(GetDlgItem(dialog, (int)step.key), &r);
        ClickAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, 1);
        break;
      }
      case Act::kType:
        PelkoInjectText(step.row.c_str());
        Tap(VK_RETURN);
        break;
      case Act::kRemove: std::filesystem::remove(PelkoToNativePath(Place(step.row).c_str())); break;
    }
  }

  ScratchFolder folder{"pelko-browse-window"};
  std::u16string root;
  std::string savedHome;
  Selecting selecting;
  std::vector<std::u16string> boxes;
  std::vector<Step> script;
  size_t next = 0;
  HWND answered = nullptr;
  std::u16string shown, words;
  std::vector<std::u16string> rows;
  bool canMakeFolders = false;
  std::string picture;  // where the window's picture is kept, when set
  static BrowseFolderWindow* current;
};

BrowseFolderWindow* BrowseFolderWindow::current = nullptr;

#define ROW __LINE__

// Where a person goes from the folder the callback selected, and what the
// window answers: OK and Enter on the folder shown choose it, a row clicked
// once and then OK chooses that row, Cancel and Escape choose nothing.
TEST_F(BrowseFolderWindow, GoesWhereThePersonGoesAndAnswersWhatTheyChose) {
  struct Case {
    int line;
    const char16_t* start;  // with a final backslash, as the player passes it
    std::vector<Step> steps;
    const char16_t* shown;
    Step finish;
    const char16_t* chosen;  // null: nothing
  } cases[] = {
      {ROW, u"a\\", {DoubleClick(u"a1")}, u"a\\a1", Press(IDOK), u"a\\a1"},
      {ROW, u"a\\a1\\", {DoubleClick(u"a")}, u"a", Press(IDOK), u"a"},  // the chain's step leads back up
      {ROW, u"a\\", {Key(VK_DOWN), Key(VK_DOWN), Key(VK_RETURN)}, u"a\\a2", Key(VK_RETURN), u"a\\a2"},
      {ROW, u"a\\a2\\", {Key(VK_BACK)}, u"a", Press(IDOK), u"a"},
      {ROW, u"a\\a2\\", {Alt('U'), Alt('U')}, u"", Press(IDOK), u""},
      {ROW, u"a\\", {Press(PELKO_BFF_UP)}, u"", Press(IDOK), u""},
      {ROW, u"a\\", {Alt('R')}, u"/", Press(IDOK), u"/"},
      {ROW, u"a\\", {Press(PELKO_BFF_ROOT), Alt('U')}, u"/", Press(IDOK), u"/"},  // the root has no parent
      {ROW, u"a\\", {Alt('H')}, u"~", Press(IDOK), u"~"},
      {ROW, u"a\\", {Press(PELKO_BFF_HOME), DoubleClick(u"Videos")}, u"~\\Videos", Press(IDOK), u"~\\Videos"},
      {ROW, u"", {}, u"~", Press(IDOK), u"~"},                       // nothing selected: home
      {ROW, u"missing\\", {}, u"~", Press(IDOK), u"~"},              // a folder that is not there: home
      {ROW, u"a\\", {Click(u"a2")}, u"a", Press(IDOK), u"a\\a2"},    // the row chosen, not yet gone into
      {ROW, u"a\\", {DoubleClick(u"a1")}, u"a\\a1", Press(IDCANCEL), nullptr},
      {ROW, u"a\\", {DoubleClick(u"a1")}, u"a\\a1", Key(VK_ESCAPE), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const std::u16string start = *c.start == 0 ? u"" : Place(c.start);  // "": the callback selects nothing
    std::u16string chosen;
    const bool ok = Run(start, c.steps, c.finish, chosen);
    EXPECT_EQ(PelkoUtf16ToUtf8(shown), PelkoUtf16ToUtf8(Place(c.shown)));
    ASSERT_EQ(ok, c.chosen != nullptr);
    if (c.chosen != nullptr) {
      EXPECT_EQ(PelkoUtf16ToUtf8(chosen), PelkoUtf16ToUtf8(Place(c.chosen)));
    }
  }
  EXPECT_TRUE(boxes.empty());
}

// The caller reads the answer with SHGetPathFromIDList into MAX_PATH
// characters. On the platform OK answers any folder and that read then fails
// past 259 characters, so the caller can only drop the choice; a name that is
// not UTF-8 names nothing here once it is read as UTF-16. The browser refuses
// such a folder at OK or Enter with a box that says why and stays open, and a
// folder chosen afterwards is answered.
TEST_F(BrowseFolderWindow, RefusesAFolderItCannotAnswerAndStaysOpen) {
  const std::u16string deep = DeepFolder(257);  // its subfolders "x" (259) and "yy" (260 characters)
  for (const char* made : {"x", "yy/inside"})
    std::filesystem::create_directories(PelkoToNativePath(Place(deep + u"\\" + PelkoUtf8ToUtf16(made)).c_str()));
  std::filesystem::create_directories(folder.Native("names/bad\xff\xfe"));
  std::filesystem::create_directories(folder.Native("names/gone"));
  const std::u16string bad = PelkoUtf8ToUtf16("bad\xff\xfe");  // as the browser lists it
  constexpr char16_t kTooLong[] =
      u"パスが長すぎるため、このフォルダーは選択できません。パスが 259 文字以内のフォルダーを選択してください。";
  constexpr char16_t kUnreadable[] = u"フォルダー名に読み取れない文字が含まれているため、このフォルダーは選択できません。";
  constexpr char16_t kMissing[] = u"このフォルダーは見つかりません。";
  struct Case {
    int line;
    std::u16string start;
    std::vector<Step> steps;
    std::u16string refused;  // the folder of the box; empty: none
    const char16_t* why;
    Step finish;
    std::u16string chosen;  // empty: nothing
  } cases[] = {
      {ROW, deep, {Click(u"x")}, u"", nullptr, Press(IDOK), deep + u"\\x"},
      {ROW, deep, {Click(u"yy"), Press(IDOK)}, deep + u"\\yy", kTooLong, Key(VK_ESCAPE), u""},
      {ROW, deep, {DoubleClick(u"yy"), Key(VK_RETURN), Press(PELKO_BFF_UP), Click(u"x")},
       deep + u"\\yy", kTooLong, Press(IDOK), deep + u"\\x"},
      {ROW, u"names", {Click(bad.c_str()), Press(IDOK)}, u"names\\" + bad, kUnreadable, Key(VK_ESCAPE), u""},
      {ROW, u"names", {DoubleClick(bad.c_str()), Press(IDOK), Press(PELKO_BFF_UP)},
       u"names\\" + bad, kUnreadable, Press(IDOK), u"names"},
      {ROW, u"names\\gone", {Remove(u"names\\gone"), Key(VK_RETURN)}, u"names\\gone", kMissing, Press(IDCANCEL),
       u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    boxes.clear();
    std::u16string chosen;
    const bool ok = Run(Place(c.start) + u"\\", c.steps, c.finish, chosen);
    if (c.why == nullptr) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u) << "no box, or more than one";
      EXPECT_EQ(PelkoUtf16ToUtf8(boxes[0]), PelkoUtf16ToUtf8(Place(c.refused) + u"\n" + c.why));
    }
    ASSERT_EQ(ok, !c.chosen.empty());
    if (ok) {
      EXPECT_EQ(PelkoUtf16ToUtf8(chosen), PelkoUtf16ToUtf8(Place(c.chosen)));
      WCHAR read[MAX_PATH];  // as the caller reads it
      PIDLIST_ABSOLUTE list = PelkoFolderIDList(chosen);
      EXPECT_TRUE(SHGetPathFromIDListW(list, read));
      ILFree(list);
    }
  }
}

// The callback hears the window itself, which carries the caller's words; the
// tree holds the chain down to the folder and its subfolders, never a file or
// a hidden folder. Without BIF_NEWDIALOGSTYLE there is no new-folder button.
TEST_F(BrowseFolderWindow, ShowsTheCallersWordsAndFoldersOnly) {
  std::u16string chosen;
  picture = ::testing::TempDir() + "browse_folder_dialog.png";
  ASSERT_TRUE(Run(Place(u"") + u"\\", {}, Press(IDOK), chosen));
  EXPECT_NE(selecting.dialog, nullptr);
  EXPECT_EQ(selecting.dialog, answered);
  EXPECT_EQ(PelkoUtf16ToUtf8(words), PelkoUtf16ToUtf8(kTitle));
  EXPECT_TRUE(canMakeFolders);
  ASSERT_GE(rows.size(), 5u);
  EXPECT_EQ(rows[0], Place(u"/"));
  EXPECT_EQ(std::vector<std::u16string>(rows.end() - 4, rows.end()),
            (std::vector<std::u16string>{root.substr(root.find_last_of(u'\\') + 1), u"a", u"b", u"home"}));

  picture.clear();
  ASSERT_TRUE(Run(Place(u"a\\"), {}, Press(IDOK), chosen, BIF_RETURNONLYFSDIRS));
  EXPECT_FALSE(canMakeFolders);
  EXPECT_EQ(std::vector<std::u16string>(rows.end() - 3, rows.end()), (std::vector<std::u16string>{u"a", u"a1", u"a2"}));
}

// The new-folder button makes "新しいフォルダー" in the folder shown with its
// name open for typing: a name typed renames it, a name with a separator is
// refused in a box, and the next one made beside it is numbered.
TEST_F(BrowseFolderWindow, MakesANewFolderWhoseNameIsTyped) {
  std::u16string chosen;
  ASSERT_TRUE(Run(Place(u"b\\"), {Press(PELKO_BFF_NEW_FOLDER), Type(u"録画先")}, Press(IDOK), chosen));
  EXPECT_EQ(PelkoUtf16ToUtf8(chosen), PelkoUtf16ToUtf8(Place(u"b\\録画先")));
  EXPECT_TRUE(std::filesystem::is_directory(folder.Native("b/録画先")));
  EXPECT_FALSE(std::filesystem::exists(folder.Native("b/新しいフォルダー")));

  ASSERT_TRUE(Run(Place(u"b\\"), {Press(PELKO_BFF_NEW_FOLDER), Type(u"x/y"), Alt('M'), Type(u"")}, Press(IDOK), chosen));
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(PelkoUtf16ToUtf8(chosen), PelkoUtf16ToUtf8(Place(u"b\\新しいフォルダー (2)")));
  EXPECT_EQ(std::vector<std::u16string>(rows.end() - 3, rows.end()),
            (std::vector<std::u16string>{u"新しいフォルダー", u"新しいフォルダー (2)", u"録画先"}));
}

}  // namespace
