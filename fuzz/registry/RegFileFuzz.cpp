// Arbitrary bytes as a hive file. Whatever loads must be written in a form
// that loads again without damage and to the same keys: the text written
// the second time is the text written the first.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "registry/regfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RegKeyNode first(u"HKEY_CURRENT_USER");
  const RegFileDamage damage = RegParseText(text, u"HKEY_CURRENT_USER", first);
  if (damage.lines.size() > kRegDamageLinesKept || damage.lines.size() > damage.count) __builtin_trap();
  for (const auto& line : damage.lines) {
    if (line.text.size() > kRegDamageTextKept) __builtin_trap();
    for (char c : RegDamageText(line)) {
      if (static_cast<unsigned char>(c) < 0x20) __builtin_trap();  // nothing reaches a terminal raw
    }
  }

  const std::string written = RegFormatText(first, u"HKEY_CURRENT_USER");
  RegKeyNode second(u"HKEY_CURRENT_USER");
  if (!RegParseText(written, u"HKEY_CURRENT_USER", second).empty()) __builtin_trap();
  if (RegFormatText(second, u"HKEY_CURRENT_USER") != written) __builtin_trap();
  return 0;
}
