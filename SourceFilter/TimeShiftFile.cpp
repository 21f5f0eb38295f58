#include "TimeShiftFile.h"

#include <fcntl.h>

#include <algorithm>

#include <windows.h>

#include "crt/stream.h"

namespace {

// A lock on the whole of any ring, however far it grows.
constexpr DWORD kWholeFile = 0xFFFFFFFF;
// A sweep by another player holds a ring's lock for the moment it takes to
// delete it: a ring being made meanwhile is tried again.
constexpr int kTakeAttempts = 3;
constexpr DWORD kTakeRetryMs = 20;

bool LockAlone(HANDLE file) {
  OVERLAPPED whole{};
  return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, kWholeFile, kWholeFile, &whole) !=
         FALSE;
}

HANDLE OpenShared(const std::u16string& path, DWORD disposition) {
  return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A path cut around the last run of digits of its file name.
struct NumberedName {
  std::u16string folder, prefix, suffix;
  bool numbered = false;
};

NumberedName CutAtNumber(const std::u16string& path) {
  NumberedName name;
  const size_t slash = path.find_last_of(u"\\/");
  const size_t start = slash == std::u16string::npos ? 0 : slash + 1;
  name.folder = path.substr(0, start);
  const std::u16string file = path.substr(start);
  size_t end = file.size();
  while (end > 0 && !IsDigit(file[end - 1])) --end;
  size_t first = end;
  while (first > 0 && IsDigit(file[first - 1])) --first;
  name.numbered = first < end;
  name.prefix = file.substr(0, first);
  name.suffix = file.substr(end);
  return name;
}

bool IsSibling(const NumberedName& name, const std::u16string& candidate) {
  if (candidate.size() <= name.prefix.size() + name.suffix.size()) return false;
  if (candidate.compare(0, name.prefix.size(), name.prefix) != 0) return false;
  if (candidate.compare(candidate.size() - name.suffix.size(), name.suffix.size(), name.suffix) != 0) return false;
  const auto number = candidate.begin() + std::ptrdiff_t(name.prefix.size());
  return std::all_of(number, candidate.end() - std::ptrdiff_t(name.suffix.size()), IsDigit);
}

}  // namespace

FILE* TakeTimeShiftFile(const std::u16string& path) {
  DWORD error = ERROR_LOCK_VIOLATION;
  // Closed with the reason it failed kept for the caller.
  auto giveUp = [&error](HANDLE file) {
    error = GetLastError();
    CloseHandle(file);
    SetLastError(error);
  };
  for (int attempt = 0; attempt < kTakeAttempts; ++attempt) {
    if (attempt > 0) Sleep(kTakeRetryMs);
    HANDLE file = OpenShared(path, OPEN_ALWAYS);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    if (!LockAlone(file)) {
      giveUp(file);
      if (error == ERROR_LOCK_VIOLATION) continue;  // another's lock goes away by itself
      // A folder whose file system takes no lock: no ring is safe there.
      SetLastError(ERROR_NOT_SUPPORTED);
      return nullptr;
    }
    if (!SetEndOfFile(file)) {
      giveUp(file);
      return nullptr;
    }
    // The stream shares the handle's open, and with it the lock, until fclose.
    FILE* stream = PelkoOpenStreamOnHandle(file, O_RDWR, PelkoStreamMode::Binary, true);
    if (stream == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return stream;
  }
  SetLastError(error);
  return nullptr;
}

void RemoveAbandonedRings(const std::u16string& path) {
  const NumberedName name = CutAtNumber(path);
  if (!name.numbered) return;
  const std::u16string own = path.substr(name.folder.size());
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((name.folder + name.prefix + u"*" + name.suffix).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::u16string candidate = found.cFileName;
    if (candidate == own || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsSibling(name, candidate))
      continue;
    const std::u16string ring = name.folder + candidate;
    HANDLE file = OpenShared(ring, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) continue;
    // Deleted while locked: no player can take it between the look and the delete.
    if (LockAlone(file)) DeleteFileW(ring.c_str());
    CloseHandle(file);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}
