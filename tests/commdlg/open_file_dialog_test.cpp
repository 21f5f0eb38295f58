// The open-file window a person uses on the real display, driven headless:
// what it lists under each filter, the folder tree, the name field, and
// what OK answers; and the rules it reads the name field by.
#include <commctrl.h>
#include <commdlg.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "commdlg/folder_listing.h"
#include "commdlg/open_file_dialog.h"
#include "display/framebuffer.h"
#include "paths/pathmap.h"
#include "scratch_folder.h"
#include "user/input_injection.h"
#include "user/messagebox.h"

namespace {

using pelko::commdlg::FieldChoice;

constexpr DWORD kPlayerFlags = 0x81A04;  // explorer, multiple, path and file must exist, no read-only box

// All rows are checked by one EXPECT_EQ in a loop, so each row carries its own line number to show
// which one failed.
#define ROW __LINE__

// The rows fix the edges of the matching: a question mark stands for exactly one character, so
// "a?.ts" takes "ab.ts" and not "abc.ts"; "*.ksv" needs the dot, so a file named just "ksv" is
// left out; yet "*.*" takes a name with no dot at all.
TEST(FolderListing, PatternsMatchWithoutRegardToCase) {
  struct Case {
    int line;
    const char16_t* name;
    const char16_t* patterns;
    bool matches;
  } cases[] = {
      {ROW, u"a.ksv", u"*.ksv;*.mp2", true},
      {ROW, u"A.KSV", u"*.ksv;*.mp2", true},
      {ROW, u"b.mp2", u"*.ksv; *.mp2", true},  // a blank after the separator
      {ROW, u"c.ts", u"*.ksv;*.mp2", false},
      {ROW, u"ksv", u"*.ksv", false},
      {ROW, u"noext", u"*.*", true},
      {ROW, u"x.y.ksv", u"*.ksv", true},
      {ROW, u"ab.ts", u"a?.ts", true},
      {ROW, u"abc.ts", u"a?.ts", false},
      {ROW, u"anything", u"*", true},
      {ROW, u"a.ksv", u"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pelko::commdlg::MatchesPatterns(c.name, c.patterns), c.matches) << "line " << c.line;
}

// A drive's root keeps its backslash and gets no second one when a name is joined to it, and a
// full path replaces the folder instead of being added to it. In the name field, quotes separate
// several names; without them the whole field is one name, trimmed at both ends but keeping its
// inner blanks. A name whose closing quote is absent is dropped.
TEST(FolderListing, ChainAndNameField) {
  EXPECT_EQ(pelko::commdlg::FolderChain(u"C:\\a\\b"), (std::vector<std::u16string>{u"C:\\", u"C:\\a", u"C:\\a\\b"}));
  EXPECT_EQ(pelko::commdlg::FolderChain(u"C:\\"), (std::vector<std::u16string>{u"C:\\"}));
  EXPECT_EQ(pelko::commdlg::JoinPath(u"C:\\", u"x.ts"), u"C:\\x.ts");
  EXPECT_EQ(pelko::commdlg::JoinPath(u"C:\\a", u"x.ts"), u"C:\\a\\x.ts");
  EXPECT_EQ(pelko::commdlg::JoinPath(u"C:\\a", u"D:\\y.ts"), u"D:\\y.ts");
  EXPECT_EQ(pelko::commdlg::JoinPath(u"C:\\a", u"/tmp/y.ts"), u"C:\\tmp\\y.ts");  // a path of this system
  EXPECT_EQ(pelko::commdlg::NamesInField(u"  one name.ts "), (std::vector<std::u16string>{u"one name.ts"}));
  EXPECT_EQ(pelko::commdlg::NamesInField(u"\"a b.ts\" \"c.ts\""), (std::vector<std::u16string>{u"a b.ts", u"c.ts"}));
  EXPECT_TRUE(pelko::commdlg::NamesInField(u"   ").empty());
  EXPECT_EQ(pelko::commdlg::NamesInField(u"\"a.ts\" \"unclosed"), (std::vector<std::u16string>{u"a.ts"}));
}

// Runs the real window over a scratch folder with known contents. Run blocks in the dialog while
// Tick, called from the dialog's message loop, feeds it one step at a time; message boxes are
// answered by a policy and their texts kept in boxes.
class OpenFileWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    Touch("a.ksv");
    Touch("b.mp2");
    Touch("c.txt");
    // Its name fits both filters, so its absence from both lists shows that hidden files are left
    // out whatever the pattern.
    Touch(".hidden.ksv");
    // The folders must be there before the next Touch, because opening a file for writing does not
    // create the folder it lies in.
    ASSERT_EQ(std::system(("mkdir -p '" + folder.Native("sub") + "' '" + folder.Native("Another") + "'").c_str()), 0);
    Touch("sub/d.ksv");
    // The scratch folder in its drive-letter form, which is what the window shows and answers, so
    // the expectations are built from it.
    root = PelkoFromNativePath(folder.Native());
    record = PelkoOpenFileRecord{};
    record.title = u"ファイル追加";
    record.filters = {{u"Media", u"*.ksv;*.mp2"}, {u"All files", u"*.*"}};
    // Counted from 1, so this is "Media"; the combo box in the window counts the same filters from
    // 0.
    record.filterIndex = 1;
    record.initialFolder = root;
    record.flags = kPlayerFlags;
    record.maxFile = 8192;
    // Answers every message box with OK at once, since nobody is there to close it. The lambda
    // holds this, so TearDown has to take the policy away before the fixture is gone.
    PelkoSetMessageBoxPolicy([this](const PelkoMessageBoxRecord& box) {
      boxes.push_back(box.text);
      return IDOK;
    });
  }
  void TearDown() override { PelkoSetMessageBoxPolicy(nullptr); }

  // The stream is a temporary that closes at the end of the statement, so the file is complete on
  // disk when Touch returns.
  void Touch(const std::string& name) { std::ofstream(folder.Native(name)) << "x"; }

  // Runs the window; each step runs on a timer tick of the window's own
  // loop, with the window's handle, until one returns false.
  PelkoOpenFileAnswer Run(std::vector<std::function<void(HWND)>> steps) {
    script = std::move(steps);
    next = 0;
    current = this;
    // Set before the dialog call, because that call returns only after the window has closed. The
    // timer belongs to no window, so its id is the one SetTimer returns.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, &OpenFileWindow::Tick);
    const PelkoOpenFileAnswer answer = PelkoRunOpenFileDialog(record);
    KillTimer(nullptr, timer);
    return answer;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = FindWindowW(u"#32770", u"ファイル追加");
    // Returning here leaves next as it was, so the step is not lost; it runs on a later tick when
    // the window is enabled again.
    if (dialog == nullptr || !IsWindowEnabled(dialog)) return;  // a message box over it
    if (current->next < current->script.size()) {
      current->script[current->next++](dialog);
    } else {
      // The last step is meant to close the window. If it did not, the test fails here and cancels
      // the dialog, as Run would otherwise never return.
      ADD_FAILURE() << "the window is still open after the script";
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }
  }

  static std::vector<std::u16string> Rows(HWND dialog, int id) {
    HWND list = GetDlgItem(dialog, id);
    std::vector<std::u16string> rows;
    const int count = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
      WCHAR text[260] = {};
      LVITEMW item{};
      item.iSubItem = 0;
      item.pszText = text;
      item.cchTextMax = 260;
      // The row goes in wParam and the column in iSubItem; the control copies at most 259
      // characters and a NUL into text.
      SendMessageW(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
      rows.push_back(text);
    }
    return rows;
  }
  static std::u16string Text(HWND dialog, int id) {
    WCHAR text[1024] = {};
    GetDlgItemTextW(dialog, id, text, 1024);
    return text;
  }
  static void DoubleClickRow(HWND dialog, int id, int row) {
    HWND list = GetDlgItem(dialog, id);
    // LVM_GETITEMRECT reads from the left member which part of the row is wanted, then overwrites
    // the whole rectangle with the answer.
    RECT r{LVIR_LABEL};
    SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
    // A point inside the label and halfway down the row, in the list's client coordinates; the
    // injected mouse works in screen coordinates, hence the conversion.
    POINT p{r.left + 10, (r.top + r.bottom) / 2};
    ClientToScreen(list, &p);
    PelkoInjectMouseMove(p.x, p.y);
    // Two presses at one spot with no move and no delay between them, so that they count as a
    // double click.
    for (int i = 0; i < 2; ++i) {
      PelkoInjectMouseButton(PELKO_BUTTON_LEFT, TRUE, p.x, p.y);
      PelkoInjectMouseButton(PELKO_BUTTON_LEFT, FALSE, p.x, p.y);
    }
  }
  static void Key(UINT key) {
    PelkoInjectKey(key, 0, TRUE, 0);
    PelkoInjectKey(key, 0, FALSE, 0);
  }

  ScratchFolder folder{"pelko-open-file"};
  std::u16string root;
  PelkoOpenFileRecord record{};
  std::vector<std::u16string> boxes;
  std::vector<std::function<void(HWND)>> script;
  size_t next = 0;
  static OpenFileWindow* current;
};

OpenFileWindow* OpenFileWindow::current = nullptr;

// Without a backslash find_last_of gives npos, and adding 1 wraps it to 0, so the whole string
// comes back.
std::u16string LastName(const std::u16string& path) { return path.substr(path.find_last_of(u'\\') + 1); }

TEST_F(OpenFileWindow, ListsTheFilterThenOpensASubfolderAndTakesATypedName) {
  std::vector<std::u16string> folders, files, allFiles, subFolders, subFiles;
  const PelkoOpenFileAnswer answer = Run({
      [&](HWND dialog) {
        folders = Rows(dialog, PELKO_OFD_FOLDERS);
        files = Rows(dialog, PELKO_OFD_FILES);
        EXPECT_EQ(Text(dialog, PELKO_OFD_PLACE), root);
        const std::string picture = ::testing::TempDir() + "open_file_dialog.png";
        PelkoSaveWindowImage(dialog, PelkoUtf8ToUtf16(picture).c_str());
        // All files: the other filter.
        SendDlgItemMessageW(dialog, PELKO_OFD_TYPE, CB_SETCURSEL, 1, 0);
        // CB_SETCURSEL does not notify the parent, so the test sends the CBN_SELCHANGE that a
        // person's choice would have caused.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(PELKO_OFD_TYPE, CBN_SELCHANGE),
                     (LPARAM)GetDlgItem(dialog, PELKO_OFD_TYPE));
        allFiles = Rows(dialog, PELKO_OFD_FILES);
        // Back to "Media", so the subfolder is listed under that filter and the answer carries
        // filter index 1.
        SendDlgItemMessageW(dialog, PELKO_OFD_TYPE, CB_SETCURSEL, 0, 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(PELKO_OFD_TYPE, CBN_SELCHANGE),
                     (LPARAM)GetDlgItem(dialog, PELKO_OFD_TYPE));
        DoubleClickRow(dialog, PELKO_OFD_FOLDERS, (int)folders.size() - 1);  // "sub", the last row
      },
      [&](HWND dialog) {
        EXPECT_EQ(Text(dialog, PELKO_OFD_PLACE), root + u"\\sub");
        subFolders = Rows(dialog, PELKO_OFD_FOLDERS);
        subFiles = Rows(dialog, PELKO_OFD_FILES);
        // Injected keys go to the window with the focus, so the name field has to get it before
        // the text and Return.
        SetFocus(GetDlgItem(dialog, PELKO_OFD_NAME));
        PelkoInjectText(u"d.ksv");
        Key(VK_RETURN);
      },
  });
  // The checks below index from size() - 3, which would wrap around to a huge number on a shorter
  // list.
  ASSERT_GE(folders.size(), 3u);
  // The chain from the drive down to the folder, each one further in, then its subfolders.
  EXPECT_EQ(folders[folders.size() - 3], std::u16string(4 * (folders.size() - 3), u' ') + LastName(root));
  // Four blanks a level. For a folder C:\t\r the rows are C:\, t, r, Another and sub: r is row 2
  // with 8 blanks, and both subfolders are one level further in with 12, though sub is row 4.
  EXPECT_EQ(folders[folders.size() - 2], std::u16string(4 * (folders.size() - 2), u' ') + u"Another");
  EXPECT_EQ(folders.back(), std::u16string(4 * (folders.size() - 2), u' ') + u"sub");
  EXPECT_EQ(files, (std::vector<std::u16string>{u"a.ksv", u"b.mp2"}));  // no hidden file, no .txt
  EXPECT_EQ(allFiles, (std::vector<std::u16string>{u"a.ksv", u"b.mp2", u"c.txt"}));
  // The subfolder at the end of the same chain: its parent's row leads back up.
  std::vector<std::u16string> chain(folders.begin(), folders.end() - 2);
  // Inside sub its neighbour "Another" is no longer listed, so the expected rows are the old ones
  // without the last two, with sub put back at the end.
  chain.push_back(folders.back());
  EXPECT_EQ(subFolders, chain);
  EXPECT_EQ(subFiles, (std::vector<std::u16string>{u"d.ksv"}));
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(answer.files, (std::vector<std::u16string>{root + u"\\sub\\d.ksv"}));
  EXPECT_EQ(answer.filterIndex, 1u);
}

