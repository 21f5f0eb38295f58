// The update check: what an outside updater's "Pelko.ini" makes the player ask
// and open. The layer's opener is a script that records its arguments, so
// nothing reaches the network.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "MenuWndSettings.h"
#include "UpdateInfo.h"
#include "dialogs_scan_ids.h"
#include "first_start_support.h"
#include "lists_test_support.h"
#include "user/messagebox.h"

using namespace app_test;
using foundation_test::ReadBytes;
using foundation_test::WriteBytes;

namespace {

class UpdateWindow : public CMenuWndSettings {
 public:
  explicit UpdateWindow(const ScratchFolder& folder) {
    m_strProgramFolder = foundation_test::WinPathOf(folder.Native(""));
  }

 protected:
  void GetVersionNumbers(CString& text, int* a, int* b, int* c, int* d) override {
    text = u"1, 0, 2, 0";
    *a = 1, *b = 0, *c = 2, *d = 0;
  }
};

// What one check asked: the update prompt's messages and the message boxes' texts.
struct Asked {
  std::vector<CString> prompts;
  std::vector<std::u16string> questions;
};

// Runs one check as the window does, answering the update prompt (the player's
// dialog, from inside its modal loop) and any message box.
Asked Check(UpdateWindow& window, int promptAnswer = IDOK, int questionAnswer = IDYES) {
  Asked asked;
  PelkoClearMessageBoxHistory();
  PelkoSetMessageBoxPolicy([questionAnswer](const PelkoMessageBoxRecord&) { return questionAnswer; });
  app_test::RunInNextMessageLoop([&] {
    HWND prompt = FindWindowW(u"#32770", u"アップデート");
    if (prompt == nullptr) return;
    WCHAR text[512] = {};
    GetDlgItemTextW(prompt, IDC_UPDATE_MESSAGE, text, 512);
    asked.prompts.emplace_back(text);
    SendMessageW(prompt, WM_COMMAND, MAKEWPARAM(promptAnswer, BN_CLICKED), (LPARAM)GetDlgItem(prompt, promptAnswer));
  });
  EXPECT_EQ(window.OnCheckUpdate(1, 0), 1);
  // Without a prompt the steps run here, finding none.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  for (const PelkoMessageBoxRecord& box : PelkoMessageBoxHistory()) asked.questions.push_back(box.text);
  PelkoSetMessageBoxPolicy(nullptr);
  return asked;
}

struct Row {
  int line;
  const char* what;
  const char* ini;  // nullptr: no file
  int updateProg;
  int postponeTerm;
  const WCHAR* postponeDate;
  int month, day;  // today, in 2009
  bool prompted;
  const char* opened;  // what the opener was given, "" for nothing
};

TEST(UpdateCheck, Table) {
  ScratchFolder folder;
  const std::string log = folder.Native("opened.txt");
  const std::string opener = folder.Native("opener.sh");
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << log << "'\n";
  chmod(opener.c_str(), 0700);
  setenv("PELKO_OPENER", opener.c_str(), 1);

  const char* https = "[server]\nurl=https://example.com/pelko?v=1&x=2\n[Pelko]\nversion=1.0.2.1\n";
#define ROW(...) Row{__LINE__, __VA_ARGS__}
  const Row rows[] = {
      ROW("a newer version is offered", "[Pelko]\nversion=1.0.2.1\n", 1, 0, u"", 3, 1, true, ""),
      ROW("the same version", "[Pelko]\nversion=1.0.2.0\n", 1, 0, u"", 3, 1, false, ""),
      ROW("an older version", "[Pelko]\nversion=0.9.9.9\n", 1, 0, u"", 3, 1, false, ""),
      ROW("no file", nullptr, 1, 0, u"", 3, 1, false, ""),
      ROW("postponed on 1 March", "[Pelko]\nversion=1.0.2.1\n", 1, 1, u"20090308", 3, 1, false, ""),
      ROW("asked again on 8 March", "[Pelko]\nversion=1.0.2.1\n", 1, 1, u"20090308", 3, 8, true, ""),
      ROW("a date that is none postpones nothing", "[Pelko]\nversion=1.0.2.1\n", 1, 1, u"2009xx", 3, 1, true, ""),
      ROW("updates not looked for", "[Pelko]\nversion=1.0.2.1\n", 0, 0, u"", 3, 1, false, ""),
      ROW("the site opened as exactly that address", https, 1, 0, u"", 3, 1, true,
          "https://example.com/pelko?v=1&x=2\n"),
      ROW("a file address is never opened", "[server]\nurl=file:///etc/passwd\n[Pelko]\nversion=1.0.2.1\n", 1, 0, u"", 3, 1, true, ""),
      ROW("a path is never opened", "[server]\nurl=/usr/bin/xterm\n[Pelko]\nversion=1.0.2.1\n", 1, 0, u"", 3, 1, true, ""),
      ROW("another scheme is never opened", "[server]\nurl=ftp://example.com/\n[Pelko]\nversion=1.0.2.1\n", 1, 0, u"", 3, 1, true, ""),
      ROW("no address, no question", "[Pelko]\nversion=1.0.2.1\n", 1, 0, u"", 3, 1, true, ""),
  };
#undef ROW
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.what);
    const std::string ini = folder.Native("Pelko.ini");
    if (row.ini != nullptr) WriteBytes(ini, row.ini);
    remove(log.c_str());
    App().WriteProfileInt(u"Settings\\update", u"b_update_term", row.postponeTerm);
    App().WriteProfileString(u"Settings\\update", u"update_date", row.postponeDate);
    const FakeNow now(2009, row.month, row.day, 12, 0, 0);
    UpdateWindow window(folder);
    window.m_bUpdateProg = row.updateProg;

