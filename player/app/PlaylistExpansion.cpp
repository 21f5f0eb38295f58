/*
 * Expands user-given paths into a flat list of entries. Expand first sorts out what cannot be
 * played, then sends each kept path on: folders to CollectMediaFiles, play lists to
 * ExpandPlaylist, media files straight to the result. Both helpers call themselves for nested
 * folders and lists. The record of lists read and the two reports of skipped paths build up in the
 * object and are not cleared, so each expansion needs a new object.
 */
#include "PlaylistExpansion.h"

#include "MediaKinds.h"
#include "PathParts.h"
#include "PlayListParser.h"
#include "Paths.h"

namespace {

bool FitsPath(const CString& path) { return path.GetLength() <= CPlaylistExpansion::kMaxPathLength; }

// The attributes of a path; FALSE when they cannot be read.
bool ReadAttributes(const CString& path, DWORD& attributes) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return false;
  attributes = data.dwFileAttributes;
  return true;
}

// The whole extension compared, not a piece of the filter text (".ks" is no media).
bool IsMediaFile(const CString& path) {
  const CString extension = GetFileExtOfPath(path);
  return !extension.IsEmpty() && MatchExtensionList(kMediaExtensionList, extension);
}

// The file a path names, whichever link or folder leads to it; false when it cannot be opened.
bool IdentityOf(const CString& path, std::pair<DWORD, ULONGLONG>& identity) {
  // Access 0 asks for no reading or writing, only for information about the file, and full sharing
  // lets it open beside other users of the file.
  HANDLE file = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  const BOOL known = GetFileInformationByHandle(file, &information);
  CloseHandle(file);
  // The volume serial and the 64-bit file index, joined from two halves, together name one file on
  // this machine.
  identity = {information.dwVolumeSerialNumber, (ULONGLONG)information.nFileIndexHigh << 32 | information.nFileIndexLow};
  return known != FALSE;
}

}  // namespace

bool CPlaylistExpansion::IsPlaylistFile(const CString& path) {
  const CString extension = GetFileExtOfPath(path);
  return !extension.IsEmpty() && MatchExtensionList(u"*.m3u;*.pls;*.asx;", extension);
}

OutsideFileRead CPlaylistExpansion::ReadPlaylistFile(const CString& path, CStringList& out) {
  const list_parser parser(path);
  for (INT_PTR i = 0; i < parser.items.GetSize(); ++i) out.AddTail(parser.items[i].path);
  return parser.read;
}

CString CPlaylistExpansion::UnreadListsMessage() const {
  if (m_unreadLists.empty()) return CString();
  CString text = u"次の再生リストは読み込みませんでした。";
  for (const auto& [path, read] : m_unreadLists) {
    text += u"\r\n";
    text += path;
    text += read == OutsideFileRead::kTooLarge ? u" (大きすぎます)" : u" (通常のファイルではありません)";
  }
  return text;
}

void CPlaylistExpansion::CollectMediaFiles(const CString& folder, CStringList& out, BOOL recursive) {
  // Files and sub-folders go into one list and are sorted together, so a sub-folder's files appear
  // at the place its name takes among the files beside it.
  CStringList found;
  CFileFind finder;
  CString pattern;
  pattern.Format(u"%s\\*", folder.GetString());
  for (BOOL more = finder.FindFile(pattern); more;) {
    // CFileFind gives an entry's details only after FindNextFile, whose result tells whether
    // another follows; the last entry is therefore still handled when it returns FALSE.
    more = finder.FindNextFile();
    if (finder.IsDots()) continue;
    const CString path = finder.GetFilePath();
    if (finder.IsDirectory()) {
      if (recursive) found.AddTail(path);
    } else if (IsMediaFile(path)) {
      const CString longPath = GetLongPath(path);
      if (!longPath.IsEmpty()) found.AddTail(longPath);
    }
  }
  finder.Close();
  SortPathList(&found, FALSE);
  for (POSITION pos = found.GetHeadPosition(); pos != nullptr;) {
    const CString& path = found.GetNext(pos);
    DWORD attributes = 0;
    // Reading the attributes again tells folders from files, and drops whatever vanished since the
    // search.
    if (!FitsPath(path) || !ReadAttributes(path, attributes)) continue;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A linked folder may lead back up the tree; only real sub-folders are walked.
      if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) CollectMediaFiles(path, out, TRUE);
    } else {
      out.AddTail(path);
    }
  }
}

void CPlaylistExpansion::Expand(const CStringList& given, CStringList& result) {
  // Checking everything before sorting keeps the left-out paths in the order given, while the kept
  // ones are expanded in name order.
  CStringList kept;
  for (POSITION pos = given.GetHeadPosition(); pos != nullptr;) {
    const CString& path = given.GetNext(pos);
    if (path.IsEmpty()) break;
    DWORD attributes = 0;
    if (!FitsPath(path)) {
      m_leftOut.emplace_back(path, LeftOutPath::kTooLong);
    } else if (!ReadAttributes(path, attributes)) {
      m_leftOut.emplace_back(path, LeftOutPath::kMissing);
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) || IsMediaFile(path) || IsPlaylistFile(path)) {
      kept.AddTail(path);
    } else {
      m_leftOut.emplace_back(path, LeftOutPath::kNotPlayable);
    }
  }
  SortPathList(&kept, FALSE);
  for (POSITION pos = kept.GetHeadPosition(); pos != nullptr;) {
    const CString& path = kept.GetNext(pos);
    DWORD attributes = 0;
    if (!ReadAttributes(path, attributes)) continue;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      // The result is shared by all the given paths, so only a count that did not grow shows that
      // this folder added nothing.
      const INT_PTR before = result.GetCount();
      CollectMediaFiles(path, result, TRUE);
      if (result.GetCount() == before) m_leftOut.emplace_back(path, LeftOutPath::kNoMediaInFolder);
    } else if (IsPlaylistFile(path)) {
      ExpandPlaylist(path, result);
    } else {
      result.AddTail(path);
    }
  }
}

void CPlaylistExpansion::ExpandPlaylist(const CString& path, CStringList& result) {
  std::pair<DWORD, ULONGLONG> identity;
  // The identity is recorded before the entries are followed: a list that names itself, directly
  // or through another, finds itself in the set and returns without adding anything.
  if (!IdentityOf(path, identity) || !m_readLists.insert(identity).second) return;
  CStringList entries;
  const OutsideFileRead read = ReadPlaylistFile(path, entries);
  // Entries read before such a result are still used below; other results go unreported.
  if (read == OutsideFileRead::kNotAFile || read == OutsideFileRead::kTooLarge) m_unreadLists.emplace_back(path, read);
  for (POSITION pos = entries.GetHeadPosition(); pos != nullptr;) {
    const CString& entry = entries.GetNext(pos);
    if (entry.IsEmpty() || !FitsPath(entry)) continue;
    // Entries go in as written (stream addresses among them); only lists inside lists that exist here are opened.
    DWORD attributes = 0;
    if (IsPlaylistFile(entry) && ReadAttributes(entry, attributes) && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      ExpandPlaylist(entry, result);
    } else {
      result.AddTail(entry);
    }
  }
}
