/*
 * Lists folders for the file dialogs and decides what the text in the name field means. ListFolder
 * passes each file name through MatchesPatterns and sorts what is left. ChooseFromField splits the
 * text with NamesInField, makes full paths with JoinPath, and then checks the file system to
 * choose between opening a folder, accepting files and reporting a problem. No state is kept
 * between calls, so each answer reflects the disk at that moment.
 */
#include "commdlg/folder_listing.h"

#include <algorithm>

#include "base/unicode.h"
#include "commdlg/open_file_name.h"
#include "kernel/files.h"
#include "paths/pathmap.h"

namespace pelko::commdlg {
namespace {

// Folds only A to Z. Other letters, such as accented or full-width ones, must match exactly and
// sort by code unit.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

bool LessWithoutCase(const std::u16string& a, const std::u16string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char16_t x, char16_t y) { return Lower(x) < Lower(y); });
}

// "*" and "?" wildcards, iteratively with one back-track point, as a pattern has few stars.
bool Wildcard(const std::u16string& name, const std::u16string& pattern) {
  // star is the last "*" met and resume the name position where the text after it was last tried.
  // On a mismatch the star takes one more character and matching restarts behind it. For "a.b.ts"
  // against "*.ts", the first dot matches but "b" is not "t", so resume moves on until ".ts" fits
  // at position 3.
  size_t n = 0, p = 0, star = std::u16string::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      resume = n;
    } else if (star != std::u16string::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

bool IsFile(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsRoot(const std::u16string& folder) { return folder.size() == 3 && folder[1] == u':' && folder[2] == u'\\'; }

// Cuts off the last step but keeps the backslash of a drive root: "C:\a\b.ts" gives "C:\a", while
// "C:\b.ts" gives "C:\" and not "C:".
std::u16string FolderPart(const std::u16string& path) {
  const size_t slash = path.find_last_of(u'\\');
  if (slash == std::u16string::npos) return u"";
  return path.substr(0, slash == 2 && path[1] == u':' ? slash + 1 : slash);
}

}  // namespace

bool IsFolder(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::u16string ParentFolder(const std::u16string& folder) { return IsRoot(folder) ? folder : FolderPart(folder); }

bool MatchesPatterns(const std::u16string& name, const std::u16string& patterns) {
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(u';', start);
    if (end == std::u16string::npos) end = patterns.size();
    std::u16string pattern = patterns.substr(start, end - start);
    // For a pattern of blanks only, the search gives npos and this erases everything. The next
    // line then computes npos + 1 = 0 and erases from the start, which is harmless on an empty
    // string.
    pattern.erase(0, pattern.find_first_not_of(u' '));
    pattern.erase(pattern.find_last_not_of(u' ') + 1);
    // "*.*" takes names without a dot too, as on Windows.
    if (pattern == u"*.*" || (!pattern.empty() && Wildcard(name, pattern))) return true;
    start = end + 1;
  }
  return false;
}

FolderContents ListFolder(const std::u16string& folder, const std::u16string& patterns) {
  FolderContents contents;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(JoinPath(folder, u"*").c_str(), &found);
  // A folder that can't be searched looks the same to the caller as an empty one.
  if (search == INVALID_HANDLE_VALUE) return contents;
  do {
    const std::u16string name = found.cFileName;
    // Also drops the "." and ".." entries that a search returns.
    if (name.empty() || name[0] == u'.') continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      contents.folders.push_back(name);
    else if (MatchesPatterns(name, patterns))
      contents.files.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(contents.folders.begin(), contents.folders.end(), LessWithoutCase);
  std::sort(contents.files.begin(), contents.files.end(), LessWithoutCase);
  return contents;
}

std::vector<std::u16string> FolderChain(const std::u16string& folder) {
  std::vector<std::u16string> chain;
  // A path without a drive has no chain, and the caller gets an empty list.
  if (folder.size() < 2 || folder[1] != u':') return chain;
  chain.push_back(folder.substr(0, 2) + u"\\");
  for (size_t at = 3; at < folder.size();) {
    size_t slash = folder.find(u'\\', at);
    if (slash == std::u16string::npos) slash = folder.size();
    // The test skips empty steps, so a doubled or trailing backslash adds no row.
    if (slash > at) chain.push_back(folder.substr(0, slash));
    at = slash + 1;
  }
  return chain;
}

std::u16string JoinPath(const std::u16string& folder, const std::u16string& name) {
  if (name.size() >= 2 && name[1] == u':') return name;
  // A path of this system, typed or pasted ("/tmp/a.ts"), names the file it names here.
  if (!name.empty() && name[0] == u'/') return PelkoFromNativePath(PelkoUtf16ToUtf8(name));
  if (folder.empty()) return name;
  return folder.back() == u'\\' ? folder + name : folder + u"\\" + name;
}

std::vector<std::u16string> NamesInField(const std::u16string& text) {
  std::vector<std::u16string> names;
  if (text.find(u'"') == std::u16string::npos) {
    std::u16string name = text;
    name.erase(0, name.find_first_not_of(u' '));
    name.erase(name.find_last_not_of(u' ') + 1);
    if (!name.empty()) names.push_back(name);
    return names;
  }
  // Takes only what stands between pairs of quotes: "a.ts" x "b.ts" gives two names and ignores
  // the x. An empty pair adds nothing, and an opening quote without a partner ends the scan.
  for (size_t at = text.find(u'"'); at != std::u16string::npos; at = text.find(u'"', at)) {
    const size_t end = text.find(u'"', at + 1);
    if (end == std::u16string::npos) break;
    if (end > at + 1) names.push_back(text.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  return names;
}

// The order of the checks decides the result. A single name that is a folder is opened before any
// file check, and several names without OFN_ALLOWMULTISELECT are refused before their existence is
// tested. When several names are allowed, folders among them are not opened.
FieldChoice ChooseFromField(const std::u16string& folder, const std::u16string& field, DWORD flags) {
  FieldChoice choice;
  const std::vector<std::u16string> names = NamesInField(field);
  if (names.empty()) return choice;
  if (names.size() == 1) {
    std::u16string path = JoinPath(folder, names[0]);
    if (names[0] == u"..") path = ParentFolder(folder);
    if (IsFolder(path)) {
      choice.kind = FieldChoice::kOpenFolder;
      choice.folder = path;
      return choice;
    }
  }
  if (names.size() > 1 && !(flags & OFN_ALLOWMULTISELECT)) {
    choice.kind = FieldChoice::kNotOneFolder;
    return choice;
  }
  for (const std::u16string& name : names) {
    const std::u16string path = JoinPath(folder, name);
    if ((flags & OFN_FILEMUSTEXIST) && !IsFile(path)) {
      choice.kind = FieldChoice::kMissing;
      // Replaces the paths gathered so far, so that files[0] is the one to report.
      choice.files = {path};
      return choice;
    }
    choice.files.push_back(path);
  }
  // A name may be a full path, so "a.ts" "C:\x\b.ts" can point to two folders. The folder parts
  // are compared exactly, including case.
  for (const std::u16string& path : choice.files)
    if (FolderPart(path) != FolderPart(choice.files[0])) {
      choice.kind = FieldChoice::kNotOneFolder;
      choice.files.clear();
      return choice;
    }
  choice.kind = FieldChoice::kChoose;
  return choice;
}

}  // namespace pelko::commdlg
