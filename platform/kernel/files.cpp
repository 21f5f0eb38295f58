/*
 * Implements Windows file handles on top of Linux file descriptors. CreateFileW turns access and
 * disposition into open flags, checks share modes against a process-wide list of open files, and
 * puts the descriptor in a PelkoFileObject behind a handle. Calls on an open handle go through
 * LookupFile to get that object back, make the matching system call and turn errno into a last
 * error. The list holds bare pointers, so a file joins it under the lock in CreateFileW and leaves
 * it in the destructor. PelkoOpenFilesAllow lets DeleteFileW consult the same list.
 */
#include "kernel/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

#include "base/codepage.h"
#include "base/errors.h"
#include "kernel/device.h"
#include "kernel/file_errors.h"
#include "kernel/file_object.h"
#include "kernel/handles.h"
#include "kernel/sync.h"
#include "kernel/timeconv.h"
#include "paths/pathmap.h"

namespace {

// Files open in this process, for the share-mode checks Windows makes.
struct OpenFiles {
  // Guards files, and is held by CreateFileW from its share check until the new file is listed.
  std::mutex lock;
  // Not owning: the handle and calls in progress keep the objects alive, and each object removes
  // itself when destroyed.
  std::vector<PelkoFileObject*> files;
};

// Allocated once and never destroyed, so a file object released during program exit can still take
// the lock and remove itself.
OpenFiles& Opened() {
  static OpenFiles& open = *new OpenFiles();
  return open;
}

bool Reads(DWORD access) { return access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA); }
// Append access counts as writing, both for the open flags and for share checks.
bool Writes(DWORD access) { return access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA); }

// Whether a new open with access/share can coexist with an existing one.
bool Compatible(const PelkoFileObject& existing, DWORD access, DWORD share) {
  // The test runs both ways: the first three lines hold the new access against the existing share
  // mode, the next three the existing access against the new share mode. If a file is open for
  // reading with FILE_SHARE_READ, a new writer fails the second test, and a new reader with share
  // mode 0 fails the fourth.
  if (Reads(access) && !(existing.share & FILE_SHARE_READ)) return false;
  if (Writes(access) && !(existing.share & FILE_SHARE_WRITE)) return false;
  if ((access & DELETE) && !(existing.share & FILE_SHARE_DELETE)) return false;
  if (Reads(existing.access) && !(share & FILE_SHARE_READ)) return false;
  if (Writes(existing.access) && !(share & FILE_SHARE_WRITE)) return false;
  if ((existing.access & DELETE) && !(share & FILE_SHARE_DELETE)) return false;
  return true;
}

// The shared pointer keeps the object and its descriptor alive for the length of the call, even if
// another thread closes the handle meanwhile. The kind is checked first because the cast below
// does no checking of its own.
std::shared_ptr<PelkoFileObject> LookupFile(HANDLE handle) {
  auto object = PelkoLookupHandle(handle);
  if (!object) return nullptr;
  if (object->Kind() != PelkoObjectKind::File) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return std::static_pointer_cast<PelkoFileObject>(object);
}

BOOL FailErrno(int err) {
  // A read or write on a descriptor opened without that right gives EBADF. The handle itself was
  // already found, so this is reported as denied access, not as a bad handle.
  SetLastError(err == EBADF ? ERROR_ACCESS_DENIED : PelkoErrorFromErrno(err));
  return FALSE;
}

// The name arrives without its device prefix. A failed open leaves the last error as
// PelkoOpenDevice left it.
HANDLE OpenDevicePath(const std::u16string& name, DWORD access, DWORD share, DWORD flags) {
  auto device = PelkoOpenDevice(name, access, share, flags);
  if (!device) return INVALID_HANDLE_VALUE;
  return PelkoInsertHandle(std::move(device), access);
}

// Completes an OVERLAPPED request at once: the handle is synchronous.
void Complete(LPOVERLAPPED overlapped, DWORD bytes) {
  if (overlapped == nullptr) return;
  overlapped->Internal = 0;
  overlapped->InternalHigh = bytes;
  // Signalled last, so that a thread woken by the event finds the status and byte count already
  // filled in.
  if (overlapped->hEvent) SetEvent(overlapped->hEvent);
}

// Joins the two halves: OffsetHigh 1 and Offset 0x10 give 0x100000010. Widening before the shift
// keeps the high half from being lost.
off_t OverlappedOffset(LPOVERLAPPED overlapped) {
  return static_cast<off_t>((static_cast<uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset);
}

}  // namespace

