// The iEPG site list: its file, its dialogs, and which addresses it opens.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "DialogIEPG.h"
#include "DlgIEPGAdd.h"
#include "IepgSiteFile.h"
#include "dialogs_scan_ids.h"
#include "player_dialogs_test_support.h"
#include "scratch_folder.h"
#include "test_support.h"
#include "user/messagebox.h"

using namespace dialogs_test;
using foundation_test::ReadBytes;
using foundation_test::WinPathOf;
using foundation_test::WriteBytes;

namespace {

// Converts the file to UTF-8 by running iconv in a shell and collecting what it prints. The path
// is wrapped in single quotes, so it must not contain one itself. If the pipe cannot be opened,
// the result is an empty string.
std::string Iconv(const std::string& path) {
  const std::string command = "iconv -f UTF-16LE -t UTF-8 '" + path + "'";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// Lets the expected texts be written with \n alone, whichever line ends the saved file has.
std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

// The entry dialog has one caption when it adds a site and another when it changes one, so both
// are tried. The result is null while neither is open, so it has to be called from steps that run
// inside the entry dialog's loop.
HWND EntryDialog() {
  HWND d = FindWindowW(nullptr, u"iEPG 追加");
  return d != nullptr ? d : FindWindowW(nullptr, u"iEPG 修正");
}

class IepgSites : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    // The history can still hold boxes from an earlier test, and the tests here count its records
    // exactly.
    PelkoClearMessageBoxHistory();
  }
  ScratchFolder m_folder;
  std::string Ini() const { return m_folder.Native("iepg.ini"); }
};

struct SchemeRow {
  int line;
  const WCHAR* address;
  BOOL web;
};

TEST(IepgAddresses, OnlyWebAddressesAreOpened) {
// ROW stores the line on which the row itself stands, so a failure names the row and not the loop
// below. It is undefined after the table because another test defines it again for a different
// struct.
#define ROW(...) SchemeRow{__LINE__, __VA_ARGS__}
  const SchemeRow rows[] = {
      ROW(u"http://tv.example.jp/iepg/", TRUE),
      ROW(u"HTTPS://TV.EXAMPLE.JP/", TRUE),
      ROW(u"hTtP://x", TRUE),
      ROW(u"file:///C:/Windows/system32/calc.exe", FALSE),
      ROW(u"C:\\Program Files\\Pelko\\Pelko.exe", FALSE),
      ROW(u"/usr/bin/xterm", FALSE),
      ROW(u"javascript:alert(1)", FALSE),
      ROW(u"x.exe", FALSE),
      ROW(u"http://", FALSE),
      ROW(u" http://tv.example.jp/", FALSE),
      ROW(u"http://tv.example.jp/a b", FALSE),
      ROW(u"httpx://tv.example.jp/", FALSE),
      ROW(u"", FALSE),
  };
#undef ROW
  for (const SchemeRow& row : rows) EXPECT_EQ(IsWebAddress(row.address), row.web) << "line " << row.line;
}

// Two sites entered through the dialog are saved as UTF-16 and read back.
TEST_F(IepgSites, SitesSurviveARoundTripInUtf16) {
  OwnerWindow owner;
  CDialogIEPG sites(owner.Wnd());
  sites.m_strIniPath = WinPathOf(Ini());
  // The steps are queued here and run inside DoModal further down, which returns once they have
  // pressed OK.
  owner.RunInModalLoop([&] {
    HWND d = sites.m_hWnd;
    EXPECT_EQ(SendDlgItemMessageW(d, IDC_IEPG_LIST, LVM_GETITEMCOUNT, 0, 0), 0) << "no file, no sites";
    for (int id : {IDC_IEPG_OPEN, IDC_IEPG_CHANGE, IDC_IEPG_DELETE}) EXPECT_FALSE(IsEnabled(d, id));
    // Both sites carry the same title and must still be kept as two sections. The second address
    // contains = and & itself, so everything after the first = of its line has to be read as the
    // value.
    for (auto [title, url] : {std::pair{u"テレビ番組表", u"http://tv.example.jp/"},
                              std::pair{u"テレビ番組表", u"https://epg.example.com/?a=1&b=2"}}) {
      // The steps for the entry dialog have to be queued before Add is pressed, because Press does
      // not return until that dialog has closed again.
      owner.RunInModalLoop([&, title = title, url = url] {
        HWND entry = EntryDialog();
        ASSERT_NE(entry, nullptr);
        SetDlgItemTextW(entry, IDC_IEPG_TITLE, title);
        SetDlgItemTextW(entry, IDC_IEPG_URL, url);
        Press(entry, IDOK);
      });
      Press(d, IDC_IEPG_ADD);
    }
    ExpectTidyLayout(d);
    ExpectLooksLike(d, "iepg_sites");
    Press(d, IDOK);
  });
  EXPECT_EQ(sites.DoModal(), IDOK);
  EXPECT_EQ(ReadBytes(Ini()).substr(0, 2), std::string("\xFF\xFE"));
  // iconv is told the byte order, so it keeps the mark as a character, and the expected text
  // starts with its UTF-8 form EF BB BF.
  EXPECT_EQ(WithoutCarriageReturns(Iconv(Ini())),
            "\xEF\xBB\xBF[Pelko]\nnumofsite=2\n[site0]\ntitle=テレビ番組表\nurl=http://tv.example.jp/\n[site1]\n"
            "title=テレビ番組表\nurl=https://epg.example.com/?a=1&b=2\n");
  const std::vector<IepgSite> read = ReadIepgSites(WinPathOf(Ini()));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[1].url, CString(u"https://epg.example.com/?a=1&b=2"));
  EXPECT_FALSE(std::ifstream(Ini() + ".new").good()) << "no temporary file is left";
}

