#include "registry/reghive.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <utility>

#include "base/errors.h"
#include "paths/pathmap.h"
#include "paths/private_folder.h"
#include "paths/xdg.h"
#include "registry/regfile.h"
#include "registry/registry.h"

namespace {

std::string RegistryFolder() { return PelkoXdgConfigHome() + "/pelko"; }

// Saves made within this time of one another reach the disk in one sync.
constexpr auto kFlushDelay = std::chrono::seconds(1);

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// What a system crash leaves of a replaced file whose pages never reached
// the disk: nothing, or blocks of zeros. A hive file starts with its header.
bool LooksTorn(const std::string& text) { return text.empty() || text[0] == '\0'; }

// The registry folder may be used only when no one else can have planted a
// hive there (HKCR names the libraries COM loads). A folder that does not
// exist yet holds nothing to read; a write makes it.
DWORD CheckFolder(const std::string& folder, bool make) {
  struct stat st;
  if (!make && lstat(folder.c_str(), &st) != 0 && errno == ENOENT) return ERROR_SUCCESS;
  const std::string problem = PelkoPrivateFolderProblem(folder, 022, make);
  if (problem.empty()) return ERROR_SUCCESS;
  // Said once for each folder, not at every call.
  static std::mutex lock;
  static std::string& reported = *new std::string();
  std::lock_guard<std::mutex> guard(lock);
  if (reported != folder) {
    reported = folder;
    std::fprintf(stderr, "pelko: the registry folder %s is not used: %s. Settings are neither read nor saved.\n",
                 folder.c_str(), problem.c_str());
  }
  return ERROR_ACCESS_DENIED;
}

// A writer killed inside a save leaves its "<file>.tmp-<pid>". No save runs
// while the lock is held, so such a file of a process that is gone is stale.
void RemoveStaleTempFiles(const std::string& folder, const std::string& fileName) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  const std::string prefix = fileName + ".tmp-";
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(prefix) || name.size() == prefix.size() || name.size() > prefix.size() + 9) continue;
    pid_t pid = 0;
    bool digits = true;
    for (char c : name.substr(prefix.size())) {
      digits = digits && c >= '0' && c <= '9';
      pid = pid * 10 + (c - '0');
    }
    if (digits && pid > 0 && kill(pid, 0) != 0 && errno == ESRCH) unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
}

bool ReadAll(int fd, std::string& out) {
  out.clear();
  char buf[65536];
  while (true) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buf, n);
  }
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += n;
  }
  return true;
}

// A name for the copy of a damaged file that no earlier copy has taken.
std::string DamagedCopyName(const std::string& path) {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string base = path + ".damaged-" + stamp;
  std::string name = base;
  for (int n = 2; access(name.c_str(), F_OK) == 0; ++n) name = base + "-" + std::to_string(n);
  return name;
}

// Damage waits here until the program takes it for its user.
std::mutex& DamageLock() {
  static std::mutex& lock = *new std::mutex();
  return lock;
}
std::vector<PelkoRegistryDamage>& PendingDamage() {
  static std::vector<PelkoRegistryDamage>& pending = *new std::vector<PelkoRegistryDamage>();
  return pending;
}

void ReportDamage(const std::string& path, const std::string& copy, bool copied, const RegFileDamage& damage) {
  {
    std::lock_guard<std::mutex> guard(DamageLock());
    PendingDamage().push_back({PelkoFromNativePath(path), copied ? PelkoFromNativePath(copy) : u"", damage.count});
  }
  std::fprintf(stderr, "pelko: registry file %s is damaged; %zu line(s) skipped, the rest was loaded.\n", path.c_str(),
               damage.count);
  if (copied) {
    std::fprintf(stderr, "pelko: the damaged file was kept as %s\n", copy.c_str());
  } else {
    std::fprintf(stderr, "pelko: could not keep a copy of the damaged file as %s\n", copy.c_str());
  }
  for (const auto& d : damage.lines) {
    std::fprintf(stderr, "pelko:   line %d (%s): %s\n", d.line, d.reason.c_str(), RegDamageText(d).c_str());
  }
  if (damage.count > damage.lines.size()) {
    std::fprintf(stderr, "pelko:   and %zu more line(s)\n", damage.count - damage.lines.size());
  }
}

}  // namespace

