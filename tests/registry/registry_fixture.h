// Each registry test gets a configuration folder of its own, so that the
// hives start empty and the files it looks at are its own.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "file_contents.h"
#include "scratch_folder.h"
#include "registry/registry.h"

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<ScratchFolder>("pelko-registry-test");
    dir_ = scratch_->Native();
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  }
  void TearDown() override { scratch_.reset(); }

  std::string HiveFile(const char* name) const { return dir_ + "/pelko/" + name; }


  // Writes a hive file the way another process would: a new file renamed over the old.
  void ReplaceFile(const std::string& path, const std::string& text) {
    mkdir(std::filesystem::path(path).parent_path().c_str(), 0700);
    std::string temp = path + ".new";
    std::ofstream(temp, std::ios::binary) << text;
    std::filesystem::rename(temp, path);
  }

  // Runs a program with its output in out and its error stream in err; its exit status, or -1.
  int RunProgram(const std::vector<std::string>& args, std::string* out = nullptr, std::string* err = nullptr) {
    std::string outFile = dir_ + "/program.out", errFile = dir_ + "/program.err";
    // Everything the child needs is made before the fork: a child of a
    // threaded process may only make calls that are safe in a signal handler.
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
      execv(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (out) *out = ReadWholeFile(outFile);
    if (err) *err = ReadWholeFile(errFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The values of a key as a process that starts now finds them: "name|type|hex" lines.
  std::string DumpKey(const char* hive, const char* key, std::string* err = nullptr) {
    std::string out;
    int status = RunProgram({PELKO_REGDUMP_PROGRAM, hive, key}, &out, err);
    return status == 0 ? out : "<regdump exit " + std::to_string(status) + ">";
  }

  std::unique_ptr<ScratchFolder> scratch_;
  std::string dir_;
};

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
