/*
 * Reads version strings from a named section of an ELF file and serves them through the Windows
 * version calls. BuildInfo finds the file, parses the section's key=value entries and packs them
 * into one flat block. GetFileVersionInfoSizeW and GetFileVersionInfoW each build that block
 * afresh, the first to measure it and the second to copy it out. VerQueryValueW then works on the
 * caller's copy alone, so the packing in BuildInfo and the walk there must agree on the layout.
 */
#include "kernel/version.h"

#include <elf.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/unicode.h"
#include "kernel/modules.h"
#include "paths/pathmap.h"

namespace {

constexpr char kSectionName[] = ".pelko_version";
// The terminating NUL is part of the magic: sizeof is 9, and the entries start at offset 9 of the
// section.
constexpr char kBlockMagic[] = "PELKOVER";
constexpr char kInfoMagic[8] = {'P', 'E', 'L', 'K', 'O', 'V', 'I', '1'};
// The version block answers for Japanese (0x0411) in Unicode (0x04b0).
constexpr DWORD kTranslation = 0x04b00411;

// The block handed to the caller: this header, then for each string a WORD
// key length, a WORD value length (characters) and the two NUL-terminated texts.
struct InfoHeader {
  char magic[8];
  DWORD size;
  DWORD count;
  VS_FIXEDFILEINFO fixed;
  DWORD translation;
};

// A short read leaves the stream failed, and later reads then fail too, so callers give up at the
// first false.
bool ReadAt(std::ifstream& in, uint64_t offset, void* out, size_t size) {
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(static_cast<char*>(out), static_cast<std::streamsize>(size));
  return in.gcount() == static_cast<std::streamsize>(size);
}

// The content of the ".pelko_version" section of an ELF64 file; false when
// the file has none (or is no ELF file).
bool ReadVersionSection(const std::string& path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  Elf64_Ehdr header;
  if (!in || !ReadAt(in, 0, &header, sizeof header)) return false;
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return false;
  // The name table's index must lie inside the section table, as it is used as a subscript below.
  // This also turns away a file with no sections.
  if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shstrndx >= header.e_shnum) return false;
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  if (!ReadAt(in, header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr))) return false;
  const Elf64_Shdr& names = sections[header.e_shstrndx];
  // Sizes come from the file, so they are capped before memory is allocated: 16 MiB for the names,
  // 1 MiB for the version section.
  if (names.sh_size > (1u << 24)) return false;
  std::string nameTable(names.sh_size, '\0');
  if (!ReadAt(in, names.sh_offset, nameTable.data(), nameTable.size())) return false;
  for (const Elf64_Shdr& section : sections) {
    // A name offset must fall inside the table, and SHT_NOBITS sections occupy no bytes in the
    // file.
    if (section.sh_name >= nameTable.size() || section.sh_type == SHT_NOBITS) continue;
    if (std::strcmp(nameTable.c_str() + section.sh_name, kSectionName) != 0) continue;
    if (section.sh_size > (1u << 20)) return false;
    content.assign(section.sh_size, '\0');
    return ReadAt(in, section.sh_offset, content.data(), content.size());
  }
  return false;
}

// "a.b.c.d" as the two DWORDs of a fixed version.
std::pair<DWORD, DWORD> ParseVersion(const std::string& text) {
  unsigned parts[4] = {0, 0, 0, 0};
  std::sscanf(text.c_str(), "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]);
  return {(parts[0] & 0xFFFF) << 16 | (parts[1] & 0xFFFF), (parts[2] & 0xFFFF) << 16 | (parts[3] & 0xFFFF)};
}

// Builds the caller's block from a file; false with the last error set.
bool BuildInfo(LPCWSTR fileName, std::vector<char>& info) {
  if (fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::string path = PelkoToNativePath(fileName);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    // A Windows module name stands for the built module.
    path = PelkoFindModuleFile(fileName);
    if (path.empty()) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return false;
    }
  }
  std::string section;
  // compare returns non-zero for a different or shorter beginning, so a section without the full
  // magic counts as no version resource.
  if (!ReadVersionSection(path, section) || section.compare(0, sizeof kBlockMagic, kBlockMagic, sizeof kBlockMagic)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return false;
  }
  std::vector<std::pair<std::u16string, std::u16string>> strings;
  size_t at = sizeof kBlockMagic;
  while (at < section.size()) {
    // Entries are separated by NULs, and the last may lack one, in which case it runs to the end
    // of the section.
    const size_t end = section.find('\0', at);
    const std::string entry = section.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? section.size() : end + 1;
    const size_t equals = entry.find('=');
    // Skips entries without a key, among them the empty ones left by consecutive NULs.
    if (equals == std::string::npos || equals == 0) continue;
    strings.emplace_back(PelkoUtf8ToUtf16(entry.substr(0, equals)), PelkoUtf8ToUtf16(entry.substr(equals + 1)));
  }
  // Zeroed first, so version numbers without a matching string, and the file dates, read as 0.
  InfoHeader header{};
  std::memcpy(header.magic, kInfoMagic, sizeof kInfoMagic);
  header.count = static_cast<DWORD>(strings.size());
  header.translation = kTranslation;
  VS_FIXEDFILEINFO& fixed = header.fixed;
  fixed.dwSignature = VS_FFI_SIGNATURE;
  fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
  fixed.dwFileFlagsMask = VS_FFI_FILEFLAGSMASK;
  fixed.dwFileOS = VOS_NT_WINDOWS32;
  fixed.dwFileType = path.size() > 3 && path.compare(path.size() - 3, 3, ".so") == 0 ? VFT_DLL : VFT_APP;
  for (const auto& [key, value] : strings) {
    const auto version = ParseVersion(PelkoUtf16ToUtf8(value));
    // Keys must match exactly here, whereas VerQueryValueW ignores ASCII case.
    if (key == u"FileVersion") std::tie(fixed.dwFileVersionMS, fixed.dwFileVersionLS) = version;
    if (key == u"ProductVersion") std::tie(fixed.dwProductVersionMS, fixed.dwProductVersionLS) = version;
  }
  info.assign(reinterpret_cast<const char*>(&header), reinterpret_cast<const char*>(&header) + sizeof header);
  for (const auto& [key, value] : strings) {
    const WORD lengths[2] = {static_cast<WORD>(key.size()), static_cast<WORD>(value.size())};
    info.insert(info.end(), reinterpret_cast<const char*>(lengths), reinterpret_cast<const char*>(lengths) + 4);
    for (const std::u16string* text : {&key, &value}) {
      const auto* bytes = reinterpret_cast<const char*>(text->c_str());
      info.insert(info.end(), bytes, bytes + (text->size() + 1) * sizeof(char16_t));
    }
  }
  // The total is known only after the strings are appended. The header is reached through data()
  // again because the inserts may have moved the buffer.
  reinterpret_cast<InfoHeader*>(info.data())->size = static_cast<DWORD>(info.size());
  return true;
}