TEST_F(IepgSites, ClosingWithoutAFileWritesNoSites) {
  OwnerWindow owner;
  CDialogIEPG sites(owner.Wnd());
  sites.m_strIniPath = WinPathOf(Ini());
  owner.RunInModalLoop([&] { Press(sites.m_hWnd, IDOK); });
  EXPECT_EQ(sites.DoModal(), IDOK);
  EXPECT_NE(WithoutCarriageReturns(Iconv(Ini())).find("[Pelko]\nnumofsite=0\n"), std::string::npos);
}

// A site opens through the layer's opener only when it is a web address; the
// dialog then closes without saving.
TEST_F(IepgSites, OnlyAWebAddressReachesTheOpener) {
  const std::string log = m_folder.Native("opened.txt");
  const std::string opener = m_folder.Native("opener.sh");
  // The script appends each argument as a line of its own, so the log shows how many addresses
  // were opened and exactly how they were spelled.
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << log << "'\n";
  chmod(opener.c_str(), 0700);
  setenv("PELKO_OPENER", opener.c_str(), 1);
  // Site 0 has a scheme that must be refused. Site 1 has its scheme in capitals, which must be
  // accepted and handed on unchanged.
  WriteBytes(Ini(), foundation_test::Utf16Bytes(u"[Pelko]\r\nnumofsite=2\r\n[site0]\r\ntitle=Calc\r\n"
                                                u"url=file:///usr/bin/xcalc\r\n[site1]\r\ntitle=EPG\r\n"
                                                u"url=HTTPS://epg.example.com/\r\n"));
  const std::string before = ReadBytes(Ini());
  OwnerWindow owner;
  CDialogIEPG sites(owner.Wnd());
  sites.m_strIniPath = WinPathOf(Ini());
  owner.RunInModalLoop([&] {
    HWND d = sites.m_hWnd;
    HWND list = GetDlgItem(d, IDC_IEPG_LIST);
    LVITEMW item{};
    // The mask names the bits to change and stays set for the later calls, where state 0 under the
    // same mask deselects a row.
    item.stateMask = item.state = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, 0, (LPARAM)&item);
    EXPECT_TRUE(IsEnabled(d, IDC_IEPG_OPEN));
    Press(d, IDC_IEPG_OPEN);
    // Handles the messages Open may have posted, so that a close still waiting in the queue would
    // show in the next check.
    PumpFor(0);
    EXPECT_TRUE(IsWindowVisible(d)) << "a refused address leaves the dialog open";
    // The entry just added is not saved when a site opens.
    owner.RunInModalLoop([&] {
      SetDlgItemTextW(EntryDialog(), IDC_IEPG_URL, u"http://added.example/");
      Press(EntryDialog(), IDOK);
    });
    Press(d, IDC_IEPG_ADD);
    // Row 0 is deselected first, so that row 1 is the one Open acts on.
    item.state = 0;
    SendMessageW(list, LVM_SETITEMSTATE, 0, (LPARAM)&item);
    item.state = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, 1, (LPARAM)&item);
    Press(d, IDC_IEPG_OPEN);
  });
  EXPECT_EQ(sites.DoModal(), IDCANCEL);
  // The script may still be running when DoModal returns, so the log is polled up to 500 times at
  // 10 ms, about five seconds of real time.
  for (int wait = 0; ReadBytes(log).empty() && wait < 500; ++wait) usleep(10000);
  EXPECT_EQ(ReadBytes(log), "HTTPS://epg.example.com/\n");
  const std::vector<PelkoMessageBoxRecord> boxes = PelkoMessageBoxHistory();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"http:// または https:// で始まるアドレスだけを開くことができます。");
  EXPECT_EQ(ReadBytes(Ini()), before);
  // The variable holds for the whole process, so it is removed before other tests run.
  unsetenv("PELKO_OPENER");
}

