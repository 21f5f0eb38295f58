// Files with 64-bit offsets, folders, attributes, searches and temp names.
#pragma once

#include "base/wintypes.h"

// What an open lets others do with the same file while it lasts. A share mode of 0 refuses later
// opens in this process that read, write or delete.
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004

// Separate values, not bits: CreateFileW takes exactly one and answers any other number with
// ERROR_INVALID_PARAMETER.
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

// Bits that may be combined. SetFileAttributesW acts on this one alone, through the file's write
// permissions.
#define FILE_ATTRIBUTE_READONLY 0x00000001
// Derived from a leading dot in the name, so it changes by renaming the file and not by
// SetFileAttributesW.
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400
// Has every bit set, so compare with it before testing single attributes: a failed call would
// otherwise look like a folder.
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

// These share one argument with the attributes above and use its high bits. For ordinary files
// CreateFileW acts on FILE_FLAG_DELETE_ON_CLOSE and FILE_FLAG_BACKUP_SEMANTICS; a device open is
// handed the whole value.
#define FILE_FLAG_WRITE_THROUGH 0x80000000
#define FILE_FLAG_OVERLAPPED 0x40000000
#define FILE_FLAG_NO_BUFFERING 0x20000000
#define FILE_FLAG_RANDOM_ACCESS 0x10000000
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000

// The narrow forms of GENERIC_READ and GENERIC_WRITE. CreateFileW accepts either form, and share
// checks treat them alike.
#define FILE_READ_DATA 0x0001
#define FILE_WRITE_DATA 0x0002
#define FILE_APPEND_DATA 0x0004

// The starting point for a move: the start of the file, the current position or the end. Distances
// are signed, so FILE_END with a negative distance goes back from the end.
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
// Also the low half of some valid positions, so a caller must check for ERROR_SUCCESS in the last
// error before taking it as a failure.
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)

// Flags of 0 ask for a shared lock and wait until it is free.
#define LOCKFILE_FAIL_IMMEDIATELY 0x00000001
#define LOCKFILE_EXCLUSIVE_LOCK 0x00000002

#define MOVEFILE_REPLACE_EXISTING 0x00000001
// Allows a file to be copied and then removed when a plain rename cannot cross file systems. It
// does not extend to folders.
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_WRITE_THROUGH 0x00000008

// What GetFileType tells: a file or folder on disk, a device, a fifo or socket.
#define FILE_TYPE_UNKNOWN 0x0000
#define FILE_TYPE_DISK 0x0001
#define FILE_TYPE_CHAR 0x0002
#define FILE_TYPE_PIPE 0x0003

// Plain values, not bits: 3 is DRIVE_FIXED and not a mix of 1 and 2, so compare with ==.
#define DRIVE_UNKNOWN 0
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
#define DRIVE_CDROM 5
#define DRIVE_RAMDISK 6

// Carries the file offset into a read, write or lock. ReadFile and WriteFile have finished by the
// time they return and leave 0 in Internal and the byte count in InternalHigh.
typedef struct _OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  // The offset halves and Pointer share storage, so writing one overwrites the other.
  union {
    struct {
      DWORD Offset;
      DWORD OffsetHigh;
    };
    PVOID Pointer;
  };
  // May be null. Otherwise ReadFile and WriteFile set it on success; a failed call leaves it
  // alone.
  HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

typedef struct _WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  // The high half comes before the low one, so the pair cannot be read as one 64-bit number on a
  // little-endian machine. Join them as (high << 32) | low.
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  // A fixed array whose MAX_PATH units include the terminator.
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
} WIN32_FIND_DATAW, *PWIN32_FIND_DATAW, *LPWIN32_FIND_DATAW;

// The same fields in the same order as the wide form, with only the two names in narrow
// characters.
typedef struct _WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *PWIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;

// The plain name is the wide form, in step with the FindFirstFile macro below.
typedef WIN32_FIND_DATAW WIN32_FIND_DATA;

// GetFileAttributesExW accepts GetFileExInfoStandard and refuses anything else.
typedef enum _GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel } GET_FILEEX_INFO_LEVELS;

typedef struct _WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;
  // Filled from the inode's last change, which also moves on a change of permissions, so it may be
  // later than the last write.
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
} WIN32_FILE_ATTRIBUTE_DATA, *LPWIN32_FILE_ATTRIBUTE_DATA;

typedef struct _BY_HANDLE_FILE_INFORMATION {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD dwVolumeSerialNumber;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  // Counts the hard links, the names that lead to this same file.
  DWORD nNumberOfLinks;
  DWORD nFileIndexHigh;
  DWORD nFileIndexLow;
} BY_HANDLE_FILE_INFORMATION, *LPBY_HANDLE_FILE_INFORMATION;

extern "C" {
// Failure is INVALID_HANDLE_VALUE, not null. The security attributes and the template file are
// ignored.
PELKO_API HANDLE WINAPI CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                                    LPSECURITY_ATTRIBUTES attributes, DWORD creationDisposition,
                                    DWORD flagsAndAttributes, HANDLE templateFile);
PELKO_API HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                                    LPSECURITY_ATTRIBUTES attributes, DWORD creationDisposition,
                                    DWORD flagsAndAttributes, HANDLE templateFile);
// Success with fewer bytes than asked for means the end of the file was reached, so check
// bytesRead as well as the result.
PELKO_API BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
                               LPOVERLAPPED overlapped);
PELKO_API BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
                                LPOVERLAPPED overlapped);
