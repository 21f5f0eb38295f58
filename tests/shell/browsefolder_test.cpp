// The folder browser's stand-in dialog, its callback and policy, and the
// item identifier lists it returns.
#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "paths/pathmap.h"

namespace {

namespace fs = std::filesystem;

// Drives SHBrowseForFolderW without a person. Info builds a request whose lParam points at a
// CallbackLog. LogAndSelect notes what the dialog tells it and may select a folder. The policy set
// by the test then sees the dialog's state and gives the answer. An accepted answer with an empty
// path takes the current selection, and the returned item list is turned back into a path for
// checking. The policy outlives the call that used it, so TearDown clears it. The last test checks
// the item lists themselves and the refused requests, without the fixture.
struct CallbackLog {
  HWND dialog = nullptr;
  UINT message = 0;
  LPARAM data = 0;
  BOOL ownerEnabled = TRUE;
  HWND owner = nullptr;
  const WCHAR* select = nullptr;  // sent with BFFM_SETSELECTIONW on initialisation
};

// Overwrites the log on each message, so a test sees the last one heard. The owner's state is
// sampled here because it is enabled again once the browser returns. log->owner must be set
// beforehand, which Info does.
int CALLBACK LogAndSelect(HWND dialog, UINT message, LPARAM, LPARAM data) {
  auto* log = reinterpret_cast<CallbackLog*>(data);
  log->dialog = dialog;
  log->message = message;
  log->data = data;
  log->ownerEnabled = IsWindowEnabled(log->owner);
  // The selection is sent from inside the callback, before the policy is asked, so the policy's
  // record already carries it. TRUE in wParam says that lParam is a path string, FALSE that it is
  // an item list.
  if (message == BFFM_INITIALIZED && log->select != nullptr)
    SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, (LPARAM)log->select);
  return 0;
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeOwner() {
  // A class name can be registered once per process, while every fixture test makes an owner, so
  // the static runs the registration on the first call and keeps its result.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = u"BrowseFolderOwner";
    return RegisterClassExW(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  // Without WS_VISIBLE the owner is never shown. It is there to be disabled and enabled, and
  // TearDown destroys it.
  return CreateWindowExW(0, u"BrowseFolderOwner", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

class FolderBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folders. Tests
    // within one process reuse the name, so TearDown removes the tree.
    root_ = fs::temp_directory_path() / ("pelko-browse-" + std::to_string(getpid()));
    fs::create_directories(root_ / "録画");
    fs::create_directories(root_ / "other");
    owner_ = MakeOwner();
  }
  void TearDown() override {
    // The policies capture locals of the test body by reference, so none may remain set after that
    // body has ended.
    PelkoSetBrowseFolderPolicy(nullptr);
    DestroyWindow(owner_);
    fs::remove_all(root_);
  }
  // The folder need not exist: the tests also build the path of a missing one this way.
  std::u16string Win(const char* name) const { return PelkoFromNativePath((root_ / name).string()); }

  // Keeps the address of log in lParam, so log must stay alive until the browser returns.
  BROWSEINFOW Info(CallbackLog& log) {
    BROWSEINFOW info{};
    info.hwndOwner = owner_;
    info.pszDisplayName = displayName_;
    info.lpszTitle = u"保存するフォルダを選択してください。";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = LogAndSelect;
    info.lParam = (LPARAM)&log;
    log.owner = owner_;
    return info;
  }

  // Reads the list without freeing it, so the caller still owns it.
  static std::u16string PathOf(PIDLIST_ABSOLUTE list) {
    WCHAR path[MAX_PATH];
    EXPECT_TRUE(SHGetPathFromIDListW(list, path));
    return path;
  }

  fs::path root_;
  HWND owner_ = nullptr;
  WCHAR displayName_[MAX_PATH] = {};
};

TEST_F(FolderBrowser, CallbackSelectsAndOkReturnsTheSelection) {
  const std::u16string start = Win("録画") + u"\\";  // as the player passes it, with a final backslash
  CallbackLog log;
  // The log borrows this pointer, so start must outlive the browser call.
  log.select = start.c_str();
  PelkoBrowseFolderRecord seen{};
  PelkoSetBrowseFolderPolicy([&](const PelkoBrowseFolderRecord& browser) {
    seen = browser;
    EXPECT_FALSE(IsWindowEnabled(owner_));  // modal
    // True with an empty path means OK on whatever is selected at that moment.
    return PelkoBrowseFolderAnswer{true, u""};
  });
  BROWSEINFOW info = Info(log);
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  ASSERT_NE(chosen, nullptr);

  EXPECT_EQ(log.message, (UINT)BFFM_INITIALIZED);
  EXPECT_EQ(log.data, (LPARAM)&log);
  // Sampled in the callback: the owner is already disabled when the dialog announces itself.
  EXPECT_FALSE(log.ownerEnabled);
  EXPECT_EQ(seen.dialog, log.dialog);
  EXPECT_EQ(seen.owner, owner_);
  EXPECT_EQ(seen.title, u"保存するフォルダを選択してください。");
  EXPECT_EQ(seen.flags, (UINT)(BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE));
  // The callback sent the path with a final backslash, and the selection is reported without it.
  EXPECT_EQ(seen.selection, Win("録画"));
  EXPECT_EQ(PathOf(chosen), Win("録画"));
  // The display name is the last component of the path, not the whole path.
  EXPECT_EQ(std::u16string(displayName_), u"録画");
  // By the time the call returns, the owner is enabled again and the dialog's window is gone, so
  // the logged handle no longer names a window.
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_FALSE(IsWindow(log.dialog));
  CoTaskMemFree(chosen);
}

TEST_F(FolderBrowser, AnswersOfThePolicy) {
  const std::u16string start = Win("録画"), other = Win("other"), missing = Win("missing");
  struct Case {
    const char* name;
    // Points into the strings declared above, which outlive the loop. Null makes the callback
    // select nothing.
    const WCHAR* select;  // by the callback
    bool policySet;
    PelkoBrowseFolderAnswer answer;
    std::u16string result;  // empty: NULL
  } cases[] = {
      {"no policy cancels", start.c_str(), false, {}, u""},
      {"cancel", start.c_str(), true, {false, u""}, u""},
      {"another folder", start.c_str(), true, {true, other}, other},
      {"a missing folder cannot be chosen", start.c_str(), true, {true, missing}, u""},
      {"selecting a missing folder keeps none", missing.c_str(), true, {true, u""}, u""},
      {"no callback selection", nullptr, true, {true, u""}, u""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The policy is set or cleared on every pass, or a case without one would be answered by the
    // policy of the case before.
    if (c.policySet)
      PelkoSetBrowseFolderPolicy([&](const PelkoBrowseFolderRecord&) { return c.answer; });
    else
      PelkoSetBrowseFolderPolicy(nullptr);
    CallbackLog log;
    log.select = c.select;
    BROWSEINFOW info = Info(log);
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (c.result.empty()) {
      EXPECT_EQ(chosen, nullptr);
    } else {
      ASSERT_NE(chosen, nullptr);
      EXPECT_EQ(PathOf(chosen), c.result);
      ILFree(chosen);
    }
  }
}

TEST_F(FolderBrowser, SelectionByItemListAndAPolicyThatMovesIt) {
  // This list belongs to the test. It must live until the policy has sent it, and it is freed
  // after the browser returns.
  PIDLIST_ABSOLUTE other = PelkoFolderIDList(Win("other"));
  std::u16string selectionSeen;
  PelkoSetBrowseFolderPolicy([&](const PelkoBrowseFolderRecord& browser) {
    EXPECT_TRUE(SendMessageW(browser.dialog, BFFM_SETSELECTIONW, FALSE, (LPARAM)other));
    // A refused selection leaves the earlier one in place: the browser still answers "other"
    // below.
    EXPECT_FALSE(SendMessageW(browser.dialog, BFFM_SETSELECTIONW, TRUE, (LPARAM)u"C:\\no\\such\\folder"));
    // The record is a picture taken before the policy ran, so it stays empty although the message
    // above has moved the dialog's selection.
    selectionSeen = browser.selection;
    return PelkoBrowseFolderAnswer{true, u""};
  });
  BROWSEINFOW info{};  // no callback, no display name buffer
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  ASSERT_NE(chosen, nullptr);
  EXPECT_TRUE(selectionSeen.empty());
  EXPECT_EQ(PathOf(chosen), Win("other"));
  ILFree(chosen);
  ILFree(other);
}

TEST(ItemIdLists, PathsAndFailures) {
  // Starts with text in the buffer, so an empty string afterwards proves that the failed call
  // cleared it.
  WCHAR path[MAX_PATH] = u"x";
  EXPECT_FALSE(SHGetPathFromIDListW(nullptr, path));
  EXPECT_EQ(path[0], 0);
  const BYTE desktop[2] = {0, 0};  // the empty list names no file-system folder
  EXPECT_FALSE(SHGetPathFromIDListW((PCIDLIST_ABSOLUTE)desktop, path));

  PIDLIST_ABSOLUTE root = PelkoFolderIDList(u"C:\\");
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(SHGetPathFromIDListW(root, path));
  // A drive's root keeps its backslash.
  EXPECT_EQ(std::u16string(path), u"C:\\");
  ILFree(root);

  // 3 + 260 = 263 characters: the list can be made, but the path does not fit MAX_PATH with its
  // terminator, so reading it back fails.
  PIDLIST_ABSOLUTE longPath = PelkoFolderIDList(u"C:\\" + std::u16string(MAX_PATH, u'a'));
  ASSERT_NE(longPath, nullptr);
  EXPECT_FALSE(SHGetPathFromIDListW(longPath, path));
  // The buffer held "C:\" from the read before, so this too shows the clearing.
  EXPECT_EQ(path[0], 0);
  ILFree(longPath);
  // 40000 characters take 80000 bytes, and an item's size field has 16 bits, at most 65535.
  EXPECT_EQ(PelkoFolderIDList(std::u16string(40000, u'a')), nullptr);  // beyond one item

  BROWSEINFOW info{};
  BYTE rootList[2] = {0, 0};
  // A root is refused even when it is the empty list, as the pointer is not null.
  info.pidlRoot = (PCIDLIST_ABSOLUTE)rootList;
  EXPECT_EQ(SHBrowseForFolderW(&info), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_SUPPORTED);
  EXPECT_EQ(SHBrowseForFolderW(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

}  // namespace
