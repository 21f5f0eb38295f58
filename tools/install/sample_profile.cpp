// PelkoSampleProfile <region>
//
// Gives a profile the player has never written its settings into the
// region of the sample broadcast and "play at start", so that the player
// opens on live television instead of asking for a channel scan. A profile
// with player settings is left as it is.
//
// Exit status: 0 done or nothing to do; 1 a value could not be written; 2 bad arguments.
#include <cstdio>
#include <cstdlib>

#include "registry/registry.h"

namespace {

constexpr const char16_t* kGeneral = u"Software\\Pelko\\Settings\\general";

long WriteNumber(HKEY key, const char16_t* name, DWORD value) {
  return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  const long region = argc == 2 ? std::strtol(argv[1], &end, 10) : -1;
  if (argc != 2 || end == argv[1] || *end != 0 || region < 0) {
    std::fprintf(stderr, "usage: PelkoSampleProfile <region number>\n");
    return 2;
  }
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kGeneral, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    RegCloseKey(key);
    return 0;
  }
  long error = RegCreateKeyExW(HKEY_CURRENT_USER, kGeneral, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                               &key, nullptr);
  if (error == ERROR_SUCCESS) {
    error = WriteNumber(key, u"region", static_cast<DWORD>(region));
    if (error == ERROR_SUCCESS) error = WriteNumber(key, u"play_at_start", 1);
    RegCloseKey(key);
  }
  if (error != ERROR_SUCCESS) {
    std::fprintf(stderr, "PelkoSampleProfile: cannot write the settings (error %ld)\n", error);
    return 1;
  }
  return 0;
}
