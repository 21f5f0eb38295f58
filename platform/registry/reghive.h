// One hive kept in a REGEDIT5 file of $XDG_CONFIG_HOME/pelko/ and shared by
// every process of the user.
//
// Reads use the copy in memory while the file is unchanged (same inode, size
// and modification time; the loaded file stays open, so its inode cannot be
// reused by a later file), and reload it otherwise. Files are only ever
// replaced by rename, so a reader always sees a whole file.
//
// Every write is a read-modify-write under an exclusive flock on
// "<file>.lock": reload when changed, change, write a temporary file, rename
// it over the file. No process's write is lost to another's; the temporary
// file of a writer killed inside a save is removed by the next one.
//
// Other processes read a change as soon as its call returns; reaching the
// disk is lazy, as in Windows: the saves of one second are synced together
// (and at RegFlushKey and exit). Until then "<file>.last" is a link to the
// last synced file: the first save after a sync makes it, the sync removes
// it, so a file that a system crash left empty or zero-filled is read from
// there instead and the hive is never torn.
//
// The folder is used only while no other user can have put files in it
// (paths/private_folder.h); otherwise every call fails with
// ERROR_ACCESS_DENIED and the reason is told once on standard error. A file
// with lines that cannot be used (bytes that are not UTF-8 among them, or a
// last line cut off before its end) is kept aside as "<file>.damaged-<time>"
// and reported, on standard error and to the program (PelkoTakeRegistryDamage),
// before what did load is written back.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "registry/regtree.h"

class RegHive {
 public:
  RegHive(std::u16string rootName, std::string fileName);
  ~RegHive();
  RegHive(const RegHive&) = delete;
  RegHive& operator=(const RegHive&) = delete;

  // "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE".
  const std::u16string& RootName() const { return rootName_; }

  // Runs fn on the current keys; its result is returned.
  LONG Read(const std::function<LONG(const RegKeyNode& root)>& fn);
  // Runs fn on the current keys under the cross-process lock; when fn sets
  // changed, the file is replaced before the lock is released. Returns fn's
  // result, or the error that kept the file from being written.
  LONG Write(const std::function<LONG(RegKeyNode& root, bool& changed)>& fn);
  // The file is there but its owner may not write it: the hive of a user without rights.
  bool ReadOnly() const;
  // When the file was last replaced, in FILETIME units (0 when it does not exist).
  ULONGLONG LastWriteTime();
  // Syncs the file, with every process's saves in it, to the disk now.
  DWORD Flush();
  // Syncs what this process saved and has not synced yet.
  void FlushPending();
  // Around a fork: held by the forking thread, so that no other thread's
  // save or sync is half done in the child.
  void LockForFork() { mutex_.lock(); }
  void UnlockAfterFork() { mutex_.unlock(); }

 private:
  struct FileIdentity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    bool operator==(const FileIdentity&) const = default;
  };

  std::string FilePath() const;
  DWORD Refresh(bool holdingLock);
  DWORD Load(const std::string& path, bool holdingLock, bool& retry);
  DWORD Save();
  DWORD LockFile(const std::string& folder);
  void UnlockFile();
  void Forget();
  DWORD FlushLocked(const std::string& path);
  void FlushLater(const std::string& path);
  struct SyncThread;
  void SyncLoop(SyncThread& sync);

  const std::u16string rootName_;
  const std::string fileName_;
  std::mutex mutex_;
  std::unique_ptr<RegKeyNode> root_;
  std::string loadedPath_;  // the file root_ was loaded from; empty when nothing is loaded
  bool loadedAbsent_ = false;
  FileIdentity loadedIdentity_;
  int loadedFd_ = -1;
  int lockFd_ = -1;
  std::string lockPath_;
  pid_t lockPid_ = 0;
  std::string unflushedPath_;  // the file this process replaced since its last sync
  std::optional<std::chrono::steady_clock::time_point> syncDue_;  // when the next lazy sync is due
  std::unique_ptr<SyncThread> syncThread_;
};

RegHive& RegCurrentUserHive();
RegHive& RegLocalMachineHive();