std::vector<PelkoRegistryDamage> PelkoTakeRegistryDamage() {
  std::lock_guard<std::mutex> guard(DamageLock());
  return std::exchange(PendingDamage(), {});
}

RegHive::RegHive(std::u16string rootName, std::string fileName)
    : rootName_(std::move(rootName)), fileName_(std::move(fileName)), root_(std::make_unique<RegKeyNode>(rootName_)) {}

std::string RegHive::FilePath() const { return RegistryFolder() + "/" + fileName_; }

void RegHive::Forget() {
  loadedPath_.clear();
  loadedAbsent_ = false;
  if (loadedFd_ >= 0) close(loadedFd_);
  loadedFd_ = -1;
}

RegHive::~RegHive() = default;

LONG RegHive::Read(const std::function<LONG(const RegKeyNode&)>& fn) {
  std::lock_guard<std::mutex> guard(mutex_);
  DWORD error = Refresh(false);
  if (error != ERROR_SUCCESS) return error;
  return fn(*root_);
}

LONG RegHive::Write(const std::function<LONG(RegKeyNode&, bool&)>& fn) {
  std::lock_guard<std::mutex> guard(mutex_);
  DWORD error = LockFile(RegistryFolder());
  if (error != ERROR_SUCCESS) return error;
  error = Refresh(true);
  LONG result = error;
  if (error == ERROR_SUCCESS) {
    bool changed = false;
    result = fn(*root_, changed);
    if (changed) {
      error = ReadOnly() ? ERROR_ACCESS_DENIED : Save();
      if (error != ERROR_SUCCESS) {
        Forget();  // the keys in memory are ahead of the file: reload them
        result = error;
      }
    }
  }
  UnlockFile();
  return result;
}

// Checked by its mode, not by access(), which answers yes to root for any file.
bool RegHive::ReadOnly() const {
  struct stat st;
  return stat(FilePath().c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

ULONGLONG RegHive::LastWriteTime() {
  struct stat st;
  if (stat(FilePath().c_str(), &st) != 0) return 0;
  const ULONGLONG kEpochDifference = 11644473600ULL;  // 1601-01-01 to 1970-01-01, in seconds
  return (static_cast<ULONGLONG>(st.st_mtim.tv_sec) + kEpochDifference) * 10000000ULL + st.st_mtim.tv_nsec / 100;
}

DWORD RegHive::LockFile(const std::string& folder) {
  std::string lockPath = folder + "/" + fileName_ + ".lock";
  // A forked child shares its parent's open lock file, and with it the lock: it needs its own.
  if (lockFd_ >= 0 && (lockPath != lockPath_ || lockPid_ != getpid())) {
    close(lockFd_);
    lockFd_ = -1;
  }
  // Checked (and made again, if someone removed it) at every write.
  DWORD error = CheckFolder(folder, true);
  if (error != ERROR_SUCCESS) return error;
  if (lockFd_ < 0) {
    lockFd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) return PelkoErrorFromErrno(errno);
    lockPath_ = lockPath;
    lockPid_ = getpid();
  }
  while (flock(lockFd_, LOCK_EX) != 0) {
    if (errno != EINTR) return PelkoErrorFromErrno(errno);
  }
  return ERROR_SUCCESS;
}

void RegHive::UnlockFile() { flock(lockFd_, LOCK_UN); }

DWORD RegHive::Refresh(bool holdingLock) {
  std::string path = FilePath();
  DWORD folderError = CheckFolder(RegistryFolder(), false);
  if (folderError != ERROR_SUCCESS) {
    Forget();
    return folderError;
  }
  while (true) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return PelkoErrorFromErrno(errno);
      if (loadedPath_ == path && loadedAbsent_) return ERROR_SUCCESS;
      Forget();
      root_ = std::make_unique<RegKeyNode>(rootName_);
      loadedPath_ = path;
      loadedAbsent_ = true;
      return ERROR_SUCCESS;
    }
    FileIdentity now{st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
    if (loadedPath_ == path && !loadedAbsent_ && now == loadedIdentity_) return ERROR_SUCCESS;
    bool retry = false;
    DWORD error = Load(path, holdingLock, retry);
    if (!retry) return error;
  }
}

