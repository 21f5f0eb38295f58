// PelkoInstall <program folder>
//
// Does what the Windows installer did, and may run any number of times:
// writes Install_Dir and the DirectX version into the registry and registers
// both filter servers with regsvr32 when they have been built.
//
// Exit status: 0 done; 1 a registry value could not be written; 2 bad
// arguments; 3 the values were written but a filter server's registration failed.
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "filter_registration.h"
#include "install_values.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: PelkoInstall <program folder>\n");
    return 2;
  }
  char resolved[PATH_MAX];
  if (realpath(argv[1], resolved) == nullptr) {
    std::fprintf(stderr, "PelkoInstall: no program folder %s\n", argv[1]);
    return 2;
  }
  const std::string programFolder = resolved;

  if (long error = WriteInstallFolder(programFolder); error != 0) {
    std::fprintf(stderr, "PelkoInstall: cannot write Install_Dir (error %ld)\n", error);
    return 1;
  }
  if (long error = WriteDirectXVersion(); error != 0) {
    std::fprintf(stderr, "PelkoInstall: cannot write the DirectX version (error %ld)\n", error);
    return 1;
  }

  bool failed = false;
  for (const char* module : {PELKO_SOURCE_FILTER_FILE, PELKO_SPLITTER_FILE}) {
    failed = RegisterFilterServer(programFolder, module) == RegistrationResult::Failed || failed;
  }
  return failed ? 3 : 0;
}
