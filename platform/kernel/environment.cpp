// The environment block, process id and process exit.
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "base/errors.h"
#include "base/unicode.h"
#include "kernel/process.h"

namespace {

// The mutex is never destroyed, so code running during process exit can still use the environment.
std::mutex& EnvironmentLock() {
  static std::mutex& lock = *new std::mutex();
  return lock;
}

bool Lookup(const std::u16string& name, std::u16string& value) {
  std::lock_guard<std::mutex> g(EnvironmentLock());
  const char* found = std::getenv(PelkoUtf16ToUtf8(name).c_str());
  if (found == nullptr) return false;
  // Converted while the lock is held, because a later setenv or unsetenv may invalidate the
  // pointer from getenv.
  value = PelkoUtf8ToUtf16(found);
  return true;
}

}  // namespace

extern "C" DWORD WINAPI GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  std::u16string value;
  if (name == nullptr || !Lookup(name, value)) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  // The size needed counts the terminator, the length returned on success does not: for the value
  // abc, a size of 3 returns 4 and a size of 4 returns 3.
  if (buffer == nullptr || value.size() + 1 > size) return static_cast<DWORD>(value.size() + 1);
  std::copy(value.begin(), value.end(), buffer);
  buffer[value.size()] = 0;
  return static_cast<DWORD>(value.size());
}

extern "C" BOOL WINAPI SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
  if (name == nullptr || name[0] == 0 || std::u16string(name).find(u'=') != std::u16string::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(EnvironmentLock());
  const std::string key = PelkoUtf16ToUtf8(name);
  // A null value removes the variable, while an empty string sets it to empty.
  const int result = value ? setenv(key.c_str(), PelkoUtf16ToUtf8(value).c_str(), 1) : unsetenv(key.c_str());
  if (result != 0) {
    SetLastError(PelkoErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

extern "C" DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size) {
  if (source == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // %NAME% is replaced by its value; an unknown name is left as written.
  const std::u16string text(source);
  std::u16string expanded;
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find(u'%', i);
    const size_t close = open == std::u16string::npos ? open : text.find(u'%', open + 1);
    if (close == std::u16string::npos) {
      expanded += text.substr(i);
      break;
    }
    expanded += text.substr(i, open - i);
    std::u16string value;
    if (close > open + 1 && Lookup(text.substr(open + 1, close - open - 1), value)) {
      expanded += value;
      i = close + 1;
    } else {
      // The closing percent sign is not consumed, since it may open the next name. With X set to 1
      // and no variable named by a blank, 100% %X% first copies the percent sign and the blank,
      // then expands %X%, giving 100% 1.
      expanded += text.substr(open, close - open);
      i = close;
    }
  }
  // Unlike GetEnvironmentVariableW, the result includes the terminator on success too; a buffer
  // that is too small is left untouched.
  const DWORD needed = static_cast<DWORD>(expanded.size() + 1);
  if (destination != nullptr && needed <= size) {
    std::copy(expanded.begin(), expanded.end(), destination);
    destination[expanded.size()] = 0;
  }
  return needed;
}

extern "C" DWORD WINAPI GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }

// Goes through std::exit, so atexit handlers and static destructors run first.
extern "C" void WINAPI ExitProcess(UINT exitCode) { std::exit(static_cast<int>(exitCode)); }
