// Menu templates (RT_MENU) read into a tree; the window area builds its menu
// objects from it.
#pragma once

#include <string>
#include <vector>

#include "base/wintypes.h"

// Menu item flags as a template stores them.
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_CHECKED 0x00000008L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_END 0x00000080L
#define MF_SEPARATOR 0x00000800L

struct PelkoMenuTemplateItem {
  UINT flags = 0;   // MF_* without MF_END and MF_POPUP
  UINT id = 0;      // command id; 0 for popups and separators
  bool popup = false;
  bool separator = false;
  std::u16string text;
  std::vector<PelkoMenuTemplateItem> items;  // of a popup
};

// Reads a standard menu template; false when it is malformed or truncated.
PELKO_API bool PelkoReadMenuTemplate(const void* data, size_t size, std::vector<PelkoMenuTemplateItem>& items);
