// Filling the play list from what the user gives the window (dropped files,
// the open-file dialog, a path from the command line or a second start) and
// playing its entries.
#include <commdlg.h>

#include <vector>

#include "MenuWnd.h"
#include "OpenFileAnswer.h"
#include "PathParts.h"
#include "Paths.h"
#include "PlaylistExpansion.h"
#include "QuarnApp.h"
#include "user/drops.h"

namespace {

constexpr const WCHAR* kGeneralSection = u"Settings\\general";
// The dialog's name buffer, in characters.
constexpr DWORD kOpenFileBufferChars = 8192;
constexpr DWORD kOpenFileFlags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST |
                                 OFN_HIDEREADONLY;
static_assert(kOpenFileFlags == 0x81A04);
// The playback error box's codes for a path left out.
constexpr HRESULT kNotFound = (HRESULT)0x80040216;           // VFW_E_NOT_FOUND
constexpr HRESULT kInvalidFileFormat = (HRESULT)0x8004022F;  // VFW_E_INVALID_FILE_FORMAT

// The playback error box's code for a path left out: a folder without a
// media file has no file at its path, as a missing path has none.
HRESULT LeftOutCode(LeftOutPath why) {
  switch (why) {
    case LeftOutPath::kMissing:
    case LeftOutPath::kNoMediaInFolder: return kNotFound;
    case LeftOutPath::kNotPlayable: return kInvalidFileFormat;
    case LeftOutPath::kTooLong: break;
  }
  return E_FAIL;
}

}  // namespace

void CMenuWnd::AddPathsToPlaylist(CStringList& paths, int) {
  CPlaylistExpansion expansion;
  CStringList result;
  expansion.Expand(paths, result);
  AddPlaylistPaths(result);
  RefreshChannelFileList();
  TellPathsLeftOut(expansion.LeftOut());
  const CString unread = expansion.UnreadListsMessage();
  if (!unread.IsEmpty()) AfxMessageBox(unread, MB_OK | MB_ICONWARNING);
}

// What the user named and will not play is told in the playback error box,
// one box for each cause naming its paths, as a file that fails to open is.
void CMenuWnd::TellPathsLeftOut(const std::vector<std::pair<CString, LeftOutPath>>& leftOut) {
  for (const HRESULT code : {kNotFound, kInvalidFileFormat, E_FAIL}) {
    CString named;
    for (const auto& [path, why] : leftOut)
      if (LeftOutCode(why) == code) named += (named.IsEmpty() ? u"" : u"\r\n") + path;
    if (named.IsEmpty()) continue;
    m_strOpeningSource = named;
    ShowPlaybackError(code, kErrorFile, GUID_NULL);
  }
}

BOOL CMenuWnd::AddPathToPlaylist(const CString& path, BOOL clearFirst) {
  CStringList paths;
  paths.AddTail(path);
  if (clearFirst)
    ReplacePlaylist(paths);
  else
    AddPathsToPlaylist(paths, -1);
  return TRUE;
}

BOOL CMenuWnd::PlayPlaylistCurrent() {
  CString path;
  return GetCurrentItem(path) && PlayEntryOrGoOn(path);
}

BOOL CMenuWnd::PlayPlaylistPath(const WCHAR* path) {
  return path != nullptr && SelectItemByPath(path) && PlayEntryOrGoOn(path);
}

// The playing file's name and length shown again for the file now current.
void CMenuWnd::SetPreviousFile(const CString& path) {
  m_strPrevFile = path;
  CPlaybackPlayer* player = Player();
  if (player == nullptr || !player->IsFile()) return;
  SetStationTitleTexts(GetFileNameOfPath(player->SourceName()), CString());
  SetMediaLength(player->GetDuration());
}

void CMenuWnd::ResetPositionDisplay(int length) {
  if (length != 0) return;
  SetStationTitleTexts(CString(), CString());
  SetMediaLength(0);
}

// The play list replaced by what the user gave; the cursor starts before
// the new first entry (the old index would name any entry, or none).
void CMenuWnd::ReplacePlaylist(CStringList& paths) {
  ClearPlaylist();
  m_nPlaylistIndex = -1;
  AddPathsToPlaylist(paths, -1);
}

