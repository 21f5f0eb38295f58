// Files, folders, searches and the device hook, through Windows paths.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "paths/pathmap.h"
#include "scratch_folder.h"
#include "windows.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder per test, named in Windows form.
class Files : public ::testing::Test {
 protected:
  // Joins the native scratch path and a relative name before converting, so an empty name gives
  // the folder itself with a trailing separator.
  std::u16string Win(const std::string& relative) const { return PelkoFromNativePath(native_ + "/" + relative); }
  // The unnamed stream is destroyed at the end of the statement, so the content is flushed and
  // closed before a test opens the file by handle. An existing file is replaced.
  void Write(const std::string& relative, const std::string& content) const {
    std::ofstream(native_ + "/" + relative, std::ios::binary) << content;
  }
  // Must stay declared before native_, which is initialised from it; members are built in the
  // order of their declaration.
  ScratchFolder scratch_{"pelko-files"};
  const std::string native_ = scratch_.Native();
};

// Callers check for INVALID_HANDLE_VALUE and close what they get. The default share mode refuses a
// second open for writing while the handle lives, so tests that need two writers pass their own.
HANDLE Open(const std::u16string& path, DWORD access, DWORD disposition, DWORD share = FILE_SHARE_READ) {
  return CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

// Uses one file whose only data lies above 4 GiB, so that any step that keeps just 32 bits of a
// position or size gives a visibly wrong number. The steps share one file position and depend on
// their order.
TEST_F(Files, SparseFileReadAndWrittenPastFourGiB) {
  HANDLE f = Open(Win("big.ts"), GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  LARGE_INTEGER at, now;
  // 5 GiB + 7 is 0x140000007: high part 1, low part 0x40000007. Both halves are non-zero, so
  // losing or swapping either one shows.
  at.QuadPart = 5LL * 1024 * 1024 * 1024 + 7;
  ASSERT_TRUE(SetFilePointerEx(f, at, &now, FILE_BEGIN));
  EXPECT_EQ(now.QuadPart, at.QuadPart);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(f, "PELKO", 5, &written, nullptr));
  EXPECT_EQ(written, 5u);
  LARGE_INTEGER size;
  ASSERT_TRUE(GetFileSizeEx(f, &size));
  EXPECT_EQ(size.QuadPart, at.QuadPart + 5);
  DWORD high = 0;
  // The size is 0x14000000C; the return value carries the low half, 0x4000000C, and the high half
  // comes back through the pointer.
  EXPECT_EQ(GetFileSize(f, &high), static_cast<DWORD>(at.QuadPart + 5));
  EXPECT_EQ(high, 1u);
  // The 32-bit form with a high part reaches the same place.
  LONG moveHigh = 1;
  // High part 1 adds 4 GiB to the 1 GiB + 7 given here, which makes 5 GiB + 7 again. The call
  // returns the low half of the new position and writes the high half back to moveHigh.
  EXPECT_EQ(SetFilePointer(f, 1024 * 1024 * 1024 + 7, &moveHigh, FILE_BEGIN), static_cast<DWORD>(at.QuadPart));
  EXPECT_EQ(moveHigh, 1);
  char buffer[8] = {};
  DWORD read = 0;
  // Asks for 8 bytes where only 5 are left before the end.
  ASSERT_TRUE(ReadFile(f, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(read, 5u);  // end of file: fewer bytes, still success
  EXPECT_EQ(std::string(buffer, 5), "PELKO");
  // The position is now 5 GiB + 12, the end of the file, so this read succeeds with nothing. The
  // query below relies on the position still being above 4 GiB.
  ASSERT_TRUE(ReadFile(f, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(read, 0u);
  // Without a high part the position must fit in 32 bits.
  EXPECT_EQ(SetFilePointer(f, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
  // A lone 32-bit distance is signed, so this asks for the position one byte before the start.
  EXPECT_EQ(SetFilePointer(f, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NEGATIVE_SEEK);
  // A read at an OVERLAPPED offset completes at once.
  OVERLAPPED ov{};
  // The cast keeps the low half, 0x40000009, and OffsetHigh supplies the 1 above it. Starting two
  // bytes into "PELKO" leaves "LKO".
  ov.Offset = static_cast<DWORD>(at.QuadPart + 2);
  ov.OffsetHigh = 1;
  ASSERT_TRUE(ReadFile(f, buffer, 3, &read, &ov));
  EXPECT_EQ(std::string(buffer, 3), "LKO");
  EXPECT_EQ(ov.InternalHigh, 3u);
  // SetEndOfFile cuts at the current position, so the move to 10 has to come first.
  at.QuadPart = 10;
  SetFilePointerEx(f, at, nullptr, FILE_BEGIN);
  ASSERT_TRUE(SetEndOfFile(f));
  ASSERT_TRUE(GetFileSizeEx(f, &size));
  EXPECT_EQ(size.QuadPart, 10);
  EXPECT_TRUE(FlushFileBuffers(f));
  CloseHandle(f);
}

// Runs a table of opens against one folder. The rows are not independent: each works on the files
// as the rows before it left them.
TEST_F(Files, CreationDispositionsAndTheirErrors) {
  struct Case {
    const char* file;
    DWORD disposition;
    bool succeeds;
    // Expected last error, checked for successful opens too: OPEN_ALWAYS and CREATE_ALWAYS report
    // an existing file this way although they return a handle.
    DWORD error;
  };
  Write("there.txt", "abc");
  // Order matters: new2.txt exists for TRUNCATE_EXISTING only because the CREATE_NEW row made it,
  // and new1.txt must still be missing when OPEN_ALWAYS reaches it.
  const Case cases[] = {
      {"missing-folder/a.txt", OPEN_EXISTING, false, ERROR_PATH_NOT_FOUND},
      {"missing-folder/a.txt", CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND},
      {"missing.txt", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND},
      {"missing.txt", TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND},
      {"there.txt", CREATE_NEW, false, ERROR_FILE_EXISTS},
      {"there.txt", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS},
      {"there.txt", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS},
      {"new1.txt", OPEN_ALWAYS, true, ERROR_SUCCESS},
      {"new2.txt", CREATE_NEW, true, ERROR_SUCCESS},
      {"new2.txt", TRUNCATE_EXISTING, true, ERROR_SUCCESS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " disposition " + std::to_string(c.disposition));
    // A value no row expects, so a successful open that left the last error alone would fail the
    // ERROR_SUCCESS rows.
    SetLastError(12345);
    HANDLE f = Open(Win(c.file), GENERIC_READ | GENERIC_WRITE, c.disposition);
    EXPECT_EQ(f != INVALID_HANDLE_VALUE, c.succeeds);
    EXPECT_EQ(GetLastError(), c.error);
    // Open shares reading only, so a handle left open here would turn the next row on the same
    // file into a sharing violation.
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
  }
  EXPECT_EQ(fs::file_size(native_ + "/there.txt"), 0u);  // CREATE_ALWAYS truncated it
}

// Sharing is checked in both directions: a new open must be allowed by the share modes of the
// opens already there, and its own share mode must allow their access. Each stage closes its
// handles so that the next starts with the file unshared.
TEST_F(Files, ShareModesAreHonouredWithinTheProcess) {
  Write("a.ts", "x");
  HANDLE reader = Open(Win("a.ts"), GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // The newcomer shares reading and writing, so the refusal can only come from the reader, which
  // shares reading alone.
  EXPECT_EQ(Open(Win("a.ts"), GENERIC_WRITE, OPEN_EXISTING, FILE_SHARE_READ | FILE_SHARE_WRITE),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
  // A refused CREATE_ALWAYS must not have truncated the file.
  EXPECT_EQ(Open(Win("a.ts"), GENERIC_WRITE, CREATE_ALWAYS, FILE_SHARE_READ), INVALID_HANDLE_VALUE);
  EXPECT_EQ(fs::file_size(native_ + "/a.ts"), 1u);
  HANDLE second = Open(Win("a.ts"), GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ);
  EXPECT_NE(second, INVALID_HANDLE_VALUE);
  CloseHandle(second);
  CloseHandle(reader);
  // Share mode 0 lets no other open in, and is itself granted only because both readers are closed
  // by now.
  HANDLE writer = Open(Win("a.ts"), GENERIC_WRITE, OPEN_EXISTING, 0);
  EXPECT_NE(writer, INVALID_HANDLE_VALUE);
  // An open file is deleted only when every open of it shares deletion.
  EXPECT_FALSE(DeleteFileW(Win("a.ts").c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
  CloseHandle(writer);
  // With FILE_SHARE_DELETE on the only open handle, the delete below succeeds while that handle is
  // still open.
  HANDLE shared = Open(Win("a.ts"), GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  EXPECT_TRUE(DeleteFileW(Win("a.ts").c_str()));
  CloseHandle(shared);
}

// Locked ranges hold between any two opens of the file, the same process's
// too, and go with the last handle of their open; a waiting lock goes on
// once the range is free.
TEST_F(Files, LockedRangesHoldAgainstEveryOtherOpen) {
  Write("ring.tmp", "x");
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  // Both table modes fail at once on a conflict, so a refused row returns an error instead of
  // blocking the test.
  constexpr DWORD kExclusive = LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY;
  constexpr DWORD kShared = LOCKFILE_FAIL_IMMEDIATELY;
  // The first lock is held on one handle while the second is tried on another. Ranges 0-9 and
  // 10-19 touch without overlapping, so both may be exclusive; 0-9 and 5-14 overlap, which is
  // allowed only while both locks are shared.
  const struct {
    DWORD firstFlags, firstOffset, firstBytes;
    DWORD secondFlags, secondOffset, secondBytes;
    bool secondLocks;
    int line;
  } rows[] = {
      {kExclusive, 0, 0xFFFFFFFF, kExclusive, 0, 1, false, __LINE__},
      {kExclusive, 0, 0xFFFFFFFF, kShared, 1000, 1, false, __LINE__},
      {kExclusive, 0, 10, kExclusive, 10, 10, true, __LINE__},
      {kShared, 0, 10, kShared, 5, 10, true, __LINE__},
      {kShared, 0, 10, kExclusive, 5, 10, false, __LINE__},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("row at line " + std::to_string(row.line));
    HANDLE first = Open(Win("ring.tmp"), GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, kShareAll);
    HANDLE second = Open(Win("ring.tmp"), GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, kShareAll);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    ASSERT_NE(second, INVALID_HANDLE_VALUE);
    OVERLAPPED at{};
    at.Offset = row.firstOffset;
    // A byte count of 0xFFFFFFFF stands for the whole file in this table: the high half is set to
    // all ones as well. Other rows keep a high half of 0.
    ASSERT_TRUE(LockFileEx(first, row.firstFlags, 0, row.firstBytes, row.firstBytes == 0xFFFFFFFF ? 0xFFFFFFFF : 0,
                           &at));
    at.Offset = row.secondOffset;
    EXPECT_EQ(LockFileEx(second, row.secondFlags, 0, row.secondBytes, 0, &at) != FALSE, row.secondLocks);
    // For a refused row, the first handle is closed without an unlock call, and the same request
    // must then succeed. This shows that closing releases the lock.
    if (!row.secondLocks) {
      EXPECT_EQ(GetLastError(), (DWORD)ERROR_LOCK_VIOLATION);
      // Free again once the holder's handle is closed.
      CloseHandle(first);
      // Keeps the common clean-up below from closing the handle a second time.
      first = nullptr;
      EXPECT_TRUE(LockFileEx(second, row.secondFlags, 0, row.secondBytes, 0, &at));
    }
    if (first != nullptr) CloseHandle(first);
    CloseHandle(second);
  }

  HANDLE holder = Open(Win("ring.tmp"), GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, kShareAll);
  HANDLE waiter = Open(Win("ring.tmp"), GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, kShareAll);
  OVERLAPPED start{};
  ASSERT_TRUE(LockFileEx(holder, kExclusive, 0, 1, 0, &start));
  std::atomic<bool> locked{false};
  // Without LOCKFILE_FAIL_IMMEDIATELY this call blocks its thread until byte 0 is free, so it
  // needs a thread of its own.
  std::thread waiting([&] {
    OVERLAPPED from{};
    locked = LockFileEx(waiter, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &from) != FALSE;
  });
  // Holds whether or not the new thread has reached its call yet, since the holder still has byte
  // 0 in either case.
  EXPECT_FALSE(locked);
  EXPECT_TRUE(UnlockFileEx(holder, 0, 1, 0, &start));
  // The result is read only after the join, when the waiting call has surely returned. A waiter
  // that is never woken would hang here.
  waiting.join();
  EXPECT_TRUE(locked);
  CloseHandle(holder);
  CloseHandle(waiter);
}

// A fifo with nobody at its other end opens at once (reading it then ends at
// once), so that no other open of the process waits behind it; the file's
// kind and identity are there for readers that take only regular files.
TEST_F(Files, AFifoOpensWithoutWaitingAndTellsItsKind) {
  ASSERT_EQ(mkfifo((native_ + "/pipe").c_str(), 0600), 0);
  Write("a.ts", "x");
  HANDLE pipe = Open(Win("pipe"), GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileType(pipe), (DWORD)FILE_TYPE_PIPE);
  char byte = 0;
  // Starts at 1 so that the 0 checked below must have been written by ReadFile.
  DWORD got = 1;
  EXPECT_TRUE(ReadFile(pipe, &byte, 1, &got, nullptr));
  EXPECT_EQ(got, 0u);
  // Nobody reads it: a write-only open fails instead of waiting.
  EXPECT_EQ(Open(Win("pipe"), GENERIC_WRITE, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  CloseHandle(pipe);

  // A link to /dev/zero brings a character device into the scratch folder without the rights
  // needed to create a device node.
  fs::create_symlink("/dev/zero", native_ + "/zero");
  fs::create_symlink(native_ + "/a.ts", native_ + "/link");
  HANDLE zero = Open(Win("zero"), GENERIC_READ, OPEN_EXISTING);
  HANDLE file = Open(Win("a.ts"), GENERIC_READ, OPEN_EXISTING);
  HANDLE link = Open(Win("link"), GENERIC_READ, OPEN_EXISTING);
  EXPECT_EQ(GetFileType(zero), (DWORD)FILE_TYPE_CHAR);
  EXPECT_EQ(GetFileType(file), (DWORD)FILE_TYPE_DISK);
  BY_HANDLE_FILE_INFORMATION a{}, b{}, c{};
  ASSERT_TRUE(GetFileInformationByHandle(file, &a));
  ASSERT_TRUE(GetFileInformationByHandle(link, &b));
  ASSERT_TRUE(GetFileInformationByHandle(zero, &c));
  // A file's identity is its volume serial number together with the 64-bit index, which is split
  // into two halves.
  EXPECT_TRUE(a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
              a.nFileIndexLow == b.nFileIndexLow) << "a link is the file it leads to";
  EXPECT_FALSE(a.nFileIndexLow == c.nFileIndexLow && a.dwVolumeSerialNumber == c.dwVolumeSerialNumber);
  EXPECT_EQ(a.nFileSizeLow, 1u);
  for (HANDLE h : {zero, file, link}) CloseHandle(h);
}

TEST_F(Files, WriteOnReadOnlyHandleIsDenied) {
  Write("r.txt", "abc");
  HANDLE f = Open(Win("r.txt"), GENERIC_READ, OPEN_EXISTING);
  // Starts non-zero to show that a refused write still sets the count to 0.
  DWORD written = 7;
  EXPECT_FALSE(WriteFile(f, "x", 1, &written, nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  EXPECT_EQ(written, 0u);
  CloseHandle(f);
  // The handle was closed on the line before, so the error is about the handle, not about access
  // rights.
  EXPECT_FALSE(ReadFile(f, &written, 1, &written, nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

// One chain of steps on the same few files: each refused call is checked for its own error code,
// and later steps rely on it having changed nothing.
TEST_F(Files, DeleteMoveCopyAndFolders) {
  Write("a.txt", "hello");
  EXPECT_TRUE(CreateDirectoryW(Win("sub").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryW(Win("sub").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(CreateDirectoryW(Win("no/such").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
  // The narrow form is given its path in UTF-8.
  EXPECT_TRUE(CreateDirectoryA(PelkoUtf16ToUtf8(Win("ansi")).c_str(), nullptr));

  // "./a.txt" is another spelling of the same file, so comparing the two path strings would not
  // catch this copy.
  EXPECT_FALSE(CopyFileW(Win("a.txt").c_str(), Win("./a.txt").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
  EXPECT_EQ(fs::file_size(native_ + "/a.txt"), 5u);  // not truncated by copying onto itself
  // The last argument is "fail if the target exists": this copy creates sub/b.txt, and the same
  // call repeated is refused.
  EXPECT_TRUE(CopyFileW(Win("a.txt").c_str(), Win("sub/b.txt").c_str(), TRUE));
  EXPECT_FALSE(CopyFileW(Win("a.txt").c_str(), Win("sub/b.txt").c_str(), TRUE));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_EXISTS);
  EXPECT_FALSE(MoveFileW(Win("a.txt").c_str(), Win("sub/b.txt").c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  // Only the replace flag lets the move overwrite sub/b.txt, which the plain MoveFileW above would
  // not do.
  EXPECT_TRUE(MoveFileExW(Win("a.txt").c_str(), Win("sub/b.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(fs::exists(native_ + "/a.txt"));

  // The folder still holds b.txt here; the same call succeeds at the end of the test, once that
  // file is deleted.
  EXPECT_FALSE(RemoveDirectoryW(Win("sub").c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIR_NOT_EMPTY);
  EXPECT_FALSE(DeleteFileW(Win("sub").c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  EXPECT_TRUE(DeleteFileW(Win("sub/b.txt").c_str()));
  // A missing file in an existing folder and a missing folder give different errors; the two
  // deletes below pin down each.
  EXPECT_FALSE(DeleteFileW(Win("sub/b.txt").c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(DeleteFileW(Win("gone/b.txt").c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(RemoveDirectoryW(Win("sub").c_str()));
}

TEST_F(Files, AttributesAndTimes) {
  Write("f.txt", "12345");
  fs::create_directory(native_ + "/d");
  EXPECT_EQ(GetFileAttributesW(Win("d").c_str()) & FILE_ATTRIBUTE_DIRECTORY, (DWORD)FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesW(Win("f.txt").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_EQ(GetFileAttributesW(Win("none").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(SetFileAttributesW(Win("f.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_NE(GetFileAttributesW(Win("f.txt").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  // FILE_ATTRIBUTE_NORMAL clears the read-only state set above.
  EXPECT_TRUE(SetFileAttributesW(Win("f.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
  // A link to a folder reads as a folder and a reparse point; the folder itself is no reparse point.
  fs::create_directory_symlink(native_ + "/d", native_ + "/link");
  EXPECT_EQ(GetFileAttributesW(Win("link").c_str()) & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT),
            (DWORD)(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
  EXPECT_EQ(GetFileAttributesW(Win("d").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(Win("f.txt").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.nFileSizeLow, 5u);
  HANDLE f = Open(Win("f.txt"), GENERIC_READ, OPEN_EXISTING);
  FILETIME written{};
  ASSERT_TRUE(GetFileTime(f, nullptr, nullptr, &written));
  // The time read through a handle and the one read through the path must agree exactly, not just
  // to the second.
  EXPECT_EQ(CompareFileTime(&written, &data.ftLastWriteTime), 0);
  CloseHandle(f);
}

TEST_F(Files, FindMatchesWildcardsWithoutCase) {
  for (const char* name : {"Pelko.CHM", "rec001.ts", "rec002.TS", "rec10.ts", "notes.txt"}) Write(name, "");
  // Returns the matching names in the order the search gives them, or an empty list when the
  // search does not start. In that case there is no search handle to close.
  auto find = [&](const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(Win(pattern).c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      names.push_back(PelkoUtf16ToUtf8(data.cFileName));
    } while (FindNextFileW(h, &data));
    // Checked before FindClose, which could change the last error. It tells a search that ran to
    // its end from one that broke off.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    return names;
  };
  EXPECT_EQ(find("*.ts"), (std::vector<std::string>{"rec001.ts", "rec002.TS", "rec10.ts"}));
  // Each "?" stands for one character, so rec10.ts does not fit: its fourth character is 1, not 0.
  EXPECT_EQ(find("rec00?.ts"), (std::vector<std::string>{"rec001.ts", "rec002.TS"}));
  // The match ignores case, but the name returned is spelled as it is on disk.
  EXPECT_EQ(find("pelko.chm"), (std::vector<std::string>{"Pelko.CHM"}));
  // The five files plus the two folder entries.
  EXPECT_EQ(find("*.*").size(), 7u);  // with "." and ".."
  WIN32_FIND_DATAW data;
  EXPECT_EQ(FindFirstFileW(Win("*.avi").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirstFileW(Win("none/*.ts").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
  WIN32_FIND_DATAA ansi;
  HANDLE h = FindFirstFileA(PelkoUtf16ToUtf8(Win("notes.*")).c_str(), &ansi);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(ansi.cFileName, "notes.txt");
  FindClose(h);
}

// Points the temp and cache variables into the scratch folder, checks the normal temp folder, then
// makes that folder unfit and checks the fallback. The environment is shared by the whole process,
// so the old values are put back at the end.
TEST_F(Files, TheTempFolderIsTheUsersOwnAndItsFilesTooEvenWhenItsNameIsTaken) {
  const char* oldTmp = std::getenv("TMPDIR");
  const char* oldCache = std::getenv("XDG_CACHE_HOME");
  // Copied because setenv may invalidate the pointers from getenv. Afterwards those pointers serve
  // only to tell an unset variable from an empty one.
  const std::string savedTmp = oldTmp ? oldTmp : "", savedCache = oldCache ? oldCache : "";
  setenv("TMPDIR", native_.c_str(), 1);
  setenv("XDG_CACHE_HOME", (native_ + "/cache").c_str(), 1);
  const std::string own = native_ + "/pelko-temp-" + std::to_string(geteuid());

  auto tempFolder = [] {
    WCHAR temp[MAX_PATH];
    const DWORD n = GetTempPathW(MAX_PATH, temp);
    return n == 0 ? std::string("<failed>") : PelkoToNativePath(std::u16string(temp, n).c_str());
  };
  // Checks that the folder and a file created in it are closed to other users. A failed ASSERT
  // leaves only this lambda, not the test.
  auto expectPrivate = [](const std::string& folder) {
    struct stat st {};
    // lstat does not follow links, so a link standing in the folder's place would fail the
    // directory check.
    ASSERT_EQ(lstat(folder.c_str(), &st), 0) << folder;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    WCHAR name[MAX_PATH];
    ASSERT_NE(GetTempFileNameW(PelkoFromNativePath(folder).c_str(), u"rec", 0, name), 0u);
    ASSERT_EQ(stat(PelkoToNativePath(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  };

  EXPECT_EQ(fs::path(tempFolder()), fs::path(own + "/"));
  expectPrivate(own);

  // Someone else took the name first: the folder in the user's cache serves.
  fs::remove_all(own);
  ASSERT_EQ(mkdir(own.c_str(), 0777), 0);
  // The mode given to mkdir is reduced by the umask; chmod sets all the bits regardless.
  chmod(own.c_str(), 0777);
  // Only root can give the folder to another user id. For anyone else, the open mode alone makes
  // it unfit.
  if (geteuid() == 0) {
    EXPECT_EQ(chown(own.c_str(), 65534, 65534), 0);
  }
  testing::internal::CaptureStderr();
  const std::string fallback = native_ + "/cache/pelko/temp";
  EXPECT_EQ(fs::path(tempFolder()), fs::path(fallback + "/"));
  // Asked twice to show that the answer is stable and that the message about it is not repeated.
  EXPECT_EQ(fs::path(tempFolder()), fs::path(fallback + "/"));
  const std::string told = testing::internal::GetCapturedStderr();
  expectPrivate(fallback);
  EXPECT_NE(told.find("the temp folder " + own + " is not used"), std::string::npos) << told;
  // The search starts at 1 to pass over a "pelko:" that opens the first message; a further one
  // would mean a second message.
  EXPECT_EQ(told.find("pelko:", 1), std::string::npos) << "told more than once:\n" << told;

  if (oldTmp) {
    setenv("TMPDIR", savedTmp.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  if (oldCache) {
    setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
  } else {
    unsetenv("XDG_CACHE_HOME");
  }
}

TEST_F(Files, TempNamesAndPathNames) {
  WCHAR temp[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, temp);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(temp[n - 1], u'\\');
  // On success the length leaves out the terminator, but the size needed includes it, hence n + 1.
  EXPECT_EQ(GetTempPathW(2, temp), n + 1);  // too small: the size needed

  WCHAR name[MAX_PATH];
  // Only the first three characters of the prefix are used, so "sk_layout" gives "sk_". The number
  // 0 asks for a free name to be picked and its file created.
  const UINT unique = GetTempFileNameW(Win("").c_str(), u"sk_layout", 0, name);
  ASSERT_NE(unique, 0u);
  const std::string native = PelkoToNativePath(name);
  EXPECT_TRUE(fs::exists(native));
  EXPECT_EQ(fs::path(native).filename().string().rfind("sk_", 0), 0u);
  EXPECT_EQ(fs::path(native).extension(), ".tmp");
  EXPECT_NE(GetTempFileNameW(Win("").c_str(), u"sk_", 0, name), unique);  // a second, different file
  // A non-zero number is used as given and written in hexadecimal: 0x1F after "ab" gives
  // "ab1F.tmp", the last 8 characters of the path.
  EXPECT_EQ(GetTempFileNameW(Win("").c_str(), u"ab", 0x1F, name), 0x1Fu);
  EXPECT_EQ(PelkoUtf16ToUtf8(name).substr(PelkoUtf16ToUtf8(name).size() - 8), "ab1F.tmp");

  WCHAR full[MAX_PATH];
  LPWSTR filePart = nullptr;
  // ".." removes "rec" and "." drops out, leaving the 14 characters of C:\data\x\a.ts. filePart
  // points into the full buffer, so it must be read before that buffer is reused.
  const DWORD length = GetFullPathNameW(u"C:\\data\\rec\\..\\x\\.\\a.ts", MAX_PATH, full, &filePart);
  EXPECT_EQ(std::u16string(full), u"C:\\data\\x\\a.ts");
  EXPECT_EQ(length, 14u);
  EXPECT_EQ(std::u16string(filePart), u"a.ts");
  // Unlike GetFullPathNameW above, which resolved a name with no such file made by the test, this
  // call needs the file to exist.
  EXPECT_EQ(GetLongPathNameW(Win("missing").c_str(), full, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetDriveTypeW(u"C:\\"), (UINT)DRIVE_FIXED);
  WCHAR current[MAX_PATH];
  // The current folder belongs to the whole process, so it is saved here and restored once the
  // relative name has been resolved against the scratch folder.
  const DWORD currentLength = GetCurrentDirectoryW(MAX_PATH, current);
  ASSERT_GT(currentLength, 0u);
  EXPECT_TRUE(SetCurrentDirectoryW(Win("").c_str()));
  EXPECT_EQ(GetFullPathNameW(u"x.ts", MAX_PATH, full, nullptr), Win("x.ts").size());
  EXPECT_EQ(std::u16string(full), Win("x.ts"));
  EXPECT_TRUE(SetCurrentDirectoryW(current));
  EXPECT_FALSE(SetCurrentDirectoryW(Win("none").c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  ULARGE_INTEGER free{}, total{};
  EXPECT_TRUE(GetDiskFreeSpaceExW(u"C:\\", &free, &total, nullptr));
  EXPECT_GT(total.QuadPart, 0u);
}

namespace {

// Copies the input to the output and adds the control code to the byte count, so a caller can tell
// that both the buffers and the code arrived.
class EchoDevice : public PelkoDevice {
 public:
  BOOL IoControl(DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned,
                 LPOVERLAPPED) override {
    // The smaller of the two sizes keeps the copy within both buffers.
    const DWORD n = std::min(inSize, outSize);
    std::memcpy(out, in, n);
    *returned = n + code;
    return TRUE;
  }
};

}  // namespace

// The same device name is opened before and after registration, so the first failure shows that
// the later success comes from the registered factory.
TEST(Device, RegisteredNameReachesItsDevice) {
  HANDLE h = CreateFileW(u"\\\\.\\EchoTest", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OVERLAPPED, nullptr);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  PelkoRegisterDevice(u"EchoTest", [](DWORD, DWORD, DWORD) { return std::make_shared<EchoDevice>(); });
  // Lower case on purpose: the name was registered as "EchoTest", and device names match without
  // regard to case.
  h = CreateFileW(u"\\\\.\\echotest", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OVERLAPPED, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  char in[4] = "abc", out[4] = {};
  DWORD returned = 0;
  EXPECT_TRUE(DeviceIoControl(h, 100, in, 4, out, 4, &returned, nullptr));
  EXPECT_STREQ(out, "abc");
  // 4 bytes copied plus control code 100.
  EXPECT_EQ(returned, 104u);
  CloseHandle(h);
  PelkoRegisterDevice(u"EchoTest", nullptr);

  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // An event is a valid handle but no device, so the error is about the function, not the handle.
  EXPECT_FALSE(DeviceIoControl(event, 100, in, 4, out, 4, &returned, nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_FUNCTION);
  CloseHandle(event);
}
