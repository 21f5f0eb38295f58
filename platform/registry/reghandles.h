// Open registry keys: what an HKEY names. A key is kept by its path, so that
// a key another process deleted is found missing (ERROR_KEY_DELETED).
#pragma once

#include <string>
#include <vector>

#include "registry/reghive.h"
#include "registry/registry.h"

struct RegOpenKey {
  RegHive* hive = nullptr;
  std::vector<std::u16string> path;  // names below the hive's root
  REGSAM access = 0;
  bool predefined = false;
};

// The predefined keys and every handle RegAddHandle gave and RegRemoveHandle has not taken back.
bool RegLookupHandle(HKEY key, RegOpenKey& out);
HKEY RegAddHandle(RegOpenKey key);
bool RegRemoveHandle(HKEY key);