// distanceToMoveHigh is read as the upper half of the distance and then receives the upper half of
// the new position. When it is null, a position beyond 32 bits is refused.
PELKO_API DWORD WINAPI SetFilePointer(HANDLE file, LONG distanceToMove, PLONG distanceToMoveHigh, DWORD moveMethod);
PELKO_API BOOL WINAPI SetFilePointerEx(HANDLE file, LARGE_INTEGER distanceToMove, PLARGE_INTEGER newFilePointer,
                                       DWORD moveMethod);
PELKO_API DWORD WINAPI GetFileSize(HANDLE file, LPDWORD fileSizeHigh);
PELKO_API BOOL WINAPI GetFileSizeEx(HANDLE file, PLARGE_INTEGER fileSize);
PELKO_API BOOL WINAPI SetEndOfFile(HANDLE file);
PELKO_API BOOL WINAPI FlushFileBuffers(HANDLE file);
// Byte ranges from the OVERLAPPED's offset, locked as Linux locks an open
// file description: against every other open of the file, in this process
// or another, until unlocked or the last handle and stream of this open
// close. They keep out other lockers only, not plain reads and writes.
// A range held elsewhere: ERROR_LOCK_VIOLATION with LOCKFILE_FAIL_IMMEDIATELY,
// else the call waits for it. A range of no bytes: ERROR_INVALID_PARAMETER.
PELKO_API BOOL WINAPI LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD bytesLow, DWORD bytesHigh,
                                 LPOVERLAPPED overlapped);
// Takes its start from the OVERLAPPED just as LockFileEx does, so pass the same offset and length
// to release a lock.
PELKO_API BOOL WINAPI UnlockFileEx(HANDLE file, DWORD reserved, DWORD bytesLow, DWORD bytesHigh,
                                   LPOVERLAPPED overlapped);
PELKO_API DWORD WINAPI GetFileType(HANDLE file);
// The volume serial number and file index name the file: its device and inode.
PELKO_API BOOL WINAPI GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information);
// Each of the three time pointers may be null if that time is not wanted.
PELKO_API BOOL WINAPI GetFileTime(HANDLE file, LPFILETIME creationTime, LPFILETIME lastAccessTime,
                                  LPFILETIME lastWriteTime);

PELKO_API BOOL WINAPI DeleteFileW(LPCWSTR fileName);
PELKO_API BOOL WINAPI MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName);
PELKO_API BOOL WINAPI MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags);
// With failIfExists FALSE an existing target is overwritten. Copying a file onto itself fails
// either way.
PELKO_API BOOL WINAPI CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists);
PELKO_API BOOL WINAPI CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES attributes);
PELKO_API BOOL WINAPI CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES attributes);
PELKO_API BOOL WINAPI RemoveDirectoryW(LPCWSTR pathName);
PELKO_API DWORD WINAPI GetFileAttributesW(LPCWSTR fileName);
// On failure the structure behind information is left untouched.
PELKO_API BOOL WINAPI GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS infoLevel, LPVOID information);
PELKO_API BOOL WINAPI SetFileAttributesW(LPCWSTR fileName, DWORD fileAttributes);

PELKO_API HANDLE WINAPI FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData);
PELKO_API HANDLE WINAPI FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA findData);
PELKO_API BOOL WINAPI FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findData);
PELKO_API BOOL WINAPI FindClose(HANDLE findFile);

PELKO_API DWORD WINAPI GetTempPathW(DWORD bufferLength, LPWSTR buffer);
PELKO_API UINT WINAPI GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefixString, UINT unique, LPWSTR tempFileName);
PELKO_API DWORD WINAPI GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart);
PELKO_API DWORD WINAPI GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD bufferLength);
PELKO_API DWORD WINAPI GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer);
PELKO_API BOOL WINAPI SetCurrentDirectoryW(LPCWSTR pathName);
PELKO_API UINT WINAPI GetDriveTypeW(LPCWSTR rootPathName);
PELKO_API BOOL WINAPI GetDiskFreeSpaceExW(LPCWSTR directoryName, PULARGE_INTEGER freeBytesAvailableToCaller,
                                          PULARGE_INTEGER totalNumberOfBytes, PULARGE_INTEGER totalNumberOfFreeBytes);
}

// The file descriptor behind a file handle (for the layer's C library and
// MFC file classes), or -1 with ERROR_INVALID_HANDLE.
PELKO_API int PelkoFileDescriptor(HANDLE file);

// The plain names map to the wide calls whether or not UNICODE is defined. Being macros, they also
// rename any method called CopyFile or DeleteFile, so its declaration and its uses must both see
// this header, or neither.
#define CreateFile CreateFileW
#define DeleteFile DeleteFileW
#define MoveFile MoveFileW
#define MoveFileEx MoveFileExW
#define CopyFile CopyFileW
#define CreateDirectory CreateDirectoryW
#define RemoveDirectory RemoveDirectoryW
#define GetFileAttributes GetFileAttributesW
#define GetFileAttributesEx GetFileAttributesExW
#define SetFileAttributes SetFileAttributesW
#define FindFirstFile FindFirstFileW
#define FindNextFile FindNextFileW
#define GetTempPath GetTempPathW
#define GetTempFileName GetTempFileNameW
#define GetFullPathName GetFullPathNameW
#define GetLongPathName GetLongPathNameW
#define GetCurrentDirectory GetCurrentDirectoryW
#define SetCurrentDirectory SetCurrentDirectoryW
#define GetDriveType GetDriveTypeW
#define GetDiskFreeSpaceEx GetDiskFreeSpaceExW
