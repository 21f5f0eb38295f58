// Starting programs with an argument vector, and process handles.
#include "kernel/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "base/unicode.h"
#include "kernel/clock_origin.h"
#include "kernel/commandline.h"
#include "kernel/handles.h"
#include "kernel/process_object.h"
#include "kernel/process_watch.h"
#include "kernel/program_names.h"
#include "kernel/wait.h"
#include "paths/knownfolders.h"
#include "paths/pathmap.h"

extern char** environ;

namespace {

// Process objects by pid, children started here and processes opened by id,
// so that one process has one object (and one watch) while it is known.
struct KnownProcesses {
  // Guards byPid. OpenProcess takes the dispatcher lock while holding this one, so this lock comes
  // first.
  std::mutex lock;
  // Weak, so the map keeps no object alive; OpenProcess sweeps out expired entries when it adds a
  // process.
  std::map<pid_t, std::weak_ptr<PelkoProcessObject>> byPid;
};

// Never destroyed, so threads still running while the program exits find the map and its lock
// intact.
KnownProcesses& Known() {
  static KnownProcesses& known = *new KnownProcesses();
  return known;
}

int OpenPidfd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// A child is reaped by a thread of its own, which records its exit code.
void WatchChild(std::shared_ptr<PelkoProcessObject> process) {
  // The thread's copy of the pointer keeps the object alive until the child is reaped, even when
  // every handle to it is closed.
  std::thread([process] {
    int status = 0;
    while (waitpid(process->pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal has no exit code and gets 128 plus the signal's number: SIGKILL,
    // 9, gives 137.
    const DWORD code = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status))
                                         : static_cast<DWORD>(128 + WTERMSIG(status));
    PelkoProcessEnded(*process, code);
  }).detach();
}

bool IsExecutable(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Only text is lowered, and only its ASCII letters, so the suffix must be passed in lower case.
bool EndsWithNoCase(const std::u16string& text, const std::u16string& suffix) {
  if (text.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    char16_t a = text[text.size() - suffix.size() + i];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (a != suffix[i]) return false;
  }
  return true;
}

// The built program a Windows program name stands for: ".exe" is dropped and
// a bare name is looked for in the program folder. Empty when there is none.
std::string ResolveProgram(const std::u16string& name) {
  std::u16string stem = name;
  if (EndsWithNoCase(stem, u".exe")) stem.resize(stem.size() - 4);
  const bool bare = stem.find_first_of(u"\\/") == std::u16string::npos;
  const std::string native = bare ? PelkoProgramFolder() + "/" + PelkoUtf16ToUtf8(stem)
                                  : PelkoToNativePath(stem.c_str());
  if (IsExecutable(native)) return native;
  // A path is tried again with its ".exe", for a file that really bears it; a bare name is looked
  // for in the program folder alone, never along PATH.
  if (!bare) {
    const std::string asGiven = PelkoToNativePath(name.c_str());
    if (IsExecutable(asGiven)) return asGiven;
  }
  return std::string();
}

// This process's environment with the clock's origin of this moment, which
// the child takes over.
std::vector<std::string> ChildEnvironment() {
  // The "=" belongs to the prefix so that a variable whose name merely starts the same is kept. An
  // inherited origin is left out, or the child would get two.
  const std::string prefix = std::string(kPelkoClockOriginVariable) + "=";
  std::vector<std::string> variables;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::string(*e).compare(0, prefix.size(), prefix) != 0) variables.emplace_back(*e);
  variables.push_back(prefix + PelkoClockOrigin());
  return variables;
}

// Starts a program; returns the process object or null with the last error set.
std::shared_ptr<PelkoProcessObject> Spawn(const std::string& program, const std::vector<std::u16string>& arguments,
                                          const std::string& directory) {
  std::vector<std::string> storage{program};
  for (const auto& a : arguments) storage.push_back(PelkoUtf16ToUtf8(a));
  std::vector<char*> argv;
  // Pointers are taken only once storage is full, since a push_back could move the strings.
  // storage and variables must outlive the posix_spawn call.
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = ChildEnvironment();
  std::vector<char*> envp;
  for (auto& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  pid_t pid = 0;
  // The error comes back as the result, not in errno. PATH is not searched, and the folder change
  // happens in the child alone.
  const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    SetLastError(error == ENOENT ? ERROR_FILE_NOT_FOUND : PelkoErrorFromErrno(error));
    return nullptr;
  }
  auto process = std::make_shared<PelkoProcessObject>();
  process->pid = pid;
  process->pidfd = OpenPidfd(pid);  // not reaped yet, so surely this child
  {
    KnownProcesses& known = Known();
    std::lock_guard<std::mutex> g(known.lock);
    known.byPid[pid] = process;
  }
  // Started last: once this thread reaps the child, its pid can go to another process, so the
  // pidfd must be open by then.
  WatchChild(process);
  return process;
}

// Turns a handle into its process, or null. neededAccess must be wholly contained in the handle's
// rights; 0 asks for none, as GetProcessId does. The static cast holds because Kind was checked.
std::shared_ptr<PelkoProcessObject> LookupProcess(HANDLE handle, DWORD neededAccess) {
  auto object = PelkoLookupHandle(handle);
  if (!object) return nullptr;
  if (object->Kind() != PelkoObjectKind::Process) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  DWORD access = 0;
  if (!PelkoHandleAccess(handle, access)) return nullptr;
  if ((access & neededAccess) != neededAccess) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return std::static_pointer_cast<PelkoProcessObject>(object);
}

bool IsWebAddress(const std::u16string& file) {
  auto startsNoCase = [&](const std::u16string& prefix) {
    if (file.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      char16_t c = file[i];
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  return startsNoCase(u"http://") || startsNoCase(u"https://");
}

// The program that opens documents and addresses: the desktop's opener,
// or PELKO_OPENER when set.
std::string Opener() {
  // Taken as given, with no check that it can be run; a bad value shows up when Spawn fails.
  if (const char* opener = std::getenv("PELKO_OPENER"); opener != nullptr && opener[0] != 0) return opener;
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    const size_t end = folders.find(':', start);
    const std::string candidate = folders.substr(start, end - start) + "/xdg-open";
    if (IsExecutable(candidate)) return candidate;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return std::string();
}

// ShellExecute's work: returns the result code (> 32 on success) and the
// started process, if any.
INT_PTR Execute(LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                std::shared_ptr<PelkoProcessObject>& process) {
  // Four characters ending in "open" is "open" itself, in upper or lower case. Null means the
  // same; other verbs, such as "print", are refused, and so is an empty one.
  if (operation != nullptr && !(std::u16string(operation).size() == 4 && EndsWithNoCase(operation, u"open"))) {
    SetLastError(ERROR_NO_ASSOCIATION);
    return SE_ERR_NOASSOC;
  }
  if (file == nullptr || file[0] == 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return SE_ERR_FNF;
  }
  const std::u16string target(file);
  const std::string folder = directory && directory[0] ? PelkoToNativePath(directory) : std::string();
  if (EndsWithNoCase(target, u".exe")) {
    const std::string program = ResolveProgram(target);
    if (program.empty()) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return SE_ERR_FNF;
    }
    process = Spawn(program, parameters ? PelkoSplitCommandLine(parameters) : std::vector<std::u16string>{}, folder);
  } else {
    std::string document;
    if (!IsWebAddress(target)) {
      document = PelkoToNativePath(file);
      // The stat below runs in this process, whose current folder may differ, so a relative
      // document gets the folder put in front.
      if (!folder.empty() && !document.empty() && document[0] != '/') document = folder + "/" + document;
      struct stat st;
      if (stat(document.c_str(), &st) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return SE_ERR_FNF;
      }
    }
    const std::string opener = Opener();
    if (opener.empty()) {
      SetLastError(ERROR_NO_ASSOCIATION);
      return SE_ERR_NOASSOC;
    }
    // document is still empty only for a web address, which is passed on unchanged; parameters are
    // not used here.
    process = Spawn(opener, {document.empty() ? target : PelkoUtf8ToUtf16(document)}, folder);
  }
  if (!process) return GetLastError() == ERROR_FILE_NOT_FOUND ? SE_ERR_FNF : SE_ERR_ACCESSDENIED;
  SetLastError(ERROR_SUCCESS);
  return 42;
}

}  // namespace

// Finds the program, splits the command line into arguments and leaves the start to Spawn. The
// security attributes, handle inheritance and startup information have no effect.
extern "C" BOOL WINAPI CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES,
                                      LPSECURITY_ATTRIBUTES, BOOL, DWORD creationFlags, LPVOID environment,
                                      LPCWSTR currentDirectory, LPSTARTUPINFOW, LPPROCESS_INFORMATION info) {
  // A process cannot be started suspended, nor with an environment of its own, here.
  if ((creationFlags & 0x00000004) || environment != nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  std::vector<std::u16string> arguments = commandLine ? PelkoSplitCommandLine(commandLine)
                                                      : std::vector<std::u16string>{};
  std::u16string name;
  if (applicationName != nullptr) {
    name = applicationName;
  } else if (!arguments.empty()) {
    name = arguments.front();
  }
  // With no applicationName, "tool.exe -v" gives the name "tool.exe" and the one argument "-v".
  // The first word is dropped even when applicationName is given, since Spawn puts the program's
  // path in its place.
  if (!arguments.empty()) arguments.erase(arguments.begin());  // the program's own name
  if (name.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  const std::string program = ResolveProgram(name);
  if (program.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  auto process = Spawn(program, arguments,
                       currentDirectory ? PelkoToNativePath(currentDirectory) : std::string());
  if (!process) return FALSE;
  // Without info the caller gets no handle to the child, yet WatchChild still reaps it.
  if (info != nullptr) {
    info->hProcess = PelkoInsertHandle(process, PROCESS_ALL_ACCESS);
    info->hThread = PelkoInsertHandle(process, SYNCHRONIZE);
    info->dwProcessId = static_cast<DWORD>(process->pid);
    info->dwThreadId = static_cast<DWORD>(process->pid);
  }
  return TRUE;
}

// Reuses the object known for the pid while that process runs; otherwise opens a pidfd to tell an
// ended process from a new one with the same pid. The inherit flag is ignored.
extern "C" HANDLE WINAPI OpenProcess(DWORD desiredAccess, BOOL, DWORD processId) {
  const pid_t pid = static_cast<pid_t>(processId);
  if (pid == getpid()) return PelkoInsertHandle(PelkoLookupHandle(GetCurrentProcess()), desiredAccess);
  if (pid <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  KnownProcesses& known = Known();
  // Held to the end, so that two threads opening the same pid cannot each make an object for it.
  std::lock_guard<std::mutex> g(known.lock);
  std::shared_ptr<PelkoProcessObject> process;
  if (auto it = known.byPid.find(pid); it != known.byPid.end()) process = it->second.lock();
  bool ended = false;
  if (process) {
    std::lock_guard<std::mutex> d(PelkoDispatcherLock());
    ended = process->exited;
  }
  if (process && !ended) return PelkoInsertHandle(std::move(process), desiredAccess);

  const int pidfd = OpenPidfd(pid);
  if (pidfd < 0) {
    // An ended process is still open while handles to it are.
    if (process) return PelkoInsertHandle(std::move(process), desiredAccess);
    SetLastError(errno == ESRCH ? ERROR_INVALID_PARAMETER : PelkoErrorFromErrno(errno));
    return nullptr;
  }
  // The pid names a process not known yet (or a new one that took an ended one's pid).
  std::erase_if(known.byPid, [](const auto& entry) { return entry.second.expired(); });
  process = std::make_shared<PelkoProcessObject>();
  process->pid = pid;
  process->pidfd = pidfd;
  // The entry is added to byPid only after the watch has started, so a failure leaves no object
  // there whose end nobody would record.
  if (!PelkoProcessWatch::Instance().Start(process)) {
    SetLastError(PelkoErrorFromErrno(errno));
    return nullptr;
  }
  known.byPid[pid] = process;
  return PelkoInsertHandle(std::move(process), desiredAccess);
}

extern "C" BOOL WINAPI TerminateProcess(HANDLE process, UINT exitCode) {
  auto p = LookupProcess(process, PROCESS_TERMINATE);
  if (!p) return FALSE;
  // Leaves at once, with no exit handlers or destructors run; a Linux parent sees only the low 8
  // bits of exitCode.
  if (p->pid == getpid()) _exit(static_cast<int>(exitCode));
  {
    std::lock_guard<std::mutex> g(PelkoDispatcherLock());
    if (p->exited) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // Recorded before the signal is sent, so the mark and the code are in place when the process's
    // end is noted.
    p->terminated = true;
    p->terminateCode = exitCode;
  }
  // Through the pidfd: a process that has ended cannot be mistaken for a
  // later one given the same pid.
  const int result = p->pidfd >= 0 ? static_cast<int>(syscall(SYS_pidfd_send_signal, p->pidfd, SIGKILL, nullptr, 0))
                                   : kill(p->pid, SIGKILL);
  if (result != 0) {
    // errno is read first, before other calls can change it. ESRCH means the process ended after
    // the check above and is answered like one that had already ended; the mark is then taken
    // back.
    const DWORD error = errno == ESRCH ? ERROR_ACCESS_DENIED : PelkoErrorFromErrno(errno);
    std::lock_guard<std::mutex> g(PelkoDispatcherLock());
    p->terminated = false;
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

extern "C" BOOL WINAPI GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  auto p = LookupProcess(process, 0);
  if (!p) return FALSE;
  if (exitCode == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // exited and exitCode are read under one lock, as a pair. A running process is no failure: it
  // gives TRUE and STILL_ACTIVE.
  std::lock_guard<std::mutex> g(PelkoDispatcherLock());
  *exitCode = p->exited ? p->exitCode : STILL_ACTIVE;
  return TRUE;
}

extern "C" DWORD WINAPI GetProcessId(HANDLE process) {
  auto p = LookupProcess(process, 0);
  return p ? static_cast<DWORD>(p->pid) : 0;
}

extern "C" BOOL WINAPI SetPriorityClass(HANDLE process, DWORD priorityClass) {
  auto p = LookupProcess(process, 0);
  if (!p) return FALSE;
  int nice;
  // A lower nice value gets more processor time: HIGH becomes -10, IDLE 19. An unknown class
  // returns before anything is stored.
  switch (priorityClass) {
    case IDLE_PRIORITY_CLASS: nice = 19; break;
    case BELOW_NORMAL_PRIORITY_CLASS: nice = 5; break;
    case NORMAL_PRIORITY_CLASS: nice = 0; break;
    case ABOVE_NORMAL_PRIORITY_CLASS: nice = -5; break;
    case HIGH_PRIORITY_CLASS: nice = -10; break;
    case REALTIME_PRIORITY_CLASS: nice = -15; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
  {
    // Stored whatever setpriority answers below, so GetPriorityClass gives back the class asked
    // for rather than the one in effect.
    std::lock_guard<std::mutex> g(PelkoDispatcherLock());
    p->priorityClass = priorityClass;
  }
  // Best effort: raising the priority may be refused, as a limited user's would be.
  setpriority(PRIO_PROCESS, static_cast<id_t>(p->pid), nice);
  return TRUE;
}

extern "C" DWORD WINAPI GetPriorityClass(HANDLE process) {
  auto p = LookupProcess(process, 0);
  if (!p) return 0;
  std::lock_guard<std::mutex> g(PelkoDispatcherLock());
  return p->priorityClass;
}

BOOL PelkoProgramExists(LPCWSTR name) {
  return name != nullptr && name[0] != 0 && !ResolveProgram(std::u16string(name)).empty();
}

extern "C" HINSTANCE WINAPI ShellExecuteW(HWND, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters,
                                          LPCWSTR directory, INT) {
  // Dropped on return: the caller gets no handle, and the child's watch thread still reaps it.
  std::shared_ptr<PelkoProcessObject> process;
  return reinterpret_cast<HINSTANCE>(Execute(operation, file, parameters, directory, process));
}

extern "C" BOOL WINAPI ShellExecuteExW(SHELLEXECUTEINFOW* info) {
  if (info == nullptr || info->cbSize != sizeof(SHELLEXECUTEINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::shared_ptr<PelkoProcessObject> process;
  const INT_PTR result = Execute(info->lpVerb, info->lpFile, info->lpParameters, info->lpDirectory, process);
  info->hInstApp = reinterpret_cast<HINSTANCE>(result);
  // Cleared before the result is looked at, so a failed start leaves no stale handle for the
  // caller to close.
  info->hProcess = nullptr;
  if (result <= 32) return FALSE;
  if ((info->fMask & SEE_MASK_NOCLOSEPROCESS) && process) info->hProcess = PelkoInsertHandle(process, PROCESS_ALL_ACCESS);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
