// What a test that starts the player's real main window in a fresh test home
// shares: the machine as the installer leaves it (its DirectX release, so no
// DirectX notice waits for a person), the answer No to the first start's scan
// question (a Yes would open the scan dialog and wait there), the start and
// close of the application object on the test's thread, the program's own
// pump, through which injected keys meet table 128, and steps run inside a
// dialog's modal loop.
#pragma once

#include <afxwin.h>

#include <functional>
#include <string>
#include <vector>

class CMenuWnd;
class CQuarnApp;

namespace app_test {

void WriteInstalledDirectXVersion();
// Message boxes answer with their default button, but the scan question
// (the main window's kScanQuestionText) No.
void DeclineTheScanQuestion(const char16_t* question);

// Whether the next start opens the docked channel window (the settings' ShowChannel),
// written to the registry itself: before the first start the profile is not there yet.
void ShowChannelWindowAtStart(bool shown);
// Starts the application as the program does with that command line; its
// main window, or NULL when the start failed (and ExitInstance ran).
CMenuWnd* StartMainWindow(CQuarnApp& app, const WCHAR* commandLine = u"");
// The window keeps its play list in the test's home rather than in the
// program folder, which every test program of the folder shares.
void KeepPlaylistInHome(CMenuWnd* window);
// Gives the window the keyboard with no modifier held: a modifier released
// after an earlier test's window went reached no window.
void TakeKeyboard(HWND window);
// Closes the main window as its close button does and ends the application.
void CloseMainWindow(CQuarnApp& app);

// Dispatches the thread's messages as the program's pump does (the
// application's PreTranslateMessage first) until the condition holds or the
// time is up.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 10000);
void PumpFor(int ms);
// Waits, without pumping, until what another thread or process does makes
// the condition hold; false when the time is up first.
bool WaitFor(const std::function<bool()>& ready, int ms = 20000);
// Types a key with the modifiers held, then lets the window handle it.
void Press(UINT key, const std::vector<UINT>& held = {});

// The sample station's index in the stored channel list, -1 without.
int StationIndex(int khz);
// The channel page's reservation button in the docked channel window (the
// frame's record button has the same id); null while none shows.
HWND ChannelPageReservationButton(CMenuWnd* window);
// A local time some seconds after another (before it when negative).
SYSTEMTIME SecondsAfter(const SYSTEMTIME& time, int seconds);
// A local time some seconds from now on the layer's clock.
SYSTEMTIME LocalTimeIn(int seconds);
// Saves the window's picture in the temp folder (and PELKO_KEEP_SHOTS when set).
void KeepWindowPicture(HWND window, const std::string& name);

// Runs the steps when a message loop next dispatches this thread's messages:
// inside the modal loop of a dialog opened after this call, or at the next
// pump when none opens.
void RunInNextMessageLoop(std::function<void()> steps);

}  // namespace app_test
