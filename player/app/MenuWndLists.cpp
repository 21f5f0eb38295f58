/*
 * Loads and saves the reservation list and the play list as text files, moves the play-list
 * cursor, and remembers in the profile where recent media were left. A load empties the list,
 * reads the file, keeps the entries that parse and has a damaged file copied aside, since the next
 * save writes to the same path. The cursor methods share m_nPlaylistIndex, which is stored in the
 * profile and not in the list file. Recent positions go through the GetPlayerMedia hook, so both
 * saving and resuming need a player that still exists.
 */
#include "MenuWndLists.h"

#include <memory>
#include <vector>

#include "ListFileText.h"
#include "PlaylistFile.h"
#include "ReservationChecks.h"
#include "ReservationListFile.h"
#include "ReservedStation.h"

namespace {

// How many nodes a CList allocates at a time, not a limit on its length.
constexpr INT_PTR kListBlockSize = 10;
constexpr const WCHAR* kListSection = u"Settings\\list";
constexpr const WCHAR* kRecentSection = u"Settings\\recentmedia";
constexpr int kRecentUpdateSlots = 9;  // name00..name08 are rewritten at a stop
constexpr int kRecentSlots = 10;       // name00..name09 are looked at when resuming
constexpr UINT kPositionBytes = 8;
// Far beyond any list a user keeps: some hundred thousand reservations, a
// million play-list entries.
constexpr size_t kLargestReservationList = 16 * 1024 * 1024;
constexpr size_t kLargestPlaylist = 128 * 1024 * 1024;

// The slot is padded to two digits: stem "name" and slot 3 give "name03".
CString SlotName(const WCHAR* stem, int slot) {
  CString name;
  name.Format(u"%s%02d", stem, slot);
  return name;
}

// The stored position of a slot; FALSE when the value is absent or not 8 bytes.
BOOL ReadPosition(CWinApp* app, int slot, LONGLONG& position) {
  LPBYTE raw = nullptr;
  UINT size = 0;
  const BOOL found = app->GetProfileBinary(kRecentSection, SlotName(u"pos", slot), &raw, &size);
  // GetProfileBinary hands over a new[] buffer that the caller must free; owning it here covers
  // the early return too.
  const std::unique_ptr<BYTE[]> data(raw);
  if (!found || size != kPositionBytes) return FALSE;
  ULONGLONG value = 0;
  // Lowest byte first, as WritePosition stores it: bytes 1, 2 and six zeros give 1 + 2 * 256 =
  // 513. On failure the caller's position is left untouched.
  for (UINT i = 0; i < kPositionBytes; ++i) value |= (ULONGLONG)data[i] << (8 * i);
  position = (LONGLONG)value;
  return TRUE;
}

void WritePosition(CWinApp* app, int slot, LONGLONG position) {
  BYTE bytes[kPositionBytes];
  for (UINT i = 0; i < kPositionBytes; ++i) bytes[i] = (BYTE)((ULONGLONG)position >> (8 * i));
  app->WriteProfileBinary(kRecentSection, SlotName(u"pos", slot), bytes, kPositionBytes);
}

}  // namespace

CMenuWndLists::CMenuWndLists() : m_reservations(kListBlockSize), m_playlist(kListBlockSize), m_channels(kListBlockSize) {}

CMenuWndLists::~CMenuWndLists() = default;

CString CMenuWndLists::ReservationListPath() const {
  CString path;
  path.Format(u"%sPelko.ksr", m_strDataFolder.GetString());
  return path;
}

CString CMenuWndLists::PlaylistPath() const {
  CString path;
  path.Format(u"%sPelko.ksp", m_strProgramFolder.GetString());
  return path;
}

void CMenuWndLists::ReportListFileProblem(const CString& text) { AfxMessageBox(text, MB_OK | MB_ICONWARNING); }

// Called after the parse, so the usable entries are already in the list. An empty name from
// KeepDamagedListFile means no copy could be made, and the user is warned that the original will
// be overwritten.
void CMenuWndLists::KeepDamaged(const CString& path) {
  const CString copy = KeepDamagedListFile(path);
  CString text;
  if (copy.IsEmpty()) {
    text.Format(u"%s を正しく読み込めませんでした。読み込めた項目だけを使います。元のファイルを残せなかったため、終了時に上書きされます。",
                path.GetString());
  } else {
    text.Format(u"%s を正しく読み込めませんでした。読み込めた項目だけを使います。元のファイルは %s に残しました。",
                path.GetString(), copy.GetString());
  }
  ReportListFileProblem(text);
}

