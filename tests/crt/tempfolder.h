// A scratch folder whose files are named in Windows form for the calls under test.
#pragma once

#include <string>

#include "paths/pathmap.h"
#include "scratch_folder.h"

class TempFolder : public ScratchFolder {
 public:
  TempFolder() : ScratchFolder("pelko-crt") {}
  std::u16string Windows(const std::string& name) const { return PelkoFromNativePath(Native(name)); }
};
