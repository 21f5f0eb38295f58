/*
 * Orders a list of scan results and stores it in the registry, one subkey per list position. The
 * table numbers entries by their place in the list, so CH0 is whatever the caller put first and
 * sorting has to come before writing. An entry's numbers go in as decimal text; only the count is
 * a DWORD, written after the entries.
 */
#include "ChannelTable.h"

#include <algorithm>
#include <string>

#include <windows.h>

namespace {

const std::u16string kProfileRoot = u"SOFTWARE\\Pelko\\";

// Creates the subkey if it is absent. When it cannot be opened the value is dropped and the caller
// is not told.
void WriteRegValue(const std::u16string& subkey, const WCHAR* name, DWORD type, const BYTE* data, DWORD size) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, (kProfileRoot + subkey).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExW(key, name, 0, type, data, size);
  RegCloseKey(key);
}

void WriteRegString(const std::u16string& subkey, const WCHAR* name, const std::u16string& text) {
  // The size is in bytes and includes the terminating zero: "CH 27" has 5 characters and takes 12
  // bytes.
  WriteRegValue(subkey, name, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD(2 * (text.size() + 1)));
}

void WriteRegDword(const std::u16string& subkey, const WCHAR* name, DWORD value) {
  WriteRegValue(subkey, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

std::u16string Decimal(int value) {
  std::string ascii = std::to_string(value);
  return std::u16string(ascii.begin(), ascii.end());
}

}  // namespace

void SortChannelList(std::vector<ChannelEntry>& list, bool descending) {
  std::stable_sort(list.begin(), list.end(), [descending](const ChannelEntry& a, const ChannelEntry& b) {
    // As unsigned, a key of -1 becomes 4294967295 and sorts after all positive keys in ascending
    // order.
    unsigned ka = unsigned(a.key), kb = unsigned(b.key);
    if (ka != kb) return descending ? ka > kb : ka < kb;
    return descending ? a.channel > b.channel : a.channel < b.channel;
  });
}

void WriteChannelTable(const std::vector<ChannelEntry>& list) {
  for (size_t i = 0; i < list.size(); ++i) {
    const ChannelEntry& e = list[i];
    std::u16string subkey = u"CHANNEL\\CH" + Decimal(int(i));
    WriteRegString(subkey, u"BName", u"CH " + Decimal(e.channel));
    WriteRegString(subkey, u"SName", e.name);
    WriteRegString(subkey, u"Freq", Decimal(e.frequency));
    WriteRegString(subkey, u"BRate", Decimal(e.bitRate));
    WriteRegString(subkey, u"Key", Decimal(e.key));
  }
  WriteRegDword(u"CHANNEL", u"MaxCH", DWORD(list.size()));
}
