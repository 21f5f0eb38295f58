// FindFirstFile / FindNextFile over a folder listing.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "base/codepage.h"
#include "base/errors.h"
#include "base/unicode.h"
#include "kernel/files.h"
#include "kernel/handles.h"
#include "kernel/file_errors.h"
#include "kernel/object.h"
#include "kernel/timeconv.h"
#include "kernel/wildcard.h"
#include "paths/pathmap.h"

namespace {

// One search in progress: the matches found by FindFirstFileW and the index of the next one to
// hand out. FindNextFileW and FindClose know it by dynamic_cast, since its Kind() is the general
// Other.
class FindObject : public PelkoObject {
 public:
  PelkoObjectKind Kind() const override { return PelkoObjectKind::Other; }
  // Filled once by FindFirstFileW, so files added or removed afterwards don't change a running
  // search.
  std::vector<WIN32_FIND_DATAW> entries;
  size_t next = 0;
};

WIN32_FIND_DATAW EntryFor(const std::string& folder, const std::string& name) {
  WIN32_FIND_DATAW data{};
  const std::string path = folder + "/" + name;
  struct stat st;
  // stat follows links, so a link to a folder is reported as a folder.
  if (stat(path.c_str(), &st) == 0) {
    data.dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    // Only the owner's write bit counts, not whether this process may write the file.
    if (!(st.st_mode & S_IWUSR)) data.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
    data.ftCreationTime = PelkoFileTimeFromTimespec(st.st_ctim);
    data.ftLastAccessTime = PelkoFileTimeFromTimespec(st.st_atim);
    data.ftLastWriteTime = PelkoFileTimeFromTimespec(st.st_mtim);
    // Folders report size zero. A larger size is split over two 32-bit halves: 5 GiB (5368709120)
    // gives high 1 and low 1073741824.
    const uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size);
  } else {
    data.dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE;  // a dangling link
  }
  // Names with a leading dot count as hidden, except the folder entries "." and "..".
  if (name.size() > 1 && name[0] == '.' && name != "..") data.dwFileAttributes |= FILE_ATTRIBUTE_HIDDEN;
  const std::u16string wide = PelkoUtf8ToUtf16(name);
  const size_t n = std::min<size_t>(wide.size(), MAX_PATH - 1);
  std::copy(wide.begin(), wide.begin() + n, data.cFileName);
  data.cFileName[n] = 0;
  return data;
}

// Copies out the entry at next and moves on. At the end it leaves the output untouched and sets
// ERROR_NO_MORE_FILES, which is how callers tell the end from a bad handle.
bool NextEntry(FindObject& find, WIN32_FIND_DATAW* out) {
  if (find.next >= find.entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return false;
  }
  *out = find.entries[find.next++];
  return true;
}

}  // namespace

extern "C" HANDLE WINAPI FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData) {
  if (fileName == nullptr || findData == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const std::string native = PelkoToNativePath(fileName);
  const size_t slash = native.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : native.substr(0, slash));
  const std::u16string pattern = PelkoUtf8ToUtf16(slash == std::string::npos ? native : native.substr(slash + 1));
  if (pattern.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    // A missing folder gives ERROR_PATH_NOT_FOUND, while a folder without a match gives
    // ERROR_FILE_NOT_FOUND below.
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : PelkoErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    if (PelkoMatchFilePattern(pattern, PelkoUtf8ToUtf16(entry->d_name))) names.emplace_back(entry->d_name);
  }
  closedir(dir);
  if (names.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // readdir gives no fixed order; sorting by bytes makes the listing repeatable, with "B" before
  // "a".
  std::sort(names.begin(), names.end());
  auto find = std::make_shared<FindObject>();
  for (const auto& name : names) find->entries.push_back(EntryFor(folder, name));
  // The list isn't empty here, so this always succeeds. It must come before the insert, which
  // moves the pointer away.
  NextEntry(*find, findData);
  return PelkoInsertHandle(std::move(find), 0);
}

extern "C" HANDLE WINAPI FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA findData) {
  if (fileName == nullptr || findData == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // The first call only measures, terminator included: "a.txt" gives 6.
  const int n = MultiByteToWideChar(CP_ACP, 0, fileName, -1, nullptr, 0);
  std::u16string wide(n > 0 ? n : 1, u'\0');
  MultiByteToWideChar(CP_ACP, 0, fileName, -1, wide.data(), n);
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(wide.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return h;
  // Both structures are laid out alike up to cFileName, so attributes, times and sizes are copied
  // in one piece and only the name is converted.
  std::memcpy(findData, &data, offsetof(WIN32_FIND_DATAW, cFileName));
  WideCharToMultiByte(CP_ACP, 0, data.cFileName, -1, findData->cFileName, MAX_PATH, nullptr, nullptr);
  // Set whatever the conversion did, so that the name ends within the buffer.
  findData->cFileName[MAX_PATH - 1] = 0;
  findData->cAlternateFileName[0] = 0;
  return h;
}

extern "C" BOOL WINAPI FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findData) {
  auto object = PelkoLookupHandle(findFile);
  auto* find = dynamic_cast<FindObject*>(object.get());
  if (find == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return NextEntry(*find, findData) ? TRUE : FALSE;
}

extern "C" BOOL WINAPI FindClose(HANDLE findFile) {
  auto object = PelkoLookupHandle(findFile);
  // Refuses handles of other kinds, which CloseHandle would otherwise close.
  if (dynamic_cast<FindObject*>(object.get()) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CloseHandle(findFile);
}
