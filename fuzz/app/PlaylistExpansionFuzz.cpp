// Any bytes as an m3u, pls or asx list (the first byte picks which) beside a
// second list that names it back and a link to their folder: the expansion
// ends, and every entry it gives is a path of a usable length.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "PlaylistExpansion.h"
#include "paths/pathmap.h"

namespace {

std::string g_folder;

void RemoveFolder() { std::filesystem::remove_all(g_folder); }

const std::string& Folder() {
  if (g_folder.empty()) {
    char name[] = "/tmp/pelko-fuzz-playlist-XXXXXX";
    if (mkdtemp(name) == nullptr) __builtin_trap();
    g_folder = name;
    atexit(RemoveFolder);
    std::ofstream(g_folder + "/other.m3u", std::ios::binary) << "list.m3u\nlist.pls\nlist.asx\nother.ksv\n";
    // A link to the folder itself: lists reach themselves under ever longer names.
    if (symlink(".", (g_folder + "/here").c_str()) != 0) __builtin_trap();
  }
  return g_folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const kExtensions[] = {".m3u", ".pls", ".asx"};
  const std::string native = Folder() + "/list" + kExtensions[data[0] % 3];
  std::ofstream(native, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data + 1),
                                                                   static_cast<std::streamsize>(size - 1));
  CStringList given, result;
  given.AddTail(CString(PelkoFromNativePath(native).c_str()));
  CPlaylistExpansion().Expand(given, result);
  for (POSITION pos = result.GetHeadPosition(); pos != nullptr;) {
    const CString& entry = result.GetNext(pos);
    if (entry.IsEmpty() || entry.GetLength() > CPlaylistExpansion::kMaxPathLength) __builtin_trap();
  }
  std::filesystem::remove(native);
  return 0;
}
