// Any parameter string splits into arguments that, quoted and joined again,
// split back into the same arguments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kernel/commandline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string line;
  for (size_t i = 0; i + 1 < size; i += 2) line += static_cast<char16_t>(data[i] | data[i + 1] << 8);
  const auto arguments = PelkoSplitCommandLine(line);
  std::u16string joined;
  for (const auto& argument : arguments) {
    if (!joined.empty()) joined += u' ';
    joined += PelkoQuoteArgument(argument);
  }
  if (PelkoSplitCommandLine(joined) != arguments) std::abort();
  return 0;
}
