// The Windows C library's wide file-system calls: remove, rename, stat,
// mkdir and access on Windows paths. Failures return -1 with errno set.
#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "base/wstring.h"
#include "crt/time64.h"

// glibc's <sys/stat.h> turns st_atime, st_mtime and st_ctime into
// st_atim.tv_sec and the like; the records below carry those members so
// that code written for Windows reads its times either way.
struct PelkoStatTime {
  __time64_t tv_sec;
};

// Mode bits as the Windows C library reports them.
#define _S_IFMT 0xF000
#define _S_IFDIR 0x4000
#define _S_IFCHR 0x2000
#define _S_IFREG 0x8000
#define _S_IREAD 0x0100
#define _S_IWRITE 0x0080
#define _S_IEXEC 0x0040

struct _stat64 {
  unsigned int st_dev;
  unsigned short st_ino;
  unsigned short st_mode;
  short st_nlink;
  short st_uid;
  short st_gid;
  unsigned int st_rdev;
  __int64 st_size;
  PelkoStatTime st_atim;
  PelkoStatTime st_mtim;
  PelkoStatTime st_ctim;
};

// The default _stat of the Windows C library: 64-bit times, a 32-bit size.
struct _stat {
  unsigned int st_dev;
  unsigned short st_ino;
  unsigned short st_mode;
  short st_nlink;
  short st_uid;
  short st_gid;
  unsigned int st_rdev;
  LONG st_size;
  PelkoStatTime st_atim;
  PelkoStatTime st_mtim;
  PelkoStatTime st_ctim;
};

PELKO_API int _wremove(const WCHAR* path);
PELKO_API int _wrename(const WCHAR* oldName, const WCHAR* newName);
PELKO_API int _wstat64(const WCHAR* path, struct _stat64* buffer);
PELKO_API int _wstat(const WCHAR* path, struct _stat* buffer);
PELKO_API int _wmkdir(const WCHAR* path);
PELKO_API int _wrmdir(const WCHAR* path);
// mode 0 existence, 2 write, 4 read, 6 both; any other mode is EINVAL.
PELKO_API int _waccess(const WCHAR* path, int mode);
