/*
 * Splits, joins and normalises Windows paths as UTF-16 text, without asking whether the path
 * exists. Both splitting calls cut the path up with Split; they differ in that one shortens long
 * parts and the other refuses them. _wfullpath completes a path from the current folder where
 * needed, then rebuilds it name by name.
 */
#include "crt/wpath.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "paths/pathmap.h"

namespace {

bool IsSeparator(WCHAR c) { return c == u'\\' || c == u'/'; }

struct PathParts {
  std::u16string drive, dir, fname, ext;
};

// Takes the drive off first, then the folder, then the extension, so a dot in a folder name cannot
// start the extension. "C:\a.b\foo.tar.gz" gives "C:", "\a.b\", "foo.tar" and ".gz". Joined again
// in that order, the parts give the input.
PathParts Split(const WCHAR* path) {
  PathParts parts;
  std::u16string rest(path);
  if (rest.size() >= 2 && rest[1] == u':') {
    parts.drive = rest.substr(0, 2);
    rest.erase(0, 2);
  }
  size_t lastSeparator = rest.find_last_of(u"\\/");
  if (lastSeparator != std::u16string::npos) {
    parts.dir = rest.substr(0, lastSeparator + 1);
    rest.erase(0, lastSeparator + 1);
  }
  size_t dot = rest.rfind(u'.');
  if (dot != std::u16string::npos) {
    parts.ext = rest.substr(dot);
    rest.resize(dot);
  }
  parts.fname = rest;
  return parts;
}

// Copies at most capacity - 1 characters and ends them with a NUL. The capacity must be at least
// 1, since 0 would wrap around in the subtraction; _wsplitpath_s ensures this by refusing a buffer
// of size 0.
void CopyCut(WCHAR* out, const std::u16string& part, size_t capacity) {
  if (out == nullptr) return;
  size_t n = part.size() < capacity - 1 ? part.size() : capacity - 1;
  std::memcpy(out, part.data(), n * sizeof(WCHAR));
  out[n] = 0;
}

std::u16string CurrentFolder() {
  std::vector<char> buffer(4096);
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return u"C:\\";
  return PelkoFromNativePath(buffer.data());
}

}  // namespace

void _wsplitpath(const WCHAR* path, WCHAR* drive, WCHAR* dir, WCHAR* fname, WCHAR* ext) {
  if (path == nullptr) {
    errno = EINVAL;
    return;
  }
  PathParts parts = Split(path);
  CopyCut(drive, parts.drive, _MAX_DRIVE);
  CopyCut(dir, parts.dir, _MAX_DIR);
  CopyCut(fname, parts.fname, _MAX_FNAME);
  CopyCut(ext, parts.ext, _MAX_EXT);
}

errno_t _wsplitpath_s(const WCHAR* path, WCHAR* drive, size_t driveSize, WCHAR* dir, size_t dirSize, WCHAR* fname,
                      size_t fnameSize, WCHAR* ext, size_t extSize) {
  struct Output {
    WCHAR* buffer;
    size_t size;
  } outputs[] = {{drive, driveSize}, {dir, dirSize}, {fname, fnameSize}, {ext, extSize}};
  auto clear = [&] {
    for (auto& o : outputs) {
      if (o.buffer != nullptr && o.size > 0) o.buffer[0] = 0;
    }
  };
  bool badBuffers = path == nullptr;
  // A buffer and its size go together: a part is skipped with NULL and 0, and either one without
  // the other is an error.
  for (auto& o : outputs) badBuffers = badBuffers || ((o.buffer == nullptr) != (o.size == 0));
  if (badBuffers) {
    clear();
    errno = EINVAL;
    return EINVAL;
  }
  PathParts parts = Split(path);
  const std::u16string* texts[] = {&parts.drive, &parts.dir, &parts.fname, &parts.ext};
  // Every part is measured before the first is copied, so a failure never leaves some outputs
  // filled. The test is >= because the NUL needs room too: "C:" fits a size of 3 but not 2.
  for (int i = 0; i < 4; ++i) {
    if (outputs[i].buffer != nullptr && texts[i]->size() >= outputs[i].size) {
      clear();
      errno = ERANGE;
      return ERANGE;
    }
  }
  for (int i = 0; i < 4; ++i) CopyCut(outputs[i].buffer, *texts[i], outputs[i].size);
  return 0;
}

void _wmakepath(WCHAR* path, const WCHAR* drive, const WCHAR* dir, const WCHAR* fname, const WCHAR* ext) {
  if (path == nullptr) {
    errno = EINVAL;
    return;
  }
  std::u16string out;
  if (drive != nullptr && *drive != 0) {
    out.push_back(drive[0]);
    out.push_back(u':');
  }
  if (dir != nullptr && *dir != 0) {
    out += dir;
    if (!IsSeparator(out.back())) out.push_back(u'\\');
  }
  if (fname != nullptr) out += fname;
  if (ext != nullptr && *ext != 0) {
    if (ext[0] != u'.') out.push_back(u'.');
    out += ext;
  }
  // No size is passed in, so path must have room for 260 characters including the NUL; longer
  // results are cut to 259.
  CopyCut(path, out, _MAX_PATH);
}

WCHAR* _wfullpath(WCHAR* absPath, const WCHAR* relPath, size_t maxLength) {
  std::u16string rel = relPath != nullptr ? relPath : u"";
  std::u16string prefix;  // "C:" or "\\" of a network path
  std::u16string rest;
  if (rel.empty()) {
    rel = CurrentFolder();
  }
  if (rel.size() >= 2 && IsSeparator(rel[0]) && IsSeparator(rel[1])) {
    prefix = u"\\\\";
    rest = rel.substr(2);
  } else if (rel.size() >= 2 && rel[1] == u':') {
    prefix = rel.substr(0, 2);
    rest = rel.substr(2);
  } else if (!rel.empty() && IsSeparator(rel[0])) {
    prefix = u"C:";
    rest = rel;
  } else {
    std::u16string base = CurrentFolder();
    prefix = base.substr(0, 2);
    rest = base.substr(2) + u"\\" + rel;
  }

  std::vector<std::u16string> names;
  size_t start = 0;
  // Running up to and including rest.size() also handles the name after the last separator. Empty
  // names from doubled separators and "." are dropped, and ".." with nothing left to remove is
  // ignored. "C:\a\..\b\" leaves just "b".
  while (start <= rest.size()) {
    size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::u16string name = rest.substr(start, end - start);
    if (name == u"..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != u".") {
      names.push_back(name);
    }
    start = end + 1;
  }
  std::u16string full = prefix;
  if (prefix != u"\\\\") full.push_back(u'\\');
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) full.push_back(u'\\');
    full += names[i];
  }
  // The loop above loses a separator at the end of the input, so it is put back here. With no
  // names left, the root already ends in one.
  if (!names.empty() && !rest.empty() && IsSeparator(rest.back())) full.push_back(u'\\');

  if (absPath == nullptr) {
    // maxLength plays no part when the buffer is allocated here: it holds at least 260 characters,
    // more if the path needs them, and the caller releases it with free.
    size_t capacity = full.size() + 1 > _MAX_PATH ? full.size() + 1 : _MAX_PATH;
    absPath = static_cast<WCHAR*>(std::malloc(capacity * sizeof(WCHAR)));
    if (absPath == nullptr) {
      errno = ENOMEM;
      return nullptr;
    }
  } else if (full.size() + 1 > maxLength) {
    errno = ERANGE;
    return nullptr;
  }
  std::memcpy(absPath, full.c_str(), (full.size() + 1) * sizeof(WCHAR));
  return absPath;
}
