// A folder of one test's own, made fresh under /tmp and removed
// with everything in it at the end, so that runs never share file names.
#pragma once

#include <string>

class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix = "pelko-test");
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Native() const { return m_native; }
  std::string Native(const std::string& name) const { return m_native + "/" + name; }

  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

 private:
  std::string m_native;
};