// Passes every share flag for the caller, so only what the existing opens permit can refuse. With
// DELETE as the access, each open of that file must have given FILE_SHARE_DELETE.
bool PelkoOpenFilesAllow(dev_t device, ino_t inode, DWORD access) {
  OpenFiles& o = Opened();
  std::lock_guard<std::mutex> g(o.lock);
  for (PelkoFileObject* other : o.files) {
    if (other->device == device && other->inode == inode &&
        !Compatible(*other, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) {
      return false;
    }
  }
  return true;
}

// Leaves the list before anything else, so no share check can meet an object that is being torn
// down. The lock is released before the file system calls.
PelkoFileObject::~PelkoFileObject() {
  {
    OpenFiles& o = Opened();
    std::lock_guard<std::mutex> g(o.lock);
    o.files.erase(std::remove(o.files.begin(), o.files.end(), this), o.files.end());
  }
  // Removes the name while the descriptor is still open; Linux frees the contents once the last
  // descriptor is closed.
  if (deleteOnClose) unlink(path.c_str());
  if (fd >= 0) close(fd);
}

extern "C" HANDLE WINAPI CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                                     LPSECURITY_ATTRIBUTES, DWORD creationDisposition, DWORD flagsAndAttributes,
                                     HANDLE) {
  if (fileName == nullptr || fileName[0] == 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  const std::u16string windowsName(fileName);
  // The prefix is four characters, two backslashes, a dot and a backslash, and the device name is
  // what follows it. Such names never reach the path mapping below.
  if (windowsName.rfind(u"\\\\.\\", 0) == 0) {
    return OpenDevicePath(windowsName.substr(4), desiredAccess, shareMode, flagsAndAttributes);
  }
  int flags = O_CLOEXEC;
  // An access with neither reading nor writing, such as 0 for metadata alone, still needs a
  // descriptor and gets a read-only one.
  if (Reads(desiredAccess) && Writes(desiredAccess)) flags |= O_RDWR;
  else if (Writes(desiredAccess)) flags |= O_WRONLY;
  else flags |= O_RDONLY;
  switch (creationDisposition) {
    // O_EXCL makes open itself fail if the file appears after the stat below, so two creators
    // cannot both succeed.
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
      if (!Writes(desiredAccess)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      flags |= O_TRUNC;
      break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  const std::string path = PelkoToNativePath(fileName);
  struct stat before;
  // stat follows links, so the device and inode are those of the real file, the same ones fstat
  // gives after the open.
  const bool existed = stat(path.c_str(), &before) == 0;
  if (existed && S_ISDIR(before.st_mode)) {
    // A folder opens only for its metadata, and only when asked for.
    if (!(flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) || creationDisposition != OPEN_EXISTING) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    // Replaces the flags built above, since Linux refuses to open a folder for writing whatever
    // access was asked for.
    flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  }
  if (existed && creationDisposition == CREATE_NEW) {
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
  }
  // Share modes are checked before anything is truncated.
  OpenFiles& openFiles = Opened();
  // Held until the new file is in the list. If it were released in between, two threads could both
  // pass the check and open with share modes that conflict.
  std::unique_lock<std::mutex> lock(openFiles.lock);
  if (existed) {
    for (PelkoFileObject* other : openFiles.files) {
      if (other->device == before.st_dev && other->inode == before.st_ino &&
          !Compatible(*other, desiredAccess, shareMode)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
      }
    }
  }
  // Matters only if the open creates the file. A new read-only file can still be written through
  // this handle, because the mode applies to later opens.
  const mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  // A fifo's open waits for its other end, and the lock is held: it must not
  // wait. Reads and writes block again once it is open.
  const int fd = open(path.c_str(), flags | O_NONBLOCK, mode);
  if (fd < 0) {
    SetLastError(PelkoFileError(errno, path));
    return INVALID_HANDLE_VALUE;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  auto file = std::make_shared<PelkoFileObject>();
  file->fd = fd;
  file->path = path;
  file->access = desiredAccess;
  file->share = shareMode;
  file->deleteOnClose = (flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0;
  // Identity is taken from the descriptor, since a file that was just created has nothing in the
  // earlier stat.
  struct stat after;
  if (fstat(fd, &after) == 0) {
    file->device = after.st_dev;
    file->inode = after.st_ino;
  }
  openFiles.files.push_back(file.get());
  // Released before the handle is made: if the object were dropped there, its destructor would
  // take this same lock, which one thread cannot take twice.
  lock.unlock();
  HANDLE handle = PelkoInsertHandle(std::move(file), desiredAccess);
  const bool reportsExisting = creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS;
  // With these two dispositions a caller learns from the last error whether the file was already
  // there, so success sets it as well.
  SetLastError(reportsExisting && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

extern "C" HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                                     LPSECURITY_ATTRIBUTES attributes, DWORD creationDisposition,
                                     DWORD flagsAndAttributes, HANDLE templateFile) {
  if (fileName == nullptr) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // The first call measures, the second converts. The length of -1 includes the terminator, and a
  // count of 0 leaves an empty name, which CreateFileW refuses.
  const int n = MultiByteToWideChar(CP_ACP, 0, fileName, -1, nullptr, 0);
  std::u16string wide(n > 0 ? n : 1, u'\0');
  MultiByteToWideChar(CP_ACP, 0, fileName, -1, wide.data(), n);
  return CreateFileW(wide.c_str(), desiredAccess, shareMode, attributes, creationDisposition, flagsAndAttributes,
                     templateFile);
}

// Repeats short reads until the count is filled or the file ends. An error part of the way returns
// FALSE and leaves the count at 0.
extern "C" BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
                                LPOVERLAPPED overlapped) {
  if (bytesRead) *bytesRead = 0;
  auto f = LookupFile(file);
  if (!f) return FALSE;
  auto* out = static_cast<char*>(buffer);
  DWORD done = 0;
  off_t offset = overlapped ? OverlappedOffset(overlapped) : 0;
  while (done < bytesToRead) {
    // With an OVERLAPPED the read starts at its offset and the descriptor's own position stays
    // put; without one the read advances that position.
    const ssize_t n = overlapped ? pread(f->fd, out + done, bytesToRead - done, offset + done)
                                 : read(f->fd, out + done, bytesToRead - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FailErrno(errno);
    }
    if (n == 0) break;  // end of file: success with fewer bytes
    done += static_cast<DWORD>(n);
  }
  if (bytesRead) *bytesRead = done;
  Complete(overlapped, done);
  return TRUE;
}

// Mirrors ReadFile, except that a failure part of the way reports how many bytes had already gone
// out.
extern "C" BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
                                 LPOVERLAPPED overlapped) {
  if (bytesWritten) *bytesWritten = 0;
  auto f = LookupFile(file);
  if (!f) return FALSE;
  const auto* in = static_cast<const char*>(buffer);
  DWORD done = 0;
  off_t offset = overlapped ? OverlappedOffset(overlapped) : 0;
  while (done < bytesToWrite) {
    const ssize_t n = overlapped ? pwrite(f->fd, in + done, bytesToWrite - done, offset + done)
                                 : write(f->fd, in + done, bytesToWrite - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (bytesWritten) *bytesWritten = done;
      return FailErrno(errno);
    }
    done += static_cast<DWORD>(n);
  }
  if (bytesWritten) *bytesWritten = done;
  Complete(overlapped, done);
  return TRUE;
}

// Works out the absolute target first, so that it can be tested before the final seek. In a file
// of 100 bytes, FILE_END with -10 goes to 90, while -101 comes to -1 and fails with
// ERROR_NEGATIVE_SEEK.
extern "C" BOOL WINAPI SetFilePointerEx(HANDLE file, LARGE_INTEGER distanceToMove, PLARGE_INTEGER newFilePointer,
                                        DWORD moveMethod) {
  auto f = LookupFile(file);
  if (!f) return FALSE;
  int whence;
  switch (moveMethod) {
    case FILE_BEGIN: whence = SEEK_SET; break;
    case FILE_CURRENT: whence = SEEK_CUR; break;
    case FILE_END: whence = SEEK_END; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
  // lseek would accept a position before the start on some file systems; Windows refuses it.
  const off_t base = whence == SEEK_SET ? 0 : lseek(f->fd, 0, whence);
  if (base < 0) return FailErrno(errno);
  if (base + distanceToMove.QuadPart < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return FALSE;
  }
  const off_t position = lseek(f->fd, base + distanceToMove.QuadPart, SEEK_SET);
  if (position < 0) return FailErrno(errno);
  if (newFilePointer) newFilePointer->QuadPart = position;
  return TRUE;
}

extern "C" DWORD WINAPI SetFilePointer(HANDLE file, LONG distanceToMove, PLONG distanceToMoveHigh, DWORD moveMethod) {
  LARGE_INTEGER distance, position;
  // With a high part, the low part is taken as unsigned so that its sign does not spill over the
  // high one: high -1 and low 0xFFFFFFF6 make -10. Without one, the distance is an ordinary signed
  // 32-bit number.
  distance.QuadPart = distanceToMoveHigh
                          ? static_cast<LONGLONG>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceToMoveHigh))
                                                   << 32) | static_cast<uint32_t>(distanceToMove))
                          : distanceToMove;
  if (!distanceToMoveHigh) {
    // Without a high part the new position must fit in 32 bits.
    auto f = LookupFile(file);
    if (!f) return INVALID_SET_FILE_POINTER;
    // Remembered so the move can be undone. From 4294967290, a move of 10 reaches 4294967300,
    // above the 32-bit limit of 4294967295, so the old position is restored and the call fails.
    const off_t current = lseek(f->fd, 0, SEEK_CUR);
    if (!SetFilePointerEx(file, distance, &position, moveMethod)) return INVALID_SET_FILE_POINTER;
    if (position.QuadPart > 0xFFFFFFFFLL) {
      lseek(f->fd, current, SEEK_SET);
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_SET_FILE_POINTER;
    }
    SetLastError(ERROR_SUCCESS);
    return position.LowPart;
  }
  if (!SetFilePointerEx(file, distance, &position, moveMethod)) return INVALID_SET_FILE_POINTER;
  *distanceToMoveHigh = position.HighPart;
  // A low part of 0xFFFFFFFF is a valid position: callers tell by the last error.
  SetLastError(ERROR_SUCCESS);
  return position.LowPart;
}

extern "C" BOOL WINAPI GetFileSizeEx(HANDLE file, PLARGE_INTEGER fileSize) {
  auto f = LookupFile(file);
  if (!f) return FALSE;
  struct stat st;
  if (fstat(f->fd, &st) != 0) return FailErrno(errno);
  fileSize->QuadPart = st.st_size;
  return TRUE;
}

extern "C" DWORD WINAPI GetFileSize(HANDLE file, LPDWORD fileSizeHigh) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) return INVALID_FILE_SIZE;
  if (fileSizeHigh) *fileSizeHigh = static_cast<DWORD>(size.HighPart);
  // A size whose low part is 0xFFFFFFFF looks like INVALID_FILE_SIZE, and the cleared last error
  // tells the two apart.
  SetLastError(ERROR_SUCCESS);
  return size.LowPart;
}

