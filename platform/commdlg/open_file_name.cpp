// The open-file dialog answered by its policy: the caller's record is read,
// the answer is laid out in the caller's buffer (never past its end), and the
// chosen file goes into the dialog history in the registry.
#include "commdlg/open_file_name.h"

#include <algorithm>
#include <mutex>

#include "commdlg/dialog_errors.h"
#include "commdlg/open_file_dialog.h"
#include "commdlg/open_save_history.h"
#include "display/display_backend.h"

namespace {

std::mutex& PolicyLock() {
  static std::mutex lock;
  return lock;
}

PelkoOpenFilePolicy& Policy() {
  static auto* policy = new PelkoOpenFilePolicy;
  return *policy;
}

bool KnownSize(DWORD size) {
  return size == sizeof(OPENFILENAMEW) || size == OPENFILENAME_SIZE_VERSION_400W ||
         size == PELKO_OPENFILENAME_SIZE_WIN32 || size == PELKO_OPENFILENAME_SIZE_400_WIN32;
}

std::vector<std::pair<std::u16string, std::u16string>> Filters(LPCWSTR filter) {
  std::vector<std::pair<std::u16string, std::u16string>> filters;
  if (filter == nullptr) return filters;
  for (const WCHAR* p = filter; *p;) {
    std::u16string description = p;
    p += description.size() + 1;
    std::u16string patterns = p;
    p += patterns.size() + (*p ? 1 : 0);
    filters.emplace_back(std::move(description), std::move(patterns));
  }
  return filters;
}

std::u16string FolderOf(const std::u16string& path) {
  const size_t slash = path.find_last_of(u'\\');
  if (slash == std::u16string::npos) return u"";
  // A root keeps its backslash: "C:\".
  return path.substr(0, slash == 2 && path[1] == u':' ? slash + 1 : slash);
}

std::u16string NameOf(const std::u16string& path) {
  const size_t slash = path.find_last_of(u'\\');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// The characters the answer takes in the buffer: one path and its NUL, or the
// folder and each name with their NULs and the closing NUL.
std::u16string Layout(const std::vector<std::u16string>& files) {
  if (files.size() == 1) return files[0] + u'\0';
  std::u16string out = FolderOf(files[0]) + u'\0';
  for (const std::u16string& file : files) out += NameOf(file) + u'\0';
  return out + u'\0';
}

bool OneFolder(const std::vector<std::u16string>& files) {
  for (const std::u16string& file : files)
    if (FolderOf(file) != FolderOf(files[0]) || NameOf(file).empty()) return false;
  return true;
}

BOOL Fail(DWORD error) {
  pelko::commdlg::SetLastDialogError(error);
  return FALSE;
}

}  // namespace

void PelkoSetOpenFilePolicy(PelkoOpenFilePolicy policy) {
  std::lock_guard<std::mutex> hold(PolicyLock());
  Policy() = std::move(policy);
}

extern "C" BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW ofn) {
  if (ofn == nullptr || !KnownSize(ofn->lStructSize)) return Fail(CDERR_STRUCTSIZE);
  if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) return Fail(CDERR_INITIALIZATION);

  PelkoOpenFileRecord record{};
  record.owner = ofn->hwndOwner;
  record.title = ofn->lpstrTitle ? ofn->lpstrTitle : u"";
  record.filters = Filters(ofn->lpstrFilter);
  record.filterIndex = ofn->nFilterIndex;
  record.initialFolder = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : u"";
  record.defaultExtension = ofn->lpstrDefExt ? ofn->lpstrDefExt : u"";
  record.initialFile.assign(ofn->lpstrFile, std::find(ofn->lpstrFile, ofn->lpstrFile + ofn->nMaxFile, u'\0'));
  record.flags = ofn->Flags;
  record.maxFile = ofn->nMaxFile;

  PelkoOpenFilePolicy policy;
  {
    std::lock_guard<std::mutex> hold(PolicyLock());
    policy = Policy();
  }
  // A policy plays the user where one is set; otherwise a person answers on a
  // display they see, and nobody (Cancel) without one.
  const PelkoOpenFileAnswer answer = policy                       ? policy(record)
                                     : PelkoDisplayIsInteractive() ? PelkoRunOpenFileDialog(record)
                                                                   : PelkoOpenFileAnswer{};
  if (!answer.ok) return Fail(0);
  const bool multiple = (ofn->Flags & OFN_ALLOWMULTISELECT) != 0;
  if (answer.files.empty() || (!multiple && answer.files.size() > 1) || !OneFolder(answer.files))
    return Fail(FNERR_INVALIDFILENAME);

  const std::u16string laidOut = Layout(answer.files);
  if (laidOut.size() > ofn->nMaxFile) {
    // The size needed, in characters, in the buffer's first character.
    ofn->lpstrFile[0] = (WCHAR)std::min<size_t>(laidOut.size(), 0xFFFF);
    return Fail(FNERR_BUFFERTOOSMALL);
  }
  std::copy(laidOut.begin(), laidOut.end(), ofn->lpstrFile);
  // A single path is closed by a second NUL where there is room, so that a
  // reader of the multiple-file layout finds no name after it.
  if (answer.files.size() == 1 && laidOut.size() < ofn->nMaxFile) ofn->lpstrFile[laidOut.size()] = 0;

  const std::u16string& first = answer.files[0];
  const std::u16string name = NameOf(first);
  if (answer.files.size() == 1) {
    ofn->nFileOffset = (WORD)(first.size() - name.size());
    const size_t dot = name.find_last_of(u'.');
    ofn->nFileExtension = dot == std::u16string::npos ? 0 : (WORD)(ofn->nFileOffset + dot + 1);
  } else {
    ofn->nFileOffset = (WORD)(FolderOf(first).size() + 1);
    ofn->nFileExtension = 0;
  }
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
    const size_t n = std::min<size_t>(name.size(), ofn->nMaxFileTitle - 1);
    std::copy_n(name.begin(), n, ofn->lpstrFileTitle);
    ofn->lpstrFileTitle[n] = 0;
  }
  if (answer.filterIndex) ofn->nFilterIndex = answer.filterIndex;
  pelko::commdlg::RememberOpenedFile(first);
  pelko::commdlg::SetLastDialogError(0);
  return TRUE;
}
