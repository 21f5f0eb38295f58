// Any bytes as iepg.ini (UTF-16, UTF-8 or ANSI, as the profile functions
// decide from the start of the file): read into sites, each address checked.
// No site holds more than 259 characters, and a web address starts with its scheme.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "IepgSiteFile.h"

namespace {

const std::string& NativePath() {
  static const std::string path = [] {
    std::string made = "/tmp/pelko-fuzz-iepg-" + std::to_string(getpid()) + ".ini";
    atexit([] { remove(NativePath().c_str()); });
    return made;
  }();
  return path;
}

CString WindowsPath() {
  CString path(u"C:");
  for (char c : NativePath()) path.AppendChar(c == '/' ? u'\\' : (WCHAR)(unsigned char)c);
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (FILE* file = fopen(NativePath().c_str(), "wb")) {
    fwrite(data, 1, size, file);
    fclose(file);
  }
  for (const IepgSite& site : ReadIepgSites(WindowsPath())) {
    if (site.title.GetLength() > 259 || site.url.GetLength() > 259) __builtin_trap();
    if (IsWebAddress(site.url) && site.url.Left(4).CompareNoCase(u"http") != 0) __builtin_trap();
  }
  return 0;
}
