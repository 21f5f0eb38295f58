/*
 * Answers the shell's folder queries: a folder number becomes a native path, which is checked or
 * created on disk and handed back in Windows form. SHGetSpecialFolderPathW is a thin layer over
 * SHGetFolderPathW.
 */
#include "paths/knownfolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "paths/pathmap.h"
#include "paths/xdg.h"

namespace {

// The native folder for a CSIDL; empty when it is not one this layer knows.
std::string NativeFolder(int folder) {
  // The flags share the integer with the folder number: 0x801a becomes 0x001a here.
  switch (folder & ~CSIDL_FLAG_MASK) {
    case CSIDL_PERSONAL: return PelkoXdgDocumentsFolder();
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA: return PelkoXdgDataHome();
    case CSIDL_PROGRAM_FILES: {
      std::string program = PelkoProgramFolder();
      size_t slash = program.find_last_of('/');
      // "/opt/app" gives "/opt", while "/app" gives "/" rather than an empty string.
      return slash == 0 || slash == std::string::npos ? std::string("/") : program.substr(0, slash);
    }
    default: return std::string();
  }
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolders(const std::string& path) {
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    // A plain file of that name also yields EEXIST, so the closing IsFolder decides.
    if (mkdir(path.substr(0, pos).c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return IsFolder(path);
}

}  // namespace

std::string PelkoProgramFolder() {
  const char* configured = std::getenv("PELKO_PROGRAM_DIR");
  if (configured != nullptr && configured[0] == '/') return configured;
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "/";
  // readlink writes no terminator, so the length comes from n.
  std::string path(exe, n);
  size_t slash = path.find_last_of('/');
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

extern "C" HRESULT WINAPI SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path) {
  if (path == nullptr) return E_INVALIDARG;
  path[0] = 0;
  std::string native = NativeFolder(folder);
  if (native.empty()) return E_INVALIDARG;
  std::u16string windows = PelkoFromNativePath(native);
  // The size leaves out the terminator, hence >=. Failing here comes before MakeFolders, so an
  // overlong path creates nothing.
  if (windows.size() >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  bool exists = (folder & CSIDL_FLAG_CREATE) ? MakeFolders(native) : IsFolder(native);
  std::memcpy(path, windows.c_str(), (windows.size() + 1) * sizeof(WCHAR));
  return exists ? S_OK : S_FALSE;
}

extern "C" BOOL WINAPI SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int folder, BOOL create) {
  // S_FALSE is a success code too, so only an exact S_OK shows that the folder exists.
  return SHGetFolderPathW(owner, folder | (create ? CSIDL_FLAG_CREATE : 0), nullptr, SHGFP_TYPE_CURRENT, path) == S_OK;
}