// Cuts or extends the file to the current position. ftruncate fills an extension with zeros and
// leaves the position where it is.
extern "C" BOOL WINAPI SetEndOfFile(HANDLE file) {
  auto f = LookupFile(file);
  if (!f) return FALSE;
  const off_t position = lseek(f->fd, 0, SEEK_CUR);
  if (position < 0 || ftruncate(f->fd, position) != 0) return FailErrno(errno);
  return TRUE;
}

namespace {

// A byte-range lock of an open file description; false with the error set.
BOOL SetRangeLock(HANDLE file, short type, bool wait, DWORD bytesLow, DWORD bytesHigh, LPOVERLAPPED overlapped) {
  auto f = LookupFile(file);
  if (!f) return FALSE;
  const uint64_t length = (static_cast<uint64_t>(bytesHigh) << 32) | bytesLow;
  // A range of no bytes is refused: fcntl would take a length of 0 as one past any end.
  if (overlapped == nullptr || length == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Zeroed as a whole because the F_OFD commands require l_pid to be 0.
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = OverlappedOffset(overlapped);
  // A range past the largest offset is one that reaches past any end.
  const uint64_t room = uint64_t(INT64_MAX) - uint64_t(range.l_start);
  // To fcntl a length of 0 means up to any end. Locking from offset 0 with both length halves
  // 0xFFFFFFFF exceeds the room of INT64_MAX, so it becomes 0 and covers the whole file.
  range.l_len = length > room ? 0 : static_cast<off_t>(length);
  int result;
  // A signal can interrupt the wait, and the same request is then made again.
  while ((result = fcntl(f->fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range)) != 0 && errno == EINTR) {
  }
  if (result == 0) return TRUE;
  SetLastError(errno == EAGAIN || errno == EACCES ? ERROR_LOCK_VIOLATION : PelkoErrorFromErrno(errno));
  return FALSE;
}

}  // namespace

extern "C" BOOL WINAPI LockFileEx(HANDLE file, DWORD flags, DWORD, DWORD bytesLow, DWORD bytesHigh,
                                  LPOVERLAPPED overlapped) {
  // Without LOCKFILE_EXCLUSIVE_LOCK the lock is shared: several opens may hold it on the same
  // range, but an exclusive one must wait or fail.
  const short type = (flags & LOCKFILE_EXCLUSIVE_LOCK) ? F_WRLCK : F_RDLCK;
  return SetRangeLock(file, type, !(flags & LOCKFILE_FAIL_IMMEDIATELY), bytesLow, bytesHigh, overlapped);
}

extern "C" BOOL WINAPI UnlockFileEx(HANDLE file, DWORD, DWORD bytesLow, DWORD bytesHigh, LPOVERLAPPED overlapped) {
  // Unlocking never has to wait, and fcntl also succeeds for a range on which no lock is held.
  return SetRangeLock(file, F_UNLCK, false, bytesLow, bytesHigh, overlapped);
}

extern "C" BOOL WINAPI FlushFileBuffers(HANDLE file) {
  auto f = LookupFile(file);
  if (!f) return FALSE;
  // EINVAL comes from descriptors that cannot be synced, such as pipes, and counts as success
  // because there is nothing to flush to disk.
  if (fsync(f->fd) != 0 && errno != EINVAL) return FailErrno(errno);
  return TRUE;
}

extern "C" BOOL WINAPI GetFileTime(HANDLE file, LPFILETIME creationTime, LPFILETIME lastAccessTime,
                                   LPFILETIME lastWriteTime) {
  auto f = LookupFile(file);
  if (!f) return FALSE;
  struct stat st;
  if (fstat(f->fd, &st) != 0) return FailErrno(errno);
  // Linux keeps no creation time everywhere; the last change stands in for it.
  if (creationTime) *creationTime = PelkoFileTimeFromTimespec(st.st_ctim);
  if (lastAccessTime) *lastAccessTime = PelkoFileTimeFromTimespec(st.st_atim);
  if (lastWriteTime) *lastWriteTime = PelkoFileTimeFromTimespec(st.st_mtim);
  return TRUE;
}

// LookupFile has already dealt with the error for a bad handle, so only a failed fstat sets one
// here.
extern "C" DWORD WINAPI GetFileType(HANDLE file) {
  auto f = LookupFile(file);
  struct stat st;
  if (!f || fstat(f->fd, &st) != 0) {
    if (f) SetLastError(PelkoErrorFromErrno(errno));
    return FILE_TYPE_UNKNOWN;
  }
  SetLastError(ERROR_SUCCESS);
  if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return FILE_TYPE_DISK;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FILE_TYPE_PIPE;
  return FILE_TYPE_CHAR;  // devices
}

extern "C" BOOL WINAPI GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information) {
  auto f = LookupFile(file);
  if (!f) return FALSE;
  struct stat st;
  if (fstat(f->fd, &st) != 0) return FailErrno(errno);
  // Built from the descriptor alone, without a path, so unlike AttributesOf it reports neither
  // hidden names nor links.
  information->dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (!(st.st_mode & S_IWUSR)) information->dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
  information->ftCreationTime = PelkoFileTimeFromTimespec(st.st_ctim);
  information->ftLastAccessTime = PelkoFileTimeFromTimespec(st.st_atim);
  information->ftLastWriteTime = PelkoFileTimeFromTimespec(st.st_mtim);
  information->dwVolumeSerialNumber = static_cast<DWORD>(st.st_dev);
  const uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  information->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  information->nFileSizeLow = static_cast<DWORD>(size);
  information->nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
  // The two halves together hold the whole inode number; the device number above is cut to 32
  // bits.
  information->nFileIndexHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_ino) >> 32);
  information->nFileIndexLow = static_cast<DWORD>(st.st_ino);
  return TRUE;
}

// The descriptor still belongs to the file object. It must not be closed by the caller, and it is
// valid only as long as the handle stays open.
int PelkoFileDescriptor(HANDLE file) {
  auto f = LookupFile(file);
  return f ? f->fd : -1;
}