bool CMenuWndLists::ReadListFile(const CString& path, size_t maxBytes, ListFileLines& file) {
  file = ReadListFileLines(path, maxBytes);
  // Only the two refusals go on to be moved and reported here. Any other failed read, a missing
  // file among them, returns false without a message, and the caller's list stays empty.
  if (file.read != OutsideFileRead::kNotAFile && file.read != OutsideFileRead::kTooLarge) {
    return file.read == OutsideFileRead::kRead;
  }
  const CString aside = MoveUnreadListFileAside(path);
  const WCHAR* why = file.read == OutsideFileRead::kNotAFile ? u"通常のファイルではない" : u"大きすぎる";
  CString text;
  if (aside.IsEmpty()) {
    text.Format(u"%s は%sため、読み込みませんでした。移すこともできなかったため、終了時に置き換えられます。", path.GetString(),
                why);
  } else {
    text.Format(u"%s は%sため、読み込みませんでした。元のファイルは %s に移しました。", path.GetString(), why,
                aside.GetString());
  }
  ReportListFileProblem(text);
  return false;
}

void CMenuWndLists::ReportSettingsDamage() {
  for (const PelkoRegistryDamage& damage : PelkoTakeRegistryDamage()) {
    CString text;
    if (damage.keptAs.empty()) {
      text.Format(u"設定ファイル %s を正しく読み込めませんでした (%d 行)。読み込めた設定だけを使います。",
                  damage.file.c_str(), (int)damage.lines);
    } else {
      text.Format(u"設定ファイル %s を正しく読み込めませんでした (%d 行)。読み込めた設定だけを使います。元のファイルは %s に残しました。",
                  damage.file.c_str(), (int)damage.lines, damage.keptAs.c_str());
    }
    ReportListFileProblem(text);
  }
}

// The station indexes must be refreshed before the list is formatted, because the text is made
// from m_reservations as it stands at that moment.
void CMenuWndLists::SaveReservationList() {
  const CString path = ReservationListPath();
  // The file's index names the station's place in the list the player has now.
  FollowReservedStations(m_reservations, ListedStationNames());
  if (!SaveListFileText(path, FormatReservationList(m_reservations))) {
    CString text;
    text.Format(u"予約リスト %s を保存できませんでした。前のファイルはそのまま残っています。", path.GetString());
    ReportListFileProblem(text);
  }
}

void CMenuWndLists::LoadReservationList() {
  const __time64_t now = _time64(nullptr);
  m_reservations.RemoveAll();
  const CString path = ReservationListPath();
  ListFileLines file;
  if (ReadListFile(path, kLargestReservationList, file)) {
    const ReservationListRead read = ParseReservationList(file.lines, now, m_reservations);
    if (read.dropped || file.undecodable) KeepDamaged(path);
  }
  if (!m_reservations.IsEmpty()) {
    // Sorted before the hook runs, so that ArmReservationTimer finds the list in its final order;
    // an empty list arms nothing.
    SortReservations(&m_reservations, FALSE);
    ArmReservationTimer();
  }
}

void CMenuWndLists::SavePlaylist() {
  AfxGetApp()->WriteProfileInt(kListSection, u"LastFileIdx", m_nPlaylistIndex);
  const CString path = PlaylistPath();
  if (!SaveListFileText(path, FormatPlaylist(m_playlist))) {
    CString text;
    text.Format(u"再生リスト %s を保存できませんでした。前のファイルはそのまま残っています。", path.GetString());
    ReportListFileProblem(text);
  }
}

void CMenuWndLists::LoadPlaylist() {
  m_playlist.RemoveAll();
  m_nPlaylistIndex = (int)AfxGetApp()->GetProfileInt(kListSection, u"LastFileIdx", -1);
  const CString path = PlaylistPath();
  ListFileLines file;
  // The parse stands first in the inner condition so that it runs even for an undecodable file and
  // the readable entries are still taken.
  if (ReadListFile(path, kLargestPlaylist, file) && (ParsePlaylist(file.lines, m_playlist) || file.undecodable)) KeepDamaged(path);
  // The stored index may be past a list that came back shorter: index 7 with 3 entries becomes 2,
  // and with an empty list it becomes -1.
  if (m_nPlaylistIndex >= (int)m_playlist.GetCount()) m_nPlaylistIndex = (int)m_playlist.GetCount() - 1;
}

void CMenuWndLists::ClearPlaylist() { m_playlist.RemoveAll(); }

void CMenuWndLists::AddPlaylistPath(const CString& path) { m_playlist.AddTail(CListItem(path, 0)); }

// Returns how many paths were handed in, not the new length of the play list.
int CMenuWndLists::AddPlaylistPaths(CStringList& paths) {
  for (POSITION pos = paths.GetHeadPosition(); pos != nullptr;) AddPlaylistPath(paths.GetNext(pos));
  return (int)paths.GetCount();
}

