/*
 * Loads and saves pairs of title and address through the Windows profile functions. Reading takes
 * the stored count, bounds it by the sections present and fetches one section per index. Writing
 * builds a complete new file beside the old one and swaps it in as the last step. Both directions
 * rely on SiteSection numbering the sections from 0.
 */
#include "IepgSiteFile.h"

#include <afxwin.h>

namespace {

constexpr DWORD kValueChars = 260;
constexpr DWORD kSectionListChars = 65536;
const WCHAR* const kMainSection = u"Pelko";
const BYTE kUtf16Mark[] = {0xFF, 0xFE};

CString SiteSection(int index) {
  CString section;
  section.Format(u"site%d", index);
  return section;
}

CString ReadValue(LPCWSTR section, LPCWSTR key, LPCWSTR path) {
  WCHAR value[kValueChars] = {};
  GetPrivateProfileStringW(section, key, u"", value, kValueChars, path);
  return value;
}

// The "site..." sections of the file: no list can have more sites.
int CountSiteSections(LPCWSTR path) {
  std::vector<WCHAR> names(kSectionListChars);
  const DWORD length = GetPrivateProfileStringW(nullptr, nullptr, u"", names.data(), kSectionListChars, path);
  int count = 0;
  // The names lie end to end, each with its own null: "Pelko", "site0", "site1" gives 2 after
  // three steps.
  for (DWORD at = 0; at < length && names[at] != 0; at += (DWORD)wcslen(names.data() + at) + 1)
    count += CString(names.data() + at).Left(4).CompareNoCase(u"site") == 0;
  return count;
}

// A file holding only the UTF-16LE mark, so that the profile writes stay UTF-16.
BOOL CreateUtf16File(LPCWSTR path) {
  // CREATE_ALWAYS empties a leftover of the same name, whose old sections would otherwise survive
  // in the new list.
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, kUtf16Mark, sizeof kUtf16Mark, &written, nullptr) && written == sizeof kUtf16Mark;
  CloseHandle(file);
  return ok;
}

}  // namespace

std::vector<IepgSite> ReadIepgSites(LPCWSTR path) {
  std::vector<IepgSite> sites;
  int count = (int)GetPrivateProfileIntW(kMainSection, u"numofsite", 0, path);
  if (count <= 0) return sites;
  // A stored 5 with only site0 and site1 present becomes 2. The numbering itself is not checked: a
  // gap reads as an empty title and url.
  count = std::min(count, CountSiteSections(path));
  for (int i = 0; i < count; ++i) {
    const CString section = SiteSection(i);
    sites.push_back({ReadValue(section, u"title", path), ReadValue(section, u"url", path)});
  }
  return sites;
}

// The path should be a full one: the profile functions look for a bare name in the Windows
// directory, CreateFileW in the current one.
BOOL WriteIepgSites(LPCWSTR path, const std::vector<IepgSite>& sites) {
  const CString temporary = CString(path) + u".new";
  BOOL ok = CreateUtf16File(temporary);
  CString count;
  count.Format(u"%d", (int)sites.size());
  ok = ok && WritePrivateProfileStringW(kMainSection, u"numofsite", count, temporary);
  for (size_t i = 0; ok && i < sites.size(); ++i) {
    const CString section = SiteSection((int)i);
    ok = WritePrivateProfileStringW(section, u"title", sites[i].title, temporary) &&
         WritePrivateProfileStringW(section, u"url", sites[i].url, temporary);
  }
  ok = ok && MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING);
  if (!ok) DeleteFileW(temporary);
  return ok;
}

