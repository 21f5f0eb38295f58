// Each registry test gets a configuration folder of its own, so that the
// hives start empty and the files it looks at are its own.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "base/unicode.h"
#include "registry/registry.h"

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* home = std::getenv("HOME");
    std::string pattern = std::string(home && home[0] ? home : "/tmp") + "/regtest-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string HiveFile(const char* name) const { return dir_ + "/pelko/" + name; }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Writes a hive file the way another process would: a new file renamed over the old.
  void ReplaceFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::string temp = path + ".new";
    std::ofstream(temp, std::ios::binary) << text;
    std::filesystem::rename(temp, path);
  }

  std::string dir_;
};

// Runs body in a child process; true when it returned true there.
inline bool RunInChild(const std::function<bool()>& body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body() ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline LONG SetString(HKEY key, const char16_t* name, std::u16string_view text, DWORD type = REG_SZ) {
  std::u16string data(text);
  return RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                        static_cast<DWORD>((data.size() + 1) * 2));
}

inline LONG SetDword(HKEY key, const char16_t* name, DWORD value) {
  return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
}

// The value's text, or "<error N>".
inline std::string GetString(HKEY key, const char16_t* name) {
  WCHAR buf[512];
  DWORD size = sizeof buf, type = 0;
  LONG error = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  if (error != ERROR_SUCCESS) return "<error " + std::to_string(error) + ">";
  return PelkoUtf16ToUtf8(std::u16string(buf, size / 2 > 0 ? size / 2 - 1 : 0));
}

inline DWORD GetDword(HKEY key, const char16_t* name, DWORD fallback = 0xFFFFFFFF) {
  DWORD value = 0, size = 4, type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD)
    return fallback;
  return value;
}