DWORD RegHive::Load(const std::string& path, bool holdingLock, bool& retry) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    retry = errno == ENOENT;  // replaced between stat and open
    return PelkoErrorFromErrno(errno);
  }
  struct stat st;
  std::string text;
  if (fstat(fd, &st) != 0 || !ReadAll(fd, text)) {
    DWORD error = PelkoErrorFromErrno(errno);
    close(fd);
    return error;
  }
  if (LooksTorn(text)) {
    const int last = open((path + ".last").c_str(), O_RDONLY | O_CLOEXEC);
    std::string lastText;
    if (last >= 0 && ReadAll(last, lastText) && !LooksTorn(lastText)) text = std::move(lastText);
    if (last >= 0) close(last);
  }
  auto root = std::make_unique<RegKeyNode>(rootName_);
  RegFileDamage damage = RegParseText(text, rootName_, *root);

  Forget();
  root_ = std::move(root);
  loadedPath_ = path;
  loadedFd_ = fd;
  loadedIdentity_ = {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
  if (damage.empty()) return ERROR_SUCCESS;

  // Damage is dealt with once, under the lock, by the first process that
  // finds it: keep the file aside, report, write back what was loaded.
  if (!holdingLock) {
    DWORD error = LockFile(RegistryFolder());
    if (error != ERROR_SUCCESS) return error;
    struct stat again;
    bool unchanged = stat(path.c_str(), &again) == 0 && again.st_dev == st.st_dev && again.st_ino == st.st_ino;
    if (!unchanged) {
      UnlockFile();
      retry = true;  // another process repaired or replaced it
      return ERROR_SUCCESS;
    }
  }
  std::string copy = DamagedCopyName(path);
  bool copied = false;
  int out = open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out >= 0) {
    copied = WriteAll(out, text) && fsync(out) == 0;
    close(out);
  }
  ReportDamage(path, copy, copied, damage);
  DWORD error = copied ? Save() : ERROR_SUCCESS;  // without a copy, the damaged file stays as it is
  if (!holdingLock) UnlockFile();
  return error;
}

