/*
 * Runs regsvr32 as a child process and turns its outcome into a RegistrationResult. Both files are
 * checked before anything is started, so a missing one gives Skipped without a message. After
 * that, anything but exit status 0 gives Failed and a line on stderr.
 */
#include "filter_registration.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/unicode.h"
#include "paths/pathmap.h"

extern char** environ;

RegistrationResult RegisterFilterServer(const std::string& programFolder, const std::string& moduleFile) {
  std::string regsvr32 = programFolder + "/regsvr32";
  std::string module = programFolder + "/" + moduleFile;
  if (access(regsvr32.c_str(), X_OK) != 0 || access(module.c_str(), R_OK) != 0) return RegistrationResult::Skipped;

  // regsvr32 takes the module's path in Windows form, as the installer passed it.
  std::string windowsPath = PelkoUtf16ToUtf8(PelkoFromNativePath(module));
  // argv points into regsvr32 and windowsPath, so both strings must stay alive and unchanged until
  // posix_spawn returns.
  char* argv[] = {regsvr32.data(), const_cast<char*>("/s"), windowsPath.data(), nullptr};
  pid_t pid = 0;
  int error = posix_spawn(&pid, regsvr32.c_str(), nullptr, nullptr, argv, environ);
  // posix_spawn returns the error number itself, hence strerror(error) and not errno.
  if (error != 0) {
    std::fprintf(stderr, "PelkoInstall: cannot start %s: %s\n", regsvr32.c_str(), std::strerror(error));
    return RegistrationResult::Failed;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // A signal can interrupt the wait while the child still runs, so EINTR waits again; other
    // errors give up.
    if (errno != EINTR) {
      std::fprintf(stderr, "PelkoInstall: lost %s: %s\n", regsvr32.c_str(), std::strerror(errno));
      return RegistrationResult::Failed;
    }
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return RegistrationResult::Registered;
  if (WIFEXITED(status)) {
    std::fprintf(stderr, "PelkoInstall: registering %s failed (regsvr32 exit status %d)\n", module.c_str(),
                 WEXITSTATUS(status));
  } else {
    std::fprintf(stderr, "PelkoInstall: registering %s failed (regsvr32 ended by signal %d)\n", module.c_str(),
                 WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  }
  return RegistrationResult::Failed;
}