// A first path the expansion did not keep as it is (a folder, a play list,
// a file left out) leaves the current entry to play.
void CMenuWnd::PlayPlaylistAfterOpening(const CString& first) {
  if (LookUpItemByPath(first) == -1)
    PostMessage(WM_PLAY_CURRENT_ITEM);
  else
    EndOpeningNamedAtStart(PlayPlaylistPath(first));
}

LRESULT CMenuWnd::OnDropFiles(WPARAM wParam, LPARAM) {
  const auto drop = reinterpret_cast<HDROP>(wParam);
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  CStringList paths;
  CString first;
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    if (length == 0) continue;
    std::vector<WCHAR> name(length + 2);
    if (DragQueryFileW(drop, i, name.data(), length + 2) == 0) break;
    paths.AddTail(name.data());
    if (paths.GetCount() == 1) first = name.data();
  }
  DragFinish(drop);
  ReplacePlaylist(paths);
  PlayPlaylistAfterOpening(first);
  return 0;
}

LRESULT CMenuWnd::OnOpenPathMessage(WPARAM, LPARAM lParam) {
  const auto* record = reinterpret_cast<const OpenPathRecord*>(lParam);
  if (record == nullptr || record->path == nullptr) return 0;
  return AddPathToPlaylist(record->path, TRUE);
}

LRESULT CMenuWnd::OnPlayCurrentItemMessage(WPARAM, LPARAM) {
  EndOpeningNamedAtStart(PlayPlaylistCurrent());
  return 1;
}

LRESULT CMenuWnd::OnPlayFileMessage(WPARAM wParam, LPARAM lParam) {
  const auto* text = reinterpret_cast<const WCHAR*>(wParam);
  if (text == nullptr) return 0;
  const CString path(text);
  m_nPlaylistIndex = static_cast<int>(lParam);
  if (!PlayFile(path, 0)) {
    ResetPositionDisplay(0);
    return 0;
  }
  SetPreviousFile(path);
  return 1;
}

LRESULT CMenuWnd::OnStopFilePlaybackMessage(WPARAM, LPARAM) {
  if (Player() != nullptr && Player()->IsFile()) OnFileClose();
  return 1;
}

void CMenuWnd::OpenCommandLinePath(const CString& path) {
  CStringList paths;
  paths.AddTail(path);
  ReplacePlaylist(paths);
  PlayPlaylistAfterOpening(path);
}

int CMenuWnd::OpenFiles() {
  WCHAR filter[2 * MAX_PATH + 16] = {};
  CQuarnApp::GetOpenFileFilter(filter);
  std::vector<WCHAR> names(kOpenFileBufferChars, 0);
  // The previous file's folder, where the user was last.
  const CString folder = m_strPrevFile.IsEmpty() ? CString() : GetFolderOfPath(m_strPrevFile);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = m_hWnd;
  dialog.lpstrFilter = filter;
  dialog.nFilterIndex = static_cast<DWORD>(AfxGetApp()->GetProfileInt(kGeneralSection, u"filter_index", 1));
  dialog.lpstrFile = names.data();
  dialog.nMaxFile = kOpenFileBufferChars;
  dialog.lpstrInitialDir = folder.IsEmpty() ? nullptr : (const WCHAR*)folder;
  dialog.lpstrDefExt = u"*.wmv";
  dialog.Flags = kOpenFileFlags;
  if (!GetOpenFileNameW(&dialog)) return 0;
  AfxGetApp()->WriteProfileInt(kGeneralSection, u"filter_index", static_cast<int>(dialog.nFilterIndex));

  CStringList paths;
  PathsOfOpenFileAnswer(names.data(), paths);
  const CString first = paths.GetHead();
  ReplacePlaylist(paths);
  PlayPlaylistAfterOpening(first);
  return 1;
}

void CMenuWnd::OnOpenFilesCommand() { OpenFiles(); }

LRESULT CMenuWnd::OnOpenFilesMessage(WPARAM, LPARAM) {
  OpenFiles();
  return 1;
}
