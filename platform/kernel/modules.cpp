/*
 * Provides the Windows module calls on top of dlopen. An HMODULE is the address of a Module
 * record, kept in one table with one record for each library dlopen has returned. A Windows name
 * is turned into candidate files, the first suitable one is resolved to its real path and opened,
 * and Remember finds or creates its record. The record counts LoadLibrary calls, and FreeLibrary
 * uses that count to decide when the record goes. Lookups by name or address add a record without
 * a load, so they don't entitle the caller to a FreeLibrary.
 */
#include "kernel/modules.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "base/codepage.h"
#include "base/errors.h"
#include "base/unicode.h"
#include "paths/knownfolders.h"
#include "paths/pathmap.h"

namespace {

struct Module {
  void* library;
  std::string path;
  int loads;  // LoadLibrary calls not yet matched by FreeLibrary
};

struct Modules {
  std::mutex lock;
  // dlopen returns the same pointer for a library that is already loaded, so loading it twice
  // leads to the same record and the same HMODULE.
  std::map<void*, Module*> byLibrary;
};

Modules& Table() {
  static Modules& modules = *new Modules();
  return modules;
}

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ExecutablePath() {
  char buffer[4096];
  // readlink doesn't terminate the text, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// Only the text is lowered, so the suffix must be given in lower case.
bool EndsWithNoCase(const std::string& text, const char* suffix) {
  const size_t n = std::char_traits<char>::length(suffix);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != suffix[i]) return false;
  }
  return true;
}

// The files a Windows module name may stand for, in the order they are tried:
// "<folder>/<stem>.so", "<folder>/lib<stem>.so", then the name as given.
std::vector<std::string> Candidates(const WCHAR* windowsName) {
  const std::string native = PelkoToNativePath(windowsName);
  const size_t slash = native.find_last_of('/');
  // Suppose the native name is "Foo.DLL" without a folder: the candidates are "Foo.so" and
  // "libFoo.so" in the program folder, then "Foo.DLL" itself. The case of the stem is kept.
  const std::string folder = slash == std::string::npos ? PelkoProgramFolder() : native.substr(0, slash);
  std::string stem = slash == std::string::npos ? native : native.substr(slash + 1);
  for (const char* extension : {".dll", ".ax", ".exe", ".ocx", ".so"}) {
    if (EndsWithNoCase(stem, extension)) {
      stem.resize(stem.size() - std::char_traits<char>::length(extension));
      // One extension is removed at most: "a.ax.dll" becomes "a.ax".
      break;
    }
  }
  std::vector<std::string> candidates;
  // The stem is empty for a name such as ".dll" or one ending in a slash; then only the name
  // itself is tried.
  if (!stem.empty()) {
    candidates.push_back(folder + "/" + stem + ".so");
    candidates.push_back(folder + "/lib" + stem + ".so");
  }
  candidates.push_back(native);
  return candidates;
}

// Adds loads to the known record, or creates one; a known record keeps its first path. Pass 1 for
// a LoadLibrary and 0 for a mere lookup. It takes the table's lock, so it must not be called with
// that lock held.
Module* Remember(void* library, const std::string& path, int loads) {
  Modules& m = Table();
  std::lock_guard<std::mutex> g(m.lock);
  auto it = m.byLibrary.find(library);
  if (it != m.byLibrary.end()) {
    it->second->loads += loads;
    return it->second;
  }
  auto* module = new Module{library, path, loads};
  m.byLibrary.emplace(library, module);
  return module;
}

Module* Find(HMODULE handle) {
  Modules& m = Table();
  std::lock_guard<std::mutex> g(m.lock);
  for (auto& entry : m.byLibrary) {
    // The handle is only compared with known records and never followed, so an unknown value gives
    // null.
    if (reinterpret_cast<HMODULE>(entry.second) == handle) return entry.second;
  }
  return nullptr;
}

Module* ProgramModule() {
  // dlopen with a null name gives the program itself. The record is made on first use and stands
  // for a null HMODULE in the functions that accept one.
  static Module* program = Remember(dlopen(nullptr, RTLD_NOW), ExecutablePath(), 1);
  return program;
}

}  // namespace

std::string PelkoFindModuleFile(const WCHAR* windowsName) {
  if (windowsName == nullptr || windowsName[0] == 0) return std::string();
  for (const std::string& candidate : Candidates(windowsName)) {
    if (IsFile(candidate)) return candidate;
  }
  return std::string();
}

std::string PelkoModulePath(HMODULE module) {
  if (module == nullptr) return ProgramModule()->path;
  Module* m = Find(module);
  return m ? m->path : std::string();
}

