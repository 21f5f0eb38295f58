#include "UnicodeFile.h"

#include <string>

IMPLEMENT_DYNAMIC(CUnicodeFile, CStdioFile)

namespace {

constexpr UINT kMaxAnsiLineChars = 2048;

bool OpensForReading(UINT flags) { return (flags & 3) != CFile::modeWrite; }

}  // namespace

CUnicodeFile::CUnicodeFile() : m_bUnicode(FALSE) {}

CUnicodeFile::~CUnicodeFile() {
  if (m_pStream != nullptr) Abort();
}

BOOL CUnicodeFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  m_bUnicode = FALSE;
  const UINT baseFlags = nOpenFlags & ~(typeText | typeBinary);
  if (!CStdioFile::Open(lpszFileName, baseFlags | typeBinary, pError)) return FALSE;
  if (!OpensForReading(nOpenFlags)) return TRUE;

  unsigned char mark[2] = {0, 0};
  const size_t got = fread(mark, 1, 2, m_pStream);
  if (got == 2 && mark[0] == 0xFF && mark[1] == 0xFE) {
    m_bUnicode = TRUE;
    return TRUE;  // the stream stands right after the mark
  }
  if (got < 2 && (nOpenFlags & 3) == modeReadWrite) {
    // A near-empty file opened for writing as well stays raw, so that what is
    // written goes out as UTF-16 units.
    clearerr(m_pStream);
    Seek(0, begin);
    return TRUE;
  }
  // ANSI text: read in text mode, where CR LF becomes LF and a byte is one character.
  Abort();
  return CStdioFile::Open(lpszFileName, (baseFlags & ~(UINT)modeCreate) | typeText, pError);
}

BOOL CUnicodeFile::ReadString(CString& rString) {
  if (m_pStream == nullptr) {
    rString.Empty();
    return FALSE;
  }
  if (m_bUnicode) return CStdioFile::ReadString(rString);
  return ReadAnsiLine(rString);
}

// The text-mode stream gives one character per byte; the bytes are narrowed
// back and decoded as a whole, however long the line is.
BOOL CUnicodeFile::ReadAnsiLine(CString& rString) {
  const BOOL gotLine = CStdioFile::ReadString(rString);
  const int length = rString.GetLength();
  std::string bytes((size_t)length, '\0');
  for (int i = 0; i < length; ++i) bytes[(size_t)i] = (char)(BYTE)rString[i];
  rString.Empty();
  if (length == 0) return gotLine;
  const int needed = MultiByteToWideChar(CP_THREAD_ACP, 0, bytes.data(), length, nullptr, 0);
  if (needed <= 0) return gotLine;  // a conversion that fails gives an empty line
  LPWSTR out = rString.GetBuffer(needed);
  const int written = MultiByteToWideChar(CP_THREAD_ACP, 0, bytes.data(), length, out, needed);
  rString.ReleaseBuffer(written > 0 ? written : 0);
  return gotLine;
}

char* CUnicodeFile::ReadLineToAnsi(char* buffer, UINT maxChars) {
  if (m_pStream == nullptr) return nullptr;
  if (!m_bUnicode) return buffer;
  if (buffer == nullptr || maxChars == 0) return nullptr;
  const UINT limit = maxChars < kMaxAnsiLineChars ? maxChars : kMaxAnsiLineChars;
  std::u16string line;
  while (line.size() < limit) {
    WCHAR unit = 0;
    if (fread(&unit, sizeof unit, 1, m_pStream) != 1) break;
    line.push_back(unit);
    if (unit == u'\n' && line.size() >= 2 && line[line.size() - 2] == u'\r') break;
  }
  if (line.empty()) return nullptr;
  const int needed = WideCharToMultiByte(CP_ACP, 0, line.data(), (int)line.size(), nullptr, 0, nullptr, nullptr);
  std::string bytes(needed > 0 ? (size_t)needed : 0, '\0');
  if (needed > 0) WideCharToMultiByte(CP_ACP, 0, line.data(), (int)line.size(), bytes.data(), needed, nullptr, nullptr);
  // The caller's buffer holds maxChars bytes: keep the text within it.
  const size_t copied = bytes.size() < maxChars - 1 ? bytes.size() : maxChars - 1;
  memcpy(buffer, bytes.data(), copied);
  buffer[copied] = 0;
  return buffer;
}
