// What the option sheet's tests share: the program's profile, a stand-in
// for the main window that records what the pages send and post it, an
// independent reader of the registry file, and the user's hands on the
// controls.
#pragma once

#include <afxcmn.h>
#include <afxdlgs.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace options_test {

// The test program's application object, its profile under HKCU\Software\Pelko.
CWinApp& OptionsApp();
// Removes every option value of the profile.
void ClearOptionsProfile();

// The value of HKCU\Software\Pelko\<section>\<key> as the registry file on
// disk holds it, read without the registry layer: a dword in decimal (as a
// signed int), a string as its UTF-8 text; nothing when there is none.
std::optional<std::string> StoredValue(const std::string& section, const std::string& key);

// The main window as the pages see it: it logs every WM_OPTIONS_APPLIED and
// WM_VIDEO_ADJUST_CHANGED, each with what the snapshot function reads at
// that moment, and runs a test's steps once the sheet's modal loop runs.
class StandInMainWindow : public CWnd {
 public:
  StandInMainWindow();
  ~StandInMainWindow() override;

  struct Arrival {
    std::string message;  // "options applied" or "video adjust"
    LPARAM lParam;
    std::string snapshot;
  };
  std::vector<Arrival> m_arrivals;
  std::function<std::string()> m_snapshot;
  // Appended to by the test's own logging pages too, so that order shows.
  std::vector<std::string> m_log;

  // Runs steps from the next modal loop (posted now).
  void RunSoon(std::function<void()> steps);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::function<void()> m_steps;
};

// Hands on the controls of a page (child windows of `page` by id).
HWND Control(HWND page, int id);
void ClickControl(HWND page, int id);
// Focuses a drop-down list and steps to item `index` with the keys.
void ChooseComboItem(HWND page, int id, int index);
// Selects all of an edit's text and types over it.
void TypeInto(HWND page, int id, const std::u16string& text);
std::u16string WindowText(HWND window);
// What a control shows: "1"/"0" for a check box or radio, the selected
// item's text (or "<none>") for a combo, else its window text; UTF-8.
std::string Shown(HWND page, int id);
// Runs this thread's queue until nothing is left.
void RunQueue();

// The colour of a pixel of a window, in its client coordinates, from its
// top-level window's framebuffer (0x00RRGGBB).
DWORD PixelAt(HWND window, int x, int y);

}  // namespace options_test
