// regsvr32 [/s] [/u] module: loads the module and calls its
// DllRegisterServer (or, with /u, DllUnregisterServer). Exit code 0 on
// success; otherwise a message (unless /s) and a non-zero code.
#include <cstdio>
#include <string>

#include "objbase.h"

namespace {

enum ExitCode { kOk = 0, kBadArguments = 1, kLoadFailed = 3, kNoEntryPoint = 4, kCallFailed = 5 };

// letter must be lower case, since the capital is computed from it: 's' - 'a' + 'A' is 'S'. The
// test of arg[2] keeps longer arguments such as "/tmp/x.so" from passing as switches.
bool IsSwitch(const char* arg, char letter) {
  return (arg[0] == '/' || arg[0] == '-') && (arg[1] == letter || arg[1] == letter - 'a' + 'A') && arg[2] == 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool silent = false;
  bool unregister = false;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (IsSwitch(argv[i], 's')) {
      silent = true;
    } else if (IsSwitch(argv[i], 'u')) {
      unregister = true;
    } else if (file == nullptr) {
      file = argv[i];
    } else {
      // A second file name makes the command line ambiguous, so it ends in the usage message as a
      // missing one does.
      file = nullptr;
      break;
    }
  }
  if (file == nullptr) {
    if (!silent) std::fprintf(stderr, "Usage: regsvr32 [/u] [/s] dllname\n");
    return kBadArguments;
  }

  std::u16string path = PelkoUtf8ToUtf16(file);
  HMODULE module = LoadLibraryW(path.c_str());
  if (module == nullptr) {
    if (!silent) {
      std::fprintf(stderr, "The module \"%s\" failed to load (error %u).\n", file,
                   static_cast<unsigned>(GetLastError()));
    }
    return kLoadFailed;
  }
  const char* entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto entry = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(GetProcAddress(module, entryName));
  if (entry == nullptr) {
    if (!silent) {
      std::fprintf(stderr, "The module \"%s\" was loaded but the entry-point %s was not found.\n", file, entryName);
    }
    FreeLibrary(module);
    return kNoEntryPoint;
  }
  // The entry point may use COM, so COM is started on this thread first. Any success code, S_FALSE
  // included, must be matched by one CoUninitialize, and a failure by none.
  HRESULT coInit = CoInitialize(nullptr);
  HRESULT hr = entry();
  if (SUCCEEDED(coInit)) CoUninitialize();
  // The module is released after the call and after COM has shut down, because its code may be
  // needed until then. hr is a plain number and outlives it.
  FreeLibrary(module);
  if (FAILED(hr)) {
    if (!silent) {
      std::fprintf(stderr, "The module \"%s\" was loaded but the call to %s failed with error code 0x%08X.\n", file,
                   entryName, static_cast<unsigned>(hr));
    }
    return kCallFailed;
  }
  if (!silent) std::printf("%s in %s succeeded.\n", entryName, file);
  return kOk;
}
