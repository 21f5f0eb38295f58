/*
 * Overridden operations write a text entry into the window's call list, change a few public fields
 * and return an answer the test has preset. The window makes players and surfaces in its factory
 * methods and hands them a reference to its own list, so entries from the three objects interleave
 * in the order the calls came. The setUpPlayer hook runs before a player is handed over, so a
 * preset failure already holds at the first call on it. Tests compare the entries letter for
 * letter, which makes their spelling part of the contract.
 */
#include "playback_recorders.h"

#include "base/unicode.h"
#include "lists_test_support.h"

namespace app_test {

HRESULT RecordingPlayer::SetPosition(LONGLONG at, int) {
  Log("SetPosition " + std::to_string(at));
  position = at;
  return S_OK;
}

bool RecordingPlayer::CreateGraph() {
  Log("CreateGraph");
  return createOk;
}

// The state moves on before the hook runs and whatever buildResult says, so a failing build also
// leaves kPlayerNoGraph behind.
HRESULT RecordingPlayer::Build(const PlaybackBuild&, const ChannelTuning& tuning) {
  Log(m_live ? "BuildGraph_DMB " + std::to_string(tuning.index) : "BuildGraph");
  state = m_live ? kPlayerBuilt : kPlayerStopped;
  if (duringBuild) duringBuild();
  return buildResult;
}

void RecordingPlayer::SetSourceName(const WCHAR* name) {
  Log("SetSourceName " + PelkoUtf16ToUtf8(name));
  sourceName = name;
}

int RecordingPlayer::Stop(int releaseSource) {
  Log("Stop " + std::to_string(releaseSource));
  // A stopResult of 0 plays a stop that fails: the call is logged but the state stays as it was.
  if (stopResult != 0) state = kPlayerStopped;
  return stopResult;
}

int RecordingPlayer::Run() {
  Log("Run");
  state = kPlayerRunning;
  return 1;
}

int RecordingPlayer::Pause() {
  Log("Pause");
  state = kPlayerPaused;
  return 1;
}

bool RecordingPlayer::SetRate(double rate) {
  // Logged in whole tenths, so 1.0 gives "SetRate 10"; the cast drops the rest, and 1.25 gives 12.
  Log("SetRate " + std::to_string(static_cast<int>(rate * 10)));
  if (state != kPlayerRunning) state = kPlayerRunning;
  return true;
}

void RecordingPlayer::SeekRelative(int seconds) {
  Log("SeekRelative " + std::to_string(seconds));
  // Ten million units make one second, so 5 adds 50000000. Widening before the product matters,
  // since an int would overflow from 215 seconds on.
  position += static_cast<LONGLONG>(seconds) * 10000000;
}

int RecordingPlayer::StartRecording(const WCHAR* path) {
  Log("StartRecording " + PelkoUtf16ToUtf8(path));
  if (startResult != 0) recording = 1;
  return startResult;
}

int RecordingPlayer::StopRecording() {
  Log("StopRecording");
  recording = 0;
  return 1;
}

int RecordingPlayer::StartTimeShift(const WCHAR* path, int minutes) {
  Log("StartTimeShift " + PelkoUtf16ToUtf8(path) + " " + std::to_string(minutes));
  if (startResult != 0) timeShifting = 1;
  return startResult;
}

int RecordingPlayer::StopTimeShift() {
  Log("StopTimeShift");
  timeShifting = 0;
  return 1;
}

void RecordingPlayer::SetImageOSD(const WCHAR* text) {
  Log("SetImageOSD");
  imageOsd.push_back(text);
}

int RecordingPlayer::SaveSnapshot(int mode, int, const WCHAR* folder, const WCHAR* prefix, int number, int, int) {
  Log("SaveSnapshot " + std::to_string(mode));
  snapshots.push_back({mode, folder != nullptr ? CString(folder) : CString(), prefix != nullptr ? CString(prefix) : CString(),
                       number});
  return snapshotResult;
}

int RecordingSurface::SetOSD(const WCHAR* text) {
  Log(std::string("SetOSD") + (text[0] == 0 ? " empty" : ""));
  osd.push_back(text);
  return 1;
}

RecordingPlayback::RecordingPlayback() {
  App();
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"PlaybackTestWindow";
  RegisterClassW(&wc);
  m_hMainWnd = CreateWindowExW(0, wc.lpszClassName, u"Pelko", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

RecordingPlayback::~RecordingPlayback() {
  // Stopping has to happen here, while the overrides and the call list still exist; in the base
  // destructor virtual calls would no longer reach this class. The title window must also outlive
  // the stop.
  StopPlayback(0);
  DestroyWindow(m_hMainWnd);
}

CallList RecordingPlayback::Take() {
  CallList taken;
  // Swapping empties this very list, to which living players and surfaces hold a reference.
  taken.swap(calls);
  return taken;
}

CString RecordingPlayback::WindowTitle() const {
  WCHAR text[256] = {};
  GetWindowTextW(m_hMainWnd, text, 256);
  return text;
}

std::unique_ptr<CPlaybackSurface> RecordingPlayback::NewSurface() {
  Log("new surface");
  auto surface = std::make_unique<RecordingSurface>(calls);
  lastSurface = surface.get();
  return surface;
}

std::unique_ptr<CPlaybackPlayer> RecordingPlayback::MakePlayer(bool live) {
  Log(live ? "new CDMBPlayer" : "new CFilePlayer");
  auto player = std::make_unique<RecordingPlayer>(calls, live);
  lastPlayer = player.get();
  if (setUpPlayer) setUpPlayer(*player);
  return player;
}

BOOL RecordingPlayback::LookUpChannel(int index, int* frequencyKHz, CString* broadcaster, CString* station,
                                      int* bitRate) {
  Log("GetChannelInfo " + std::to_string(index));
  if (index >= channelCount) return FALSE;
  *frequencyKHz = 557143 + index * 6000;
  *broadcaster = u"Broadcaster";
  // Index 1 gives "StationB".
  station->Format(u"Station%c", u'A' + index);
  *bitRate = 416;
  return TRUE;
}

void RecordingPlayback::ArmTimer(UINT_PTR id, UINT ms) {
  Log("SetTimer " + std::to_string(id));
  timersArmed.push_back(id);
  timerPeriods.push_back(ms);
}

void RecordingPlayback::DisarmTimer(UINT_PTR id) {
  Log("KillTimer " + std::to_string(id));
  timersKilled.push_back(id);
}

void RecordingPlayback::ShowPlaybackError(HRESULT hr, int mode, const GUID& subtype) {
  Log("ShowPlaybackError " + std::to_string(mode));
  boxes.push_back({hr, mode, subtype, PlaybackChanging(), Player() != nullptr});
}

void RecordingPlayback::SetVolumeLevel(int, int force, int showOsd) {
  // The two numbers stand side by side: force 0 and showOsd 1 give "SetVolumeLevel 01".
  Log("SetVolumeLevel " + std::to_string(force) + std::to_string(showOsd));
}

void RecordingPlayback::SetLayoutKind(int kind, int sub) {
  Log("SetLayoutKind " + std::to_string(kind) + " " + std::to_string(sub));
}

bool RecordingPlayback::ApplyFileRate(int step, int) {
  Log("ApplyFileRate " + std::to_string(step));
  // The rate handed on is 1.0 whatever the step, and SetRate also leaves the player running.
  if (rateResult && Player() != nullptr) Player()->SetRate(1.0);
  return rateResult;
}

bool RecordingPlayback::SetPlayRate(int step) {
  Log("SetPlayRate " + std::to_string(step));
  return rateResult;
}

bool RecordingPlayback::IsFileEmpty(const CString&) {
  Log("IsFileEmpty");
  return emptyFile;
}

std::unique_ptr<CPlaybackPlayer> RecordedPlayersMenuWnd::MakePlayer(bool live) {
  auto player = std::make_unique<RecordingPlayer>(calls, live);
  // Set before the hook, so setUpPlayer can still change it for one player.
  player->hasVideo = hasVideo;
  if (setUpPlayer) setUpPlayer(*player);
  return player;
}

BOOL RecordedPlayersMenuWnd::LookUpChannel(int index, int* frequencyKHz, CString*, CString* station, int* bitRate) {
  if (index < 0 || index >= channelCount) return FALSE;
  *frequencyKHz = 473143 + 6000 * index;
  station->Format(u"局%d", index);
  *bitRate = 416;
  return TRUE;
}

}  // namespace app_test
