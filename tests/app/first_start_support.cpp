#include "first_start_support.h"

#include <windows.h>

#include <string>

#include "user/messagebox.h"

namespace app_test {

void WriteInstalledDirectXVersion() {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\DirectX", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return;
  const std::u16string version = u"4.09.00.0904";
  RegSetValueExW(key, u"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version.c_str()),
                 (DWORD)((version.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
}

void DeclineTheScanQuestion(const char16_t* question) {
  PelkoSetMessageBoxPolicy([question = std::u16string(question)](const PelkoMessageBoxRecord& box) {
    return box.text == question ? IDNO : PelkoDefaultMessageBoxAnswer(box.type);
  });
}

}  // namespace app_test
