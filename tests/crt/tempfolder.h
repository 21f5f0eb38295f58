// A fresh folder per test, named in Windows form for the calls under test.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "paths/pathmap.h"

class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/pelko-crt-XXXXXX";
    native_ = mkdtemp(pattern);
  }
  ~TempFolder() { std::filesystem::remove_all(native_); }

  std::string Native(const std::string& name) const { return native_ + "/" + name; }
  std::u16string Windows(const std::string& name) const { return PelkoFromNativePath(Native(name)); }

  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Native(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Native(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string native_;
};
