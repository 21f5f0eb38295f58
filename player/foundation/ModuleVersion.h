// The version block of a module: its fixed file information and its strings.
#pragma once

#include <afx.h>

class CModuleVersion : public VS_FIXEDFILEINFO {
 public:
  CModuleVersion();
  virtual ~CModuleVersion();
  CModuleVersion(const CModuleVersion&) = delete;
  CModuleVersion& operator=(const CModuleVersion&) = delete;

  // TRUE when the module has a valid version block.
  BOOL LoadVersionInfo(const WCHAR* modulePath);
  // The string of that key in the block's string table; empty when absent.
  CString QueryString(const WCHAR* key);

 private:
  BYTE* m_block;
  WORD m_language;
  WORD m_codePage;
};