DWORD RegHive::Save() {
  std::string path = FilePath();
  RemoveStaleTempFiles(RegistryFolder(), fileName_);
  std::string temp = path + ".tmp-" + std::to_string(getpid());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return PelkoErrorFromErrno(errno);
  // The first save after a sync keeps the synced file as "<file>.last" (EEXIST:
  // one is kept already; ENOENT: there is no file yet). A journalling file
  // system commits the link no later than the rename that follows it.
  link(path.c_str(), (path + ".last").c_str());
  struct stat st;
  if (!WriteAll(fd, RegFormatText(*root_, rootName_)) || rename(temp.c_str(), path.c_str()) != 0 ||
      fstat(fd, &st) != 0) {
    DWORD error = PelkoErrorFromErrno(errno);
    close(fd);
    unlink(temp.c_str());
    return error;
  }
  if (loadedFd_ >= 0) close(loadedFd_);
  loadedFd_ = fd;
  loadedPath_ = path;
  loadedAbsent_ = false;
  loadedIdentity_ = {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
  FlushLater(path);
  return ERROR_SUCCESS;
}

// The waker of this process's sync thread. A forked child inherits its
// parent's copy, whose waiting thread is not in the child.
struct RegHive::SyncThread {
  pid_t pid = getpid();
  std::condition_variable wake;
  std::atomic<bool> started = false;
};

void RegHive::FlushLater(const std::string& path) {
  unflushedPath_ = path;
  const bool threadHere = syncThread_ && syncThread_->pid == getpid();
  if (!syncDue_) {
    syncDue_ = std::chrono::steady_clock::now() + kFlushDelay;
    if (threadHere) syncThread_->wake.notify_one();
  }
  if (threadHere) return;
  // The parent's waker is left alone: its condition still counts the
  // parent's waiter, so using it here could wait for a thread that is not.
  if (syncThread_) (void)syncThread_.release();
  syncThread_ = std::make_unique<SyncThread>();
  // One thread for the life of the process, waiting on mutex_ between
  // syncs: a thread that is starting or ending may be inside the allocator
  // just as another thread forks, and the child would find it locked.
  SyncThread* sync = syncThread_.get();
  std::thread([this, sync] {
    sync->started = true;
    sync->started.notify_one();
    SyncLoop(*sync);
  }).detach();
  sync->started.wait(false);
  static const bool atExit = [] {
    return std::atexit([] {
      RegCurrentUserHive().FlushPending();
      RegLocalMachineHive().FlushPending();
    }) == 0;
  }();
  (void)atExit;
}

void RegHive::SyncLoop(SyncThread& sync) {
  pthread_setname_np(pthread_self(), "registry");
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (!syncDue_) {
      sync.wake.wait(lock);
      continue;
    }
    if (sync.wake.wait_until(lock, *syncDue_) == std::cv_status::no_timeout) continue;
    syncDue_.reset();
    // A failed sync is tried again at the next save, RegFlushKey or exit.
    if (!unflushedPath_.empty()) FlushLocked(unflushedPath_);
  }
}

DWORD RegHive::Flush() {
  std::lock_guard<std::mutex> guard(mutex_);
  return FlushLocked(unflushedPath_.empty() ? FilePath() : unflushedPath_);
}

void RegHive::FlushPending() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (!unflushedPath_.empty()) FlushLocked(unflushedPath_);
}

// Syncs the file at path, whoever saved it. With mutex_ held; under the file
// lock, so that no save is between its link and its rename.
DWORD RegHive::FlushLocked(const std::string& path) {
  const std::string folder = FolderOf(path);
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) {  // removed with all that was saved in it
    if (path == unflushedPath_) unflushedPath_.clear();
    return ERROR_SUCCESS;
  }
  DWORD error = LockFile(folder);
  if (error != ERROR_SUCCESS) return error;
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file >= 0 && fsync(file) != 0) error = PelkoErrorFromErrno(errno);
  if (file >= 0) close(file);
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0 && fsync(dir) != 0 && error == ERROR_SUCCESS) error = PelkoErrorFromErrno(errno);
  if (dir >= 0) close(dir);
  if (error == ERROR_SUCCESS) {
    unlink((path + ".last").c_str());
    if (path == unflushedPath_) unflushedPath_.clear();
  }
  UnlockFile();
  return error;
}

// Never destroyed: threads still running at exit may use the registry.
namespace {

// A fork while another thread is inside the hive (a save, the lazy sync)
// would leave the child's copy of its lock held for ever: fork waits for it.
template <RegHive& (*Hive)()>
RegHive* HeldAcrossFork(RegHive* hive) {
  pthread_atfork([] { Hive().LockForFork(); }, [] { Hive().UnlockAfterFork(); }, [] { Hive().UnlockAfterFork(); });
  return hive;
}

}  // namespace

RegHive& RegCurrentUserHive() {
  static RegHive* hive = HeldAcrossFork<RegCurrentUserHive>(new RegHive(u"HKEY_CURRENT_USER", "user.reg"));
  return *hive;
}

RegHive& RegLocalMachineHive() {
  static RegHive* hive = HeldAcrossFork<RegLocalMachineHive>(new RegHive(u"HKEY_LOCAL_MACHINE", "machine.reg"));
  return *hive;
}