    EXPECT_EQ(window.OnCheckUpdate(0, 0), 0);
    const Asked seen = Check(window);
    ASSERT_EQ(seen.prompts.size(), row.prompted ? 1u : 0u);
    if (row.prompted) {
      EXPECT_NE(seen.prompts[0].Find(u"1.0.2.1"), -1) << "the message names the offered version";
    }
    const bool asked = row.opened[0] != 0;
    EXPECT_EQ(seen.questions.size(), asked ? 1u : 0u) << "the site is offered only when there is one to open";
    // The opener runs as a process of its own: wait for what it writes.
    for (int wait = 0; asked && ReadBytes(log).empty() && wait < 500; ++wait) usleep(10000);
    EXPECT_EQ(ReadBytes(log), row.opened);
    EXPECT_TRUE(ReadBytes(ini).empty()) << "the information file is always deleted";
  }
  unsetenv("PELKO_OPENER");
}

// A Windows updater in the program folder cannot run here: the site is offered instead.
TEST(UpdateCheck, AnUpdaterThatCannotStartOffersTheSite) {
  ScratchFolder folder;
  WriteBytes(folder.Native("Vintrels.exe"), "MZ");
  WriteBytes(folder.Native("Pelko.ini"), "[server]\nurl=https://example.com/\n[Pelko]\nversion=9.0.0.0\npath=C:\\x y\\\n");
  setenv("PELKO_OPENER", "/bin/true", 1);
  UpdateWindow window(folder);
  const Asked seen = Check(window, IDOK, IDNO);
  EXPECT_EQ(seen.prompts.size(), 1u);
  EXPECT_EQ(seen.questions.size(), 1u);
  unsetenv("PELKO_OPENER");
}

// The updater is a program of the program folder named by its Windows name:
// the built one is found and started with the path as one argument.
TEST(UpdateCheck, TheUpdaterOfTheProgramFolderStartsWithThePath) {
  ScratchFolder folder;
  const std::string log = folder.Native("updater.txt");
  std::ofstream(folder.Native("Vintrels")) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << log << "'\n";
  chmod(folder.Native("Vintrels").c_str(), 0700);
  WriteBytes(folder.Native("Pelko.ini"), "[server]\nurl=https://example.com/\n[Pelko]\nversion=9.0.0.0\npath=C:\\x y\\\n");
  UpdateWindow window(folder);
  const Asked seen = Check(window, IDOK, IDNO);
  EXPECT_EQ(seen.prompts.size(), 1u);
  EXPECT_TRUE(seen.questions.empty()) << "the updater started: no site is offered";
  for (int wait = 0; ReadBytes(log).empty() && wait < 500; ++wait) usleep(10000);
  EXPECT_EQ(ReadBytes(log), "C:\\x y\\\n");
}

TEST(UpdateCheck, TheSiteIsNotOpenedWhenTheUserSaysNo) {
  ScratchFolder folder;
  WriteBytes(folder.Native("Pelko.ini"), "[server]\nurl=https://example.com/\n[Pelko]\nversion=9.0.0.0\n");
  setenv("PELKO_OPENER", "/bin/false", 1);
  UpdateWindow window(folder);
  EXPECT_EQ(Check(window, IDOK, IDNO).questions.size(), 1u);
  WriteBytes(folder.Native("Pelko.ini"), "[server]\nurl=https://example.com/\n[Pelko]\nversion=9.0.0.0\n");
  const Asked declined = Check(window, IDCANCEL);
  EXPECT_EQ(declined.prompts.size(), 1u);
  EXPECT_TRUE(declined.questions.empty()) << "a declined update asks nothing more";
  unsetenv("PELKO_OPENER");
}

}  // namespace

namespace {

TEST(UpdateCheck, TheUpdaterPathIsOneArgument) {
  struct Row {
    int line;
    const WCHAR* path;
    const WCHAR* argument;
  };
  const Row rows[] = {
      {__LINE__, u"C:\\Program Files\\Pelko", u"\"C:\\Program Files\\Pelko\""},
      {__LINE__, u"C:\\new\\", u"\"C:\\new\\\\\""},  // the closing quote is not escaped
      {__LINE__, u"a\" && rm -rf ~ \"", u""},          // cannot be one argument
      {__LINE__, u"", u"\"\""},
  };
  for (const Row& row : rows) EXPECT_EQ(AsOneArgument(row.path), CString(row.argument)) << "line " << row.line;
}

}  // namespace
