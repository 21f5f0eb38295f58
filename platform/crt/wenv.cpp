#include "crt/wenv.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "base/unicode.h"

namespace {

std::mutex g_lock;
// One UTF-16 copy per name and value ever read, never changed or freed, so
// that no pointer handed out dangles when a variable changes.
std::map<std::u16string, std::u16string> g_copies;

}  // namespace

WCHAR* _wgetenv(const WCHAR* name) {
  if (name == nullptr) return nullptr;
  const char* value = std::getenv(PelkoUtf16ToUtf8(name).c_str());
  if (value == nullptr) return nullptr;
  std::u16string wide = PelkoUtf8ToUtf16(value);
  std::u16string key = std::u16string(name) + u'\0' + wide;
  std::lock_guard<std::mutex> lock(g_lock);
  auto it = g_copies.try_emplace(std::move(key), std::move(wide)).first;
  return it->second.data();
}