TEST_F(OpenFileWindow, SeveralChosenInTheListAnswerTogether) {
  std::u16string field;
  const PelkoOpenFileAnswer answer = Run({[&](HWND dialog) {
    HWND list = GetDlgItem(dialog, PELKO_OFD_FILES);
    LVITEMW selected{};
    // stateMask names the bits to change and state gives their new values; rows other than the one
    // named keep theirs, so the second message adds to the selection.
    selected.stateMask = selected.state = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&selected));
    SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&selected));
    field = Text(dialog, PELKO_OFD_NAME);
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
  }});
  EXPECT_EQ(field, u"\"a.ksv\" \"b.mp2\"");
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(answer.files, (std::vector<std::u16string>{root + u"\\a.ksv", root + u"\\b.mp2"}));
}

TEST_F(OpenFileWindow, AMissingFileIsToldAndCancelAnswersNothing) {
  const PelkoOpenFileAnswer answer = Run({
      [&](HWND dialog) {
        SetDlgItemTextW(dialog, PELKO_OFD_NAME, u"gone.ksv");
        // The record's flags demand that the file exists, so OK brings up a warning, which the
        // policy answers, and the window stays open for the next step.
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
      },
      [&](HWND dialog) {
        EXPECT_TRUE(IsWindow(dialog));  // still open after the warning
        Key(VK_ESCAPE);
      },
  });
  EXPECT_FALSE(answer.ok);
  ASSERT_EQ(boxes.size(), 1u);
  // Only the full path is looked for, so the wording around it may change without breaking the
  // test.
  EXPECT_NE(boxes[0].find(root + u"\\gone.ksv"), std::u16string::npos);
}

