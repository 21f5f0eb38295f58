// Any bytes as iepg.ini (UTF-16, UTF-8 or ANSI, as the profile functions
// decide from the start of the file): read into sites, each address checked.
// No site holds more than 259 characters, and a web address starts with its scheme.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "IepgSiteFile.h"

namespace {

const std::string& NativePath() {
  static const std::string path = "/tmp/pelko-fuzz-iepg-" + std::to_string(getpid()) + ".ini";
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
  const std::vector<IepgSite> sites = ReadIepgSites(WindowsPath());
  // Gone before the checks: the fuzzer may end the process at any input, with no exit handlers run.
  remove(NativePath().c_str());
  for (const IepgSite& site : sites) {
    if (site.title.GetLength() > 259 || site.url.GetLength() > 259) __builtin_trap();
    if (IsWebAddress(site.url) && site.url.Left(4).CompareNoCase(u"http") != 0) __builtin_trap();
  }
  return 0;
}
