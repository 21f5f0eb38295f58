// Temp folder and temp names, full and long path names, the current folder,
// drives and free space.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/errors.h"
#include "kernel/clock.h"
#include "kernel/file_errors.h"
#include "kernel/files.h"
#include "kernel/handles.h"
#include "paths/pathmap.h"
#include "paths/temp_folder.h"

namespace {

// Copies text into a caller's buffer the Windows way: the length without the
// terminator when it fits, otherwise the size needed with the terminator.
DWORD CopyOut(const std::u16string& text, LPWSTR buffer, DWORD bufferLength) {
  // "C:\a" has 4 characters: a buffer of 5 takes them and returns 4, while one of 4 is left
  // untouched and returns 5. A null buffer asks for the size, whatever length comes with it.
  if (buffer == nullptr || text.size() + 1 > bufferLength) return static_cast<DWORD>(text.size() + 1);
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return static_cast<DWORD>(text.size());
}

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool HasDrive(const std::u16string& path) {
  return path.size() >= 2 && path[1] == u':' &&
         ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
}

std::u16string CurrentFolder() {
  char buffer[4096];
  // getcwd fails when the folder has been removed or its path does not fit; the root of C: is used
  // then, so FullPath still has a folder to build on.
  if (getcwd(buffer, sizeof buffer) == nullptr) return u"C:\\";
  return PelkoFromNativePath(buffer);
}

// The absolute Windows form of a path, with "." and ".." resolved.
std::u16string FullPath(const std::u16string& name) {
  std::u16string path;
  // The order of the cases matters: "C:\a" is taken as it is, "\a" gets the drive C:, "C:a"
  // becomes "C:\a", and only what is left is joined to the current folder.
  if (HasDrive(name) && name.size() >= 3 && IsSeparator(name[2])) path = name;
  else if (!name.empty() && IsSeparator(name[0])) path = u"C:" + name;
  else if (HasDrive(name)) path = name.substr(0, 2) + u"\\" + name.substr(2);
  else path = CurrentFolder() + u"\\" + name;
  const std::u16string drive = path.substr(0, 2);
  std::vector<std::u16string> parts;
  std::u16string part;
  // Ends one part of the path. ".." takes back the part before it and does nothing at the root, so
  // "C:\..\a" gives "C:\a"; "." and the empty parts from doubled separators vanish.
  auto flush = [&] {
    if (part == u"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    part.clear();
  };
  for (size_t i = 2; i < path.size(); ++i) {
    if (IsSeparator(path[i])) flush();
    else part += path[i];
  }
  flush();
  std::u16string full = drive;
  for (const auto& p : parts) full += u"\\" + p;
  // A bare drive needs its root backslash, and a separator at the end of the name is kept, which
  // GetFullPathNameW reads as having no file part. The u'x' keeps back() off an empty name.
  if (parts.empty() || IsSeparator(name.empty() ? u'x' : name.back())) full += u"\\";
  return full;
}

}  // namespace

extern "C" DWORD WINAPI GetTempPathW(DWORD bufferLength, LPWSTR buffer) {
  const std::string folder = PelkoPrivateTempFolder();
  if (folder.empty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  std::u16string path = PelkoFromNativePath(folder);
  if (path.empty() || path.back() != u'\\') path += u'\\';
  return CopyOut(path, buffer, bufferLength);
}

// A nonzero unique only builds the name, with no look at the disk. Zero searches for a free number
// and creates the file, which stays behind empty and is the caller's to delete. Both return the
// number, 0 meaning failure.
extern "C" UINT WINAPI GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefixString, UINT unique, LPWSTR tempFileName) {
  if (pathName == nullptr || tempFileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string folder(pathName);
  if (!folder.empty() && !IsSeparator(folder.back())) folder += u'\\';
  std::u16string prefix = prefixString ? std::u16string(prefixString).substr(0, 3) : std::u16string();
  auto nameFor = [&](UINT number) {
    char hex[16];
    // Only the low 16 bits go into the name, without leading zeros: prefix "abcd" and number
    // 0x1002F give "abc2F.tmp".
    std::snprintf(hex, sizeof hex, "%X", number & 0xFFFF);
    std::u16string name = folder + prefix;
    for (const char* c = hex; *c; ++c) name += static_cast<char16_t>(*c);
    return name + u".tmp";
  };
  auto store = [&](const std::u16string& name) {
    if (name.size() >= MAX_PATH) return false;
    std::copy(name.begin(), name.end(), tempFileName);
    tempFileName[name.size()] = 0;
    return true;
  };
  if (unique != 0) {
    if (!store(nameFor(unique))) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return 0;
    }
    return unique;
  }
  // Try numbers from a changing start until a new file can be created.
  const UINT start = static_cast<UINT>(PelkoNowNs() / 1000) & 0xFFFF;
  for (UINT i = 0; i < 0x10000; ++i) {
    // Number 0 would read as failure when returned, so 1 takes its place: from start 0xFFFF the
    // tries are 0xFFFF, 1, 1, 2.
    const UINT number = ((start + i) & 0xFFFF) == 0 ? 1 : (start + i) & 0xFFFF;
    const std::u16string name = nameFor(number);
    // Checked before the file is made, so none is left behind under a name that cannot be handed
    // back, and the store below cannot fail.
    if (name.size() >= MAX_PATH) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return 0;
    }
    // Readable by this user alone, wherever it is made.
    const int fd = open(PelkoToNativePath(name.c_str()).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      store(name);
      SetLastError(ERROR_SUCCESS);
      return number;
    }
    if (errno != EEXIST) {
      SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_DIRECTORY : PelkoErrorFromErrno(errno));
      return 0;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

extern "C" DWORD WINAPI GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart) {
  if (fileName == nullptr || fileName[0] == 0) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  const std::u16string full = FullPath(fileName);
  const DWORD result = CopyOut(full, buffer, bufferLength);
  if (filePart != nullptr) {
    *filePart = nullptr;
    // The pointer leads into the caller's buffer, so the text must really be there: a result below
    // bufferLength shows that it fits, but a null buffer can come with a large length.
    // "C:\a\b.txt" gives a pointer to "b.txt".
    if (result < bufferLength && buffer != nullptr && !IsSeparator(full.back())) {
      *filePart = buffer + full.find_last_of(u'\\') + 1;
    }
  }
  return result;
}

extern "C" DWORD WINAPI GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD bufferLength) {
  if (shortPath == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Linux names have no short forms: the path is its own long name once it exists.
  const std::string native = PelkoToNativePath(shortPath);
  struct stat st;
  if (stat(native.c_str(), &st) != 0) {
    PelkoFailPath(errno, native);
    return 0;
  }
  return CopyOut(shortPath, longPath, bufferLength);
}

extern "C" DWORD WINAPI GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer) {
  return CopyOut(CurrentFolder(), buffer, bufferLength);
}

