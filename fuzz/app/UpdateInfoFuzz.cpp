// Any text as the values an updater leaves in "Pelko.ini" and the postpone
// date of the profile: read without harm, and an argument made from it is
// always exactly one quoted argument.
#include <cstddef>
#include <cstdint>

#include "UpdateInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CString text;
  for (size_t i = 0; i + 1 < size; i += 2) text += (WCHAR)(data[i] | (data[i + 1] << 8));
  const VersionNumbers offered = ParseOfferedVersion(text);
  IsNewerVersion(offered, VersionNumbers{});
  SYSTEMTIME now{};
  now.wYear = 2009;
  now.wMonth = 3;
  now.wDay = 1;
  IsUpdatePostponed(text, now);
  if (IsWebAddress(text) && text.FindOneOf(u" \t\r\n") >= 0) __builtin_trap();
  const CString argument = AsOneArgument(text);
  if (!argument.IsEmpty() && (argument[0] != u'"' || argument[argument.GetLength() - 1] != u'"' ||
                              argument.Mid(1, argument.GetLength() - 2).Find(u'"') >= 0))
    __builtin_trap();
  return 0;
}