// Folds ASCII letters only. The length is passed in, so b needs no terminator.
bool EqualNoCase(const std::u16string& a, const char16_t* b, size_t bLength) {
  if (a.size() != bLength) return false;
  for (size_t i = 0; i < bLength; ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

extern "C" DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle) {
  if (handle) *handle = 0;
  std::vector<char> info;
  if (!BuildInfo(fileName, info)) return 0;
  return static_cast<DWORD>(info.size());
}

extern "C" BOOL WINAPI GetFileVersionInfoW(LPCWSTR fileName, DWORD, DWORD length, LPVOID data) {
  std::vector<char> info;
  if (data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!BuildInfo(fileName, info)) return FALSE;
  // A larger buffer is accepted, and a smaller one is left untouched.
  if (length < info.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(data, info.data(), info.size());
  return TRUE;
}

extern "C" BOOL WINAPI VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length) {
  // The outputs are cleared first, so a failed query leaves null and 0. On success the pointer
  // leads into the caller's block: it must not be freed by itself and lasts only as long as the
  // block.
  if (buffer) *buffer = nullptr;
  if (length) *length = 0;
  auto* header = static_cast<const InfoHeader*>(block);
  if (header == nullptr || subBlock == nullptr || buffer == nullptr ||
      std::memcmp(header->magic, kInfoMagic, sizeof kInfoMagic) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::u16string query(subBlock);
  if (query == u"\\" || query.empty()) {
    *buffer = const_cast<VS_FIXEDFILEINFO*>(&header->fixed);
    // This length and the translation's are in bytes, while a string's length is in characters.
    if (length) *length = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
  }
  const std::u16string translation = u"\\VarFileInfo\\Translation";
  if (EqualNoCase(query, translation.c_str(), translation.size())) {
    *buffer = const_cast<DWORD*>(&header->translation);
    if (length) *length = sizeof(DWORD);
    return TRUE;
  }
  // "\StringFileInfo\<8 hex digits>\<key>": every language block holds the strings.
  const std::u16string strings = u"\\StringFileInfo\\";
  // The 9 covers eight digits and a backslash, and the strict comparison demands a key after them.
  // In "\StringFileInfo\041104b0\FileVersion" the prefix is 16 characters, the backslash is at 24
  // and the key starts at 25. The digits are not checked.
  if (query.size() > strings.size() + 9 && EqualNoCase(query.substr(0, strings.size()), strings.c_str(), strings.size()) &&
      query[strings.size() + 8] == u'\\') {
    const std::u16string key = query.substr(strings.size() + 9);
    const char* at = static_cast<const char*>(block) + sizeof(InfoHeader);
    for (DWORD i = 0; i < header->count; ++i) {
      WORD lengths[2];
      std::memcpy(lengths, at, sizeof lengths);
      const auto* keyText = reinterpret_cast<const char16_t*>(at + 4);
      const auto* valueText = keyText + lengths[0] + 1;
      if (EqualNoCase(key, keyText, lengths[0])) {
        *buffer = const_cast<char16_t*>(valueText);
        if (length) *length = lengths[1] + 1u;
        return TRUE;
      }
      // Entries vary in size, so the next one is found by stepping past this value and its
      // terminator.
      at = reinterpret_cast<const char*>(valueText + lengths[1] + 1);
    }
  }
  SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return FALSE;
}