extern "C" BOOL WINAPI SetCurrentDirectoryW(LPCWSTR pathName) {
  if (pathName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string native = PelkoToNativePath(pathName);
  // The folder belongs to the whole process: relative paths in every thread follow it, and
  // CurrentFolder reads it back.
  if (chdir(native.c_str()) != 0) {
    SetLastError(errno == ENOTDIR ? ERROR_DIRECTORY : PelkoFileError(errno, native));
    return FALSE;
  }
  return TRUE;
}

extern "C" UINT WINAPI GetDriveTypeW(LPCWSTR rootPathName) {
  if (rootPathName == nullptr) return DRIVE_FIXED;
  struct stat st;
  const std::string native = PelkoToNativePath(rootPathName);
  return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR;
}

extern "C" BOOL WINAPI GetDiskFreeSpaceExW(LPCWSTR directoryName, PULARGE_INTEGER freeBytesAvailableToCaller,
                                           PULARGE_INTEGER totalNumberOfBytes, PULARGE_INTEGER totalNumberOfFreeBytes) {
  const std::string native = directoryName ? PelkoToNativePath(directoryName) : std::string(".");
  struct statvfs vfs;
  if (statvfs(native.c_str(), &vfs) != 0) return PelkoFailPath(errno, native);
  // f_bavail leaves out the blocks reserved for the superuser, which f_bfree counts. Blocks are
  // counted in units of f_frsize, and the cast widens before the multiplication so that large
  // disks do not overflow.
  if (freeBytesAvailableToCaller) freeBytesAvailableToCaller->QuadPart = uint64_t(vfs.f_bavail) * vfs.f_frsize;
  if (totalNumberOfBytes) totalNumberOfBytes->QuadPart = uint64_t(vfs.f_blocks) * vfs.f_frsize;
  if (totalNumberOfFreeBytes) totalNumberOfFreeBytes->QuadPart = uint64_t(vfs.f_bfree) * vfs.f_frsize;
  return TRUE;
}
