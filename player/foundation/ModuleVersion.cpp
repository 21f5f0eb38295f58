/*
 * Loads a module's version resource into a heap block, copies the fixed part into the base class
 * and keeps the first translation for building string queries. LoadVersionInfo has to come first:
 * without a block QueryString returns an empty string.
 */
#include "ModuleVersion.h"

namespace {

constexpr WORD kWesternCodePage = 1252;  // when the module names none

}  // namespace

CModuleVersion::CModuleVersion() : VS_FIXEDFILEINFO{}, m_block(nullptr), m_language(0), m_codePage(kWesternCodePage) {}

CModuleVersion::~CModuleVersion() { delete[] m_block; }

BOOL CModuleVersion::LoadVersionInfo(const WCHAR* modulePath) {
  m_codePage = kWesternCodePage;
  *static_cast<VS_FIXEDFILEINFO*>(this) = VS_FIXEDFILEINFO{};
  delete[] m_block;
  m_block = nullptr;
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(modulePath, &handle);
  if (size == 0) return FALSE;
  m_block = new BYTE[size];
  if (!GetFileVersionInfoW(modulePath, handle, size, m_block)) return FALSE;
  LPVOID fixed = nullptr;
  UINT fixedLength = 0;
  // The pointers VerQueryValueW gives point into m_block, so the block is kept for the later
  // string queries.
  if (!VerQueryValueW(m_block, u"\\", &fixed, &fixedLength) || fixed == nullptr ||
      fixedLength < sizeof(VS_FIXEDFILEINFO)) {
    return FALSE;
  }
  *static_cast<VS_FIXEDFILEINFO*>(this) = *static_cast<const VS_FIXEDFILEINFO*>(fixed);
  LPVOID translation = nullptr;
  UINT translationLength = 0;
  if (VerQueryValueW(m_block, u"\\VarFileInfo\\Translation", &translation, &translationLength) &&
      translationLength >= 4) {
    const WORD* words = static_cast<const WORD*>(translation);
    m_language = words[0];
    m_codePage = words[1];
  }
  return dwSignature == VS_FFI_SIGNATURE;
}

CString CModuleVersion::QueryString(const WCHAR* key) {
  if (m_block == nullptr || key == nullptr) return CString();
  for (int attempt = 0; attempt < 2; ++attempt) {
    CString query;
    // Four hex digits each: language 0x0411 with code page 1252 gives "041104e4".
    query.Format(u"\\StringFileInfo\\%04x%04x\\%s", m_language, m_codePage, key);
    LPVOID value = nullptr;
    UINT length = 0;
    if (VerQueryValueW(m_block, query, &value, &length) && value != nullptr) {
      return CString(static_cast<const WCHAR*>(value));
    }
    // The second attempt uses 1252, and later calls start with it until LoadVersionInfo sets the
    // code page again.
    m_codePage = kWesternCodePage;  // for good
  }
  return CString();
}
