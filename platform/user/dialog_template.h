// Reading dialog templates (DLGTEMPLATE and DLGTEMPLATEEX) and MFC's
// RT_DLGINIT blocks. Both come from resources, so every field is checked
// against the end of the block; a block that ends early is refused whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pelko::user {

// A menu, class or text field: absent, a number, or a string.
struct TemplateName {
  bool present = false;
  bool numeric = false;
  uint16_t number = 0;
  std::u16string text;
};

struct DialogItemTemplate {
  uint32_t helpId = 0;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t id = 0;
  TemplateName windowClass;  // 0x80 Button, 0x81 Edit, 0x82 Static, 0x83 ListBox, 0x84 ScrollBar, 0x85 ComboBox
  TemplateName text;
  std::vector<uint8_t> creationData;
};

struct DialogTemplate {
  bool extended = false;
  uint32_t helpId = 0;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  TemplateName menu;
  TemplateName windowClass;
  std::u16string title;
  bool hasFont = false;
  uint16_t pointSize = 0;
  uint16_t weight = 0;
  bool italic = false;
  uint8_t charset = 1;
  std::u16string faceName;
  std::vector<DialogItemTemplate> items;
};

// False when the block is shorter than the template says.
bool ParseDialogTemplate(const uint8_t* data, size_t size, DialogTemplate& out);

// One record of an RT_DLGINIT block: a string to add to a control.
struct DialogInitEntry {
  uint16_t controlId = 0;
  uint16_t message = 0;  // 0x0401 list box string, 0x0403 combo box string
  std::string text;      // as stored (code page 932), without its terminator
};

#define PELKO_DLGINIT_LISTBOX_STRING 0x0401
#define PELKO_DLGINIT_COMBOBOX_STRING 0x0403

// False when a record runs past the block or the closing zero is missing.
bool ParseDialogInit(const uint8_t* data, size_t size, std::vector<DialogInitEntry>& out);

}  // namespace pelko::user
