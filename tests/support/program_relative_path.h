#pragma once
// Files of the source and build trees reach test programs as paths relative to
// the program's own folder, made whole here at run time: no clone's folder is
// then written into a compile command, and the compiler cache serves what one
// clone compiled to every other.
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

inline const char* PelkoProgramRelativePath(const char* relative) {
  static const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  static std::mutex lock;
  static std::set<std::string> paths;  // a set's strings stay put, so their c_str() lives on
  std::string path = (folder / relative).lexically_normal().string();
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  std::lock_guard<std::mutex> hold(lock);
  return paths.insert(std::move(path)).first->c_str();
}