HMODULE PelkoModuleFromAddress(const void* address) {
  Dl_info info;
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return nullptr;
  // With RTLD_NOLOAD this only finds a library that is already loaded, but it still counts a
  // reference, which the dlclose below gives back.
  void* library = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return nullptr;
  dlclose(library);
  std::string path = info.dli_fname;
  // A name without a slash is taken to be the program itself.
  if (path.empty() || path.find('/') == std::string::npos) return reinterpret_cast<HMODULE>(ProgramModule());
  char resolved[4096];
  if (realpath(path.c_str(), resolved)) path = resolved;
  return reinterpret_cast<HMODULE>(Remember(library, path, 0));
}

extern "C" HMODULE WINAPI LoadLibraryExW(LPCWSTR fileName, HANDLE, DWORD) {
  if (fileName == nullptr || fileName[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::string file = PelkoFindModuleFile(fileName);
  if (file.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  char resolved[4096];
  const std::string path = realpath(file.c_str(), resolved) ? resolved : file;
  // RTLD_NOW makes a missing symbol fail here and not at a later call; RTLD_LOCAL keeps the
  // library's symbols from resolving references in libraries loaded afterwards. The reference
  // taken here is the one FreeLibrary closes.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    // The file is there but cannot be loaded (missing symbol, wrong format).
    std::fprintf(stderr, "LoadLibrary: %s\n", dlerror());
    SetLastError(ERROR_BAD_FORMAT);
    return nullptr;
  }
  return reinterpret_cast<HMODULE>(Remember(library, path, 1));
}

extern "C" HMODULE WINAPI LoadLibraryW(LPCWSTR fileName) { return LoadLibraryExW(fileName, nullptr, 0); }

extern "C" HMODULE WINAPI LoadLibraryA(LPCSTR fileName) {
  if (fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const int n = MultiByteToWideChar(CP_ACP, 0, fileName, -1, nullptr, 0);
  std::u16string wide(n > 0 ? n : 1, u'\0');
  MultiByteToWideChar(CP_ACP, 0, fileName, -1, wide.data(), n);
  return LoadLibraryW(wide.c_str());
}

extern "C" HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName) {
  if (moduleName == nullptr) return reinterpret_cast<HMODULE>(ProgramModule());
  for (const std::string& candidate : Candidates(moduleName)) {
    if (!IsFile(candidate)) continue;
    char resolved[4096];
    const std::string path = realpath(candidate.c_str(), resolved) ? resolved : candidate;
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    // A file that exists but isn't loaded doesn't end the search; a later candidate may be.
    if (library == nullptr) continue;
    dlclose(library);  // NOLOAD counted a reference; GetModuleHandle takes none
    return reinterpret_cast<HMODULE>(Remember(library, path, 0));
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

extern "C" FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName) {
  Module* m = module == nullptr ? ProgramModule() : Find(module);
  if (m == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Exports by ordinal do not exist in ELF.
  if (procName == nullptr || reinterpret_cast<uintptr_t>(procName) < 0x10000) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* symbol = dlsym(m->library, procName);
  if (symbol == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

extern "C" BOOL WINAPI FreeLibrary(HMODULE module) {
  // Fetched before the lock is taken: the first call goes through Remember, which locks the same
  // mutex and would deadlock.
  Module* program = ProgramModule();
  Modules& m = Table();
  void* library = nullptr;
  {
    std::lock_guard<std::mutex> g(m.lock);
    for (auto it = m.byLibrary.begin(); it != m.byLibrary.end(); ++it) {
      Module* entry = it->second;
      if (reinterpret_cast<HMODULE>(entry) != module) continue;
      if (entry->loads <= 0) break;  // never loaded by LoadLibrary: nothing to release
      library = entry->library;
      // After the last load the record is deleted and its HMODULE becomes unknown. The program's
      // record stays, as ProgramModule keeps a pointer to it.
      if (--entry->loads == 0 && entry != program) {
        m.byLibrary.erase(it);
        delete entry;
      }
      break;
    }
  }
  if (library == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Called without the lock, because the library's destructors may call module functions
  // themselves.
  dlclose(library);
  return TRUE;
}

extern "C" DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  const std::string path = PelkoModulePath(module);
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (fileName == nullptr || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const std::u16string windowsPath = PelkoFromNativePath(path);
  // The text and its terminator must both fit. A path of 10 characters needs a size of 11; with a
  // size of 5, four characters and a terminator are written and 5 is returned. On success the
  // returned length leaves out the terminator, so a result equal to size means the path was cut.
  if (windowsPath.size() >= size) {
    std::copy(windowsPath.begin(), windowsPath.begin() + (size - 1), fileName);
    fileName[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::copy(windowsPath.begin(), windowsPath.end(), fileName);
  fileName[windowsPath.size()] = 0;
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(windowsPath.size());
}
