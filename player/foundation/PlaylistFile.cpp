/*
 * Writes the play list as text and reads it back. Each entry is one line, so paths with a line end
 * are left out when writing, and reading reports whether lines were lost.
 */
#include "PlaylistFile.h"

#include "ListFileText.h"
#include "MediaKinds.h"

namespace {

constexpr const WCHAR* kPathKey = u"Path=";

bool StartsWith(const CString& line, const WCHAR* key) {
  const CString prefix(key);
  return line.Left(prefix.GetLength()) == prefix;
}

}  // namespace

CString FormatPlaylist(const CList<CListItem>& list) {
  CString entries;
  int count = 0;
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
    const CListItem& item = list.GetNext(pos);
    // Skipped before counting, so that "Entries=" matches the lines written.
    if (HasLineEnd(item.text)) continue;
    entries.AppendFormat(u"%s%s\n", kPathKey, item.text.GetString());
    ++count;
  }
  CString text;
  text.Format(u"Version=1.0\nEntries=%d\n%s", count, entries.GetString());
  return text;
}

BOOL ParsePlaylist(const std::vector<CString>& lines, CList<CListItem>& list) {
  // No lines at all means that nothing was lost, while a wrong header loses everything.
  if (lines.size() < 2 || !StartsWith(lines[0], u"Version=") || !StartsWith(lines[1], u"Entries=")) return !lines.empty();
  BOOL dropped = FALSE;
  const int keyLength = CString(kPathKey).GetLength();
  for (size_t i = 2; i < lines.size(); ++i) {
    if (!StartsWith(lines[i], kPathKey)) {
      // A blank line holds no entry, so it does not count as lost.
      if (!lines[i].IsEmpty()) dropped = TRUE;
      continue;
    }
    const CString path = lines[i].Mid(keyLength);
    list.AddTail(CListItem(path, GetMediaKind(path) == kMediaRecording ? 0 : 1));
  }
  return dropped;
}