// A file that cannot be written is said so, and the dialog stays open with its list.
TEST_F(IepgSites, AFailedSaveKeepsTheDialogOpen) {
  OwnerWindow owner;
  CDialogIEPG sites(owner.Wnd());
  // Nothing creates missing-folder, so the file cannot be written there.
  sites.m_strIniPath = WinPathOf(m_folder.Native("missing-folder/iepg.ini"));
  bool stayedOpen = false;
  owner.RunInModalLoop([&] {
    Press(sites.m_hWnd, IDOK);
    // Noted before Cancel is pressed, since after DoModal the window no longer tells whether OK
    // had closed it.
    stayedOpen = IsWindowVisible(sites.m_hWnd) != FALSE;
    Press(sites.m_hWnd, IDCANCEL);
  });
  EXPECT_EQ(sites.DoModal(), IDCANCEL);
  EXPECT_TRUE(stayedOpen);
  const std::vector<PelkoMessageBoxRecord> boxes = PelkoMessageBoxHistory();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"iepg.ini を保存することができないです。");
}

struct FileRow {
  int line;
  const char* what;
  std::string bytes;
  std::vector<std::pair<const WCHAR*, const WCHAR*>> sites;
};

TEST_F(IepgSites, DamagedAndAnsiFilesLoad) {
  const std::u16string longTitle(300, u'あ');
#define ROW(...) FileRow{__LINE__, __VA_ARGS__}
  // A site counts when its section exists: the count of 2000000000 yields one site, while an empty
  // [site0] yields a site with empty texts. The last two rows give explicit lengths to keep their
  // zero bytes, and both make files with an odd number of bytes: 6 + 3 = 9 and 2 + 9 = 11.
  const FileRow rows[] = {
      ROW("ANSI (Shift_JIS)",
          foundation_test::AnsiBytes(u"[Pelko]\r\nnumofsite=1\r\n[site0]\r\ntitle=番組表\r\nurl=http://a/\r\n"),
          {{u"番組表", u"http://a/"}}),
      ROW("a count far beyond the sections", "[Pelko]\nnumofsite=2000000000\n[site0]\ntitle=A\nurl=http://a/\n",
          {{u"A", u"http://a/"}}),
      ROW("a negative count", "[Pelko]\nnumofsite=-5\n[site0]\ntitle=A\n", {}),
      ROW("a site without its keys", "[Pelko]\nnumofsite=2\n[site0]\n[site1]\ntitle=B\n", {{u"", u""}, {u"B", u""}}),
      ROW("no count", "[site0]\ntitle=A\n", {}),
      ROW("bytes that are no text", std::string("\xFF\xFE[\0P\0", 6) + std::string("\x01\xD8\x00", 3), {}),
      ROW("an odd UTF-16 file", std::string("\xFF\xFE", 2) + std::string("[\0Pelko]\0\n", 9), {}),
  };
#undef ROW
  for (const FileRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.what);
    WriteBytes(Ini(), row.bytes);
    const std::vector<IepgSite> read = ReadIepgSites(WinPathOf(Ini()));
    // A wrong count ends the whole test here, because the loop below indexes the expected sites by
    // the number read.
    ASSERT_EQ(read.size(), row.sites.size());
    for (size_t i = 0; i < read.size(); ++i) {
      EXPECT_EQ(read[i].title, CString(row.sites[i].first));
      EXPECT_EQ(read[i].url, CString(row.sites[i].second));
    }
  }
  // A value longer than 259 characters is cut there.
  WriteBytes(Ini(), foundation_test::Utf16Bytes(u"[Pelko]\nnumofsite=1\n[site0]\ntitle=" + longTitle + u"\n"));
  const std::vector<IepgSite> read = ReadIepgSites(WinPathOf(Ini()));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].title.GetLength(), 259);
}

}  // namespace
