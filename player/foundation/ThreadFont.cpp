/*
 * Lists the screen's font faces on a worker thread. Run starts the enumeration, whose callback
 * passes each face to AddFont; only then is the ready flag stored with release order, so a reader
 * that loads it with acquire sees the filled map.
 */
#include "ThreadFont.h"

CThreadFont::CThreadFont(CFontTable* fonts) : m_pFonts(fonts) { m_bAutoDelete = TRUE; }

CThreadFont::~CThreadFont() = default;

BOOL CThreadFont::InitInstance() { return TRUE; }

int CThreadFont::Run() {
  EnumerateFonts();
  // Whatever the enumeration gave is complete now; readers may look.
  if (m_pFonts != nullptr) m_pFonts->m_bReady.store(true, std::memory_order_release);
  return 1;  // the framework deletes the object (m_bAutoDelete)
}

int CThreadFont::ExitInstance() { return CWinThread::ExitInstance(); }

BOOL CThreadFont::EnumerateFonts() {
  HDC screen = ::GetWindowDC(nullptr);
  LOGFONTW wanted{};
  // With this character set and an empty face name, every face is reported, often once per
  // character set; AddFont drops the repeats.
  wanted.lfCharSet = DEFAULT_CHARSET;
  const int result = ::EnumFontFamiliesExW(screen, &wanted, reinterpret_cast<FONTENUMPROCW>(&CThreadFont::EnumFontProc),
                                           reinterpret_cast<LPARAM>(this), 0);
  ::ReleaseDC(nullptr, screen);
  return result != 0;
}

int CALLBACK CThreadFont::EnumFontProc(const LOGFONTW* lpelfe, const TEXTMETRICW*, DWORD FontType, LPARAM lParam) {
  auto* self = reinterpret_cast<CThreadFont*>(lParam);
  const auto* log = reinterpret_cast<const ENUMLOGFONTEXW*>(lpelfe);
  self->AddFont(log->elfLogFont.lfFaceName, (FontType & TRUETYPE_FONTTYPE) != 0);
  // Nonzero continues the enumeration, and the last value returned here becomes its result.
  return 1;
}

void CThreadFont::AddFont(LPCTSTR lpszFace, BOOL bTrueType) {
  if (m_pFonts == nullptr) return;
  void* existing = nullptr;
  if (m_pFonts->m_map.Lookup(lpszFace, existing)) return;
  m_pFonts->m_map.SetAt(lpszFace, new CFontObj(bTrueType ? CFontObj::kTrueType : 0));
}