TEST_F(OpenFileWindow, APathOfThisSystemTypedInTheNameIsTheFileItNames) {
  // The same file written with forward slashes as the system itself names it; the answer must
  // still come back in the drive-letter form.
  const std::u16string native = PelkoUtf8ToUtf16(PelkoToNativePath(root.c_str()) + "/a.ksv");
  const PelkoOpenFileAnswer answer = Run({
      [&](HWND dialog) {
        SetDlgItemTextW(dialog, PELKO_OFD_NAME, native.c_str());
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
      },
  });
  EXPECT_TRUE(boxes.empty());
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(answer.files, (std::vector<std::u16string>{root + u"\\a.ksv"}));
}

TEST_F(OpenFileWindow, NamesFromTwoFoldersOrSeveralWithoutMultipleSelectionAreRefused) {
  Touch("sub/e.ksv");
  // These checks call the rules for the name field directly, with no window. The first pair lies
  // in two folders; the second shares one folder, but its flags lack OFN_ALLOWMULTISELECT, and
  // both get the same refusal.
  EXPECT_EQ(pelko::commdlg::ChooseFromField(root, u"\"a.ksv\" \"sub\\d.ksv\"", kPlayerFlags).kind,
            FieldChoice::kNotOneFolder);
  EXPECT_EQ(pelko::commdlg::ChooseFromField(root, u"\"a.ksv\" \"b.mp2\"", OFN_FILEMUSTEXIST).kind,
            FieldChoice::kNotOneFolder);
  // A name that leads to a folder is opened, not answered, and ".." is resolved, so the result is
  // the parent's plain path.
  const FieldChoice up = pelko::commdlg::ChooseFromField(root + u"\\sub", u"..", kPlayerFlags);
  EXPECT_EQ(up.kind, FieldChoice::kOpenFolder);
  EXPECT_EQ(up.folder, root);
  const FieldChoice typedFolder = pelko::commdlg::ChooseFromField(root, u"sub", kPlayerFlags);
  EXPECT_EQ(typedFolder.kind, FieldChoice::kOpenFolder);
  // Without OFN_FILEMUSTEXIST a name that is not there is taken.
  EXPECT_EQ(pelko::commdlg::ChooseFromField(root, u"new.ksv", 0).kind, FieldChoice::kChoose);
}

}  // namespace
