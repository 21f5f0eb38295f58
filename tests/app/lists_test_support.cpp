/*
 * Gives the list tests a controlled world: a scratch folder for files, a clock set by hand and one
 * shared app whose profile writes can be logged. RecordingLists ties folder and profile together,
 * and FakeNow must stay in scope while the code under test asks for the time.
 */
#include "lists_test_support.h"

#include <chrono>
#include <filesystem>

#include "ReservationChecks.h"
#include "kernel/clock.h"

namespace app_test {

TestApp::TestApp() : CWinApp(u"Pelko") { SetRegistryKey(u""); }

// Logs before passing the write on, for example "Settings\list\LastFileIdx int"; the value itself
// is not logged.
BOOL TestApp::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value) {
  if (recording) writes.push_back(PelkoUtf16ToUtf8(section) + "\\" + PelkoUtf16ToUtf8(entry) + " int");
  return CWinApp::WriteProfileInt(section, entry, value);
}

// A null entry removes a whole section, as ClearSection does, and has no name to log.
BOOL TestApp::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value) {
  if (recording && entry != nullptr) writes.push_back(PelkoUtf16ToUtf8(section) + "\\" + PelkoUtf16ToUtf8(entry) + " string");
  return CWinApp::WriteProfileString(section, entry, value);
}

TestApp& App() {
  // Never deleted, so it stays usable during program exit.
  static TestApp& app = *new TestApp();
  return app;
}

void ClearSection(const WCHAR* section) { App().WriteProfileString(section, nullptr, nullptr); }

RecordingLists::RecordingLists(const ScratchFolder& folder) {
  App();  // the profile the lists read and write
  m_strDataFolder = foundation_test::WinPathOf(folder.Native(""));
  m_strProgramFolder = foundation_test::WinPathOf(folder.Native(""));
}

BOOL RecordingLists::GetPlayerMedia(CString& name, LONGLONG& at) {
  name = source;
  at = position;
  return hasPlayer;
}

FakeNow::FakeNow(int year, int month, int day, int hour, int minute, int second) {
  SYSTEMTIME local{};
  local.wYear = (WORD)year;
  local.wMonth = (WORD)month;
  local.wDay = (WORD)day;
  local.wHour = (WORD)hour;
  local.wMinute = (WORD)minute;
  local.wSecond = (WORD)second;
  m_time = LocalTimeOf(local);
  // The clock takes milliseconds; widening first keeps the product from overflowing.
  PelkoSetClockEpoch((int64_t)m_time * 1000);
}

FakeNow::~FakeNow() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // Returns to the real time, not to an outer FakeNow.
  PelkoSetClockEpoch(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::string Fixture(const char* name) { return foundation_test::ReadBytes(std::string(APP_FIXTURES) + "/" + name); }

std::vector<std::string> FilesStartingWith(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // A match at position 0 only; bare names are returned, in no fixed order.
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  return names;
}

}  // namespace app_test
