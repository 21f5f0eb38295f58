// The object behind a file handle.
#pragma once

#include <sys/types.h>

#include <string>

#include "kernel/object.h"

class PelkoFileObject : public PelkoObject {
 public:
  ~PelkoFileObject() override;
  PelkoObjectKind Kind() const override { return PelkoObjectKind::File; }

  int fd = -1;
  std::string path;  // native
  DWORD access = 0;
  DWORD share = 0;
  bool deleteOnClose = false;
  dev_t device = 0;
  ino_t inode = 0;
};

// Whether every open of the file in this process lets another open with
// `access` share it (a delete needs FILE_SHARE_DELETE from each).
bool PelkoOpenFilesAllow(dev_t device, ino_t inode, DWORD access);
