// Where the decoder is installed: its module's folder, and the codec folder
// under the player's installation folder (the system folder when the
// registry names none).
#pragma once

#include <afx.h>

class InstallPaths {
 public:
  // Reads the registry and fills the processor record once.
  void fill(HMODULE module);

  CString moduleFolder;
  CString installFolder;
};
