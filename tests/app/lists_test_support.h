// The main window's lists with its hooks recorded, a fake clock and the fixtures.
#pragma once

#include <afx.h>

#include <string>
#include <vector>

#include "MenuWndLists.h"
#include "crt/time64.h"
#include "test_support.h"

namespace app_test {

// The program's application object: its profile is HKCU\Software\Pelko of
// the test's private home, as the player's is. It records the profile
// writes while asked to.
class TestApp : public CWinApp {
 public:
  TestApp();
  BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value) override;
  BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value) override;

  bool recording = false;
  std::vector<std::string> writes;  // "section\key int|string"
};
TestApp& App();
// Empties a profile section.
void ClearSection(const WCHAR* section);

class RecordingLists : public CMenuWndLists {
 public:
  explicit RecordingLists(const ScratchFolder& folder);

  std::vector<CString> messages;
  std::vector<int> shownRows;
  int timerArmed = 0;
  BOOL hasPlayer = TRUE;
  CString source;
  LONGLONG position = 0;
  std::vector<LONGLONG> seeks;

 protected:
  void ArmReservationTimer() override { ++timerArmed; }
  void ShowPlaylistRow(int index) override { shownRows.push_back(index); }
  BOOL GetPlayerMedia(CString& name, LONGLONG& at) override;
  void SetPlayerPosition(LONGLONG at) override { seeks.push_back(at); }
  void ReportListFileProblem(const CString& text) override { messages.push_back(text); }
};

// The layer's clock stands at a local time until the object goes.
class FakeNow {
 public:
  FakeNow(int year, int month, int day, int hour, int minute, int second);
  ~FakeNow();
  __time64_t time() const { return m_time; }

 private:
  __time64_t m_time;
};

std::string Fixture(const char* name);
// The names in a folder that begin with a prefix.
std::vector<std::string> FilesStartingWith(const std::string& folder, const std::string& prefix);

}  // namespace app_test