// StopPlayback must call this before it drops the player and before it sets m_bResume back to
// TRUE, as both are read here.
void CMenuWndLists::SaveRecentPosition() {
  CString source;
  LONGLONG position = 0;
  if (!m_bPlayAtLatest || !GetPlayerMedia(source, position)) return;
  CWinApp* app = AfxGetApp();
  struct Recent {
    CString name;
    LONGLONG position;
  };
  std::vector<Recent> kept;
  bool found = false;
  for (int slot = 0; slot < kRecentUpdateSlots; ++slot) {
    const CString nameKey = SlotName(u"name", slot);
    const CString name = app->GetProfileString(kRecentSection, nameKey, u"");
    if (name.IsEmpty()) continue;
    // Each name is cleared once read, so a list that gets shorter leaves no old name behind. With
    // A, B, C stored and B played to its end, A and C are written back and name02 stays empty.
    app->WriteProfileString(kRecentSection, nameKey, u"");
    // A value of another size is no position: that medium starts from the beginning.
    LONGLONG stored = 0;
    ReadPosition(app, slot, stored);
    if (name == source) {
      found = true;
      if (m_bResume) kept.push_back({name, position});  // played to its end: dropped
    } else {
      kept.push_back({name, stored});
    }
  }
  // A new medium goes to the front, while a known one keeps its place. At most nine old entries
  // plus this one make ten, which just fills kRecentSlots.
  if (!found) kept.insert(kept.begin(), {source, position});
  for (int slot = 0; slot < (int)kept.size() && slot < kRecentSlots; ++slot) {
    app->WriteProfileString(kRecentSection, SlotName(u"name", slot), kept[(size_t)slot].name);
    WritePosition(app, slot, kept[(size_t)slot].position);
  }
}

void CMenuWndLists::ResumeRecentPosition() {
  CString source;
  LONGLONG current = 0;
  if (!m_bPlayAtLatest || !GetPlayerMedia(source, current)) return;
  CWinApp* app = AfxGetApp();
  for (int slot = 0; slot < kRecentSlots; ++slot) {
    if (app->GetProfileString(kRecentSection, SlotName(u"name", slot), u"") != source) continue;
    LONGLONG position = 0;
    // Without a readable position no seek is made, and playback stays where it started.
    if (ReadPosition(app, slot, position)) SetPlayerPosition(position);
  }
}

// FindIndex gives null for an index outside the list; path and the shown row are then left alone.
// The cursor itself is the caller's to set.
bool CMenuWndLists::ShowEntryAt(int index, CString& path) {
  const POSITION pos = m_playlist.FindIndex(index);
  if (pos == nullptr) return false;
  path = m_playlist.GetAt(pos).text;
  ShowPlaylistRow(index);
  return true;
}

bool CMenuWndLists::GetCurrentItem(CString& path) {
  if (m_playlist.IsEmpty()) return false;
  // -1 means nothing is chosen yet, so the first entry becomes current.
  if (m_nPlaylistIndex == -1) m_nPlaylistIndex = 0;
  const POSITION pos = m_playlist.FindIndex(m_nPlaylistIndex);
  if (pos == nullptr) return false;
  path = m_playlist.GetAt(pos).text;
  return true;
}

bool CMenuWndLists::GetFirstItem(CString& path) {
  if (m_playlist.IsEmpty()) return false;
  m_nPlaylistIndex = 0;
  path = m_playlist.GetHead().text;
  return true;
}

bool CMenuWndLists::GetPreviousItem(CString& path) {
  // There is no wrap from the first entry back to the last.
  if (m_playlist.IsEmpty() || m_nPlaylistIndex == 0) return false;
  --m_nPlaylistIndex;
  return ShowEntryAt(m_nPlaylistIndex, path);
}

bool CMenuWndLists::GetNextItem(CString& path, bool wrap) {
  const int count = (int)m_playlist.GetCount();
  if (count == 0) return false;
  int next = m_nPlaylistIndex + 1;
  // With 3 entries and the cursor at 2, wrapping gives 3 % 3 = 0; without it, 3 fails the next
  // check and the cursor stays at 2. A cursor of -1 leads to entry 0.
  if (wrap) next %= count;
  if (next >= count) return false;
  m_nPlaylistIndex = next;
  return ShowEntryAt(next, path);
}

// The cursor and the shown row change only when the path is found.
bool CMenuWndLists::SelectItemByPath(const WCHAR* path) {
  const int index = LookUpItemByPath(path);
  if (index < 0) return false;
  m_nPlaylistIndex = index;
  ShowPlaylistRow(index);
  return true;
}

int CMenuWndLists::LookUpItemByPath(const WCHAR* path) const {
  if (path == nullptr) return -1;
  int index = 0;
  for (POSITION pos = m_playlist.GetHeadPosition(); pos != nullptr; ++index) {
    // The first match wins, so of duplicate entries the earliest is returned.
    if (m_playlist.GetNext(pos).text == path) return index;
  }
  return -1;
}
