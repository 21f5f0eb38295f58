#include "scratch_folder.h"

#include "file_contents.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

ScratchFolder::ScratchFolder(const std::string& prefix) {
  // Under /tmp, not $TMPDIR: test programs run with a temp folder deep in the
  // build tree, and a socket made in a scratch folder must keep its path
  // within the 107 characters a socket address holds.
  std::string pattern = "/tmp/" + prefix + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder " + pattern);
  m_native = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(m_native, ignored);
}

void ScratchFolder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream(Native(name), std::ios::binary | std::ios::trunc) << bytes;
}

std::string ScratchFolder::Read(const std::string& name) const { return ReadWholeFile(Native(name)); }
