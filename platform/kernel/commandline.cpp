/*
 * Converts between one command-line string and its separate arguments. Quoting is the inverse of
 * splitting: the quoter writes backslashes and quotes in the form that the splitter undoes.
 * GetCommandLineW rebuilds the process's line from /proc on its first call, using the quoter, and
 * returns that same buffer afterwards.
 */
#include "kernel/commandline.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "base/unicode.h"
#include "kernel/process.h"
#include "paths/pathmap.h"

std::vector<std::u16string> PelkoSplitCommandLine(const std::u16string& line) {
  std::vector<std::u16string> arguments;
  size_t i = 0;
  const size_t n = line.size();
  for (;;) {
    while (i < n && (line[i] == u' ' || line[i] == u'\t')) ++i;
    if (i >= n) break;
    std::u16string argument;
    bool quoted = false;
    while (i < n) {
      const char16_t c = line[i];
      if (!quoted && (c == u' ' || c == u'\t')) break;
      if (c == u'\\') {
        size_t slashes = 0;
        while (i < n && line[i] == u'\\') {
          ++slashes;
          ++i;
        }
        // An even run leaves i on the quote, so the next pass treats it as grouping; an odd run
        // consumes the quote here. Three backslashes and a quote thus give one backslash and a
        // literal quote.
        if (i < n && line[i] == u'"') {
          argument.append(slashes / 2, u'\\');
          if (slashes % 2 == 1) {
            argument += u'"';
            ++i;
          }
        } else {
          argument.append(slashes, u'\\');
        }
        continue;
      }
      if (c == u'"') {
        if (quoted && i + 1 < n && line[i + 1] == u'"') {
          argument += u'"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      argument += c;
      ++i;
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::u16string PelkoQuoteArgument(const std::u16string& argument) {
  if (!argument.empty() && argument.find_first_of(u" \t\"") == std::u16string::npos) return argument;
  std::u16string quoted = u"\"";
  size_t slashes = 0;
  for (char16_t c : argument) {
    if (c == u'\\') {
      ++slashes;
      continue;
    }
    if (c == u'"') quoted.append(slashes * 2 + 1, u'\\');
    else quoted.append(slashes, u'\\');
    slashes = 0;
    quoted += c;
  }
  quoted.append(slashes * 2, u'\\');
  return quoted + u"\"";
}

extern "C" LPWSTR WINAPI GetCommandLineW(void) {
  // The program's path in quotes, then the arguments as given.
  static std::u16string& line = *[] {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    auto* text = new std::u16string(u"\"" + PelkoFromNativePath(std::string(exe, n > 0 ? n : 0)) + u"\"");
    // The first NUL ends the name the program was started with, which is skipped because the path
    // above takes its place.
    size_t start = raw.find('\0');
    while (start != std::string::npos && start + 1 < raw.size()) {
      const size_t end = raw.find('\0', start + 1);
      *text += u" " + PelkoQuoteArgument(PelkoUtf8ToUtf16(raw.substr(start + 1, end - start - 1)));
      start = end;
    }
    return text;
  }();
  return line.data();
}
