// Snapshots of the current picture: numbered BMP files in a folder per
// station or file, or the clipboard. The decoder's snapshot filter does the
// work and reports with EC_SNAPSHOT_RESULT.
#include "MenuWndPlayback.h"

#include "CaptureNumbering.h"
#include "OsdText.h"
#include "PathParts.h"
#include "SafeFileName.h"

namespace {

constexpr int kSnapshotNumberedFile = 1;
constexpr int kSnapshotClipboard = 3;
constexpr int kFormatBmp = 0;

}  // namespace

void CMenuWndPlayback::CapturePicture() {
  if (m_player == nullptr) return;
  // A station name comes from the broadcast: it must not lead outside the
  // capture folder. It has no folder or extension to take off.
  const CString source = m_player->SourceName();
  const CString title = MakeFileNameSafe(m_player->IsLive() ? source : GetFileTitleOfPath(source));
  const CString folder = CaptureFolderFor(m_strCaptureFolder, title);
  CreateDirectoryW(folder, nullptr);
  const int number = FreeCaptureNumber(folder, title, m_nCaptureNum);
  // Only a request the player took spends its number: a refused one writes no
  // file, and the next request asks for the same number again.
  if (RequestSnapshot(kSnapshotNumberedFile, kFormatBmp, folder, title, number, 0, 0) != 0) m_nCaptureNum = number + 1;
}

void CMenuWndPlayback::CopyPicture() { RequestSnapshot(kSnapshotClipboard, 0, nullptr, nullptr, 0, 0, 0); }

int CMenuWndPlayback::RequestSnapshot(int mode, int format, const WCHAR* folder, const WCHAR* prefix, int number,
                                      int count, int usePrevious) {
  if (m_player == nullptr) return 0;
  const int result = m_player->SaveSnapshot(mode, format, folder, prefix, number, count, usePrevious);
  if (result == 0) ShowOsdMessage(1, kOsdCaptureRefused);
  return result;
}
