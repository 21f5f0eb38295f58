// Logical fonts, their metrics and the list of families.
#include "gdi/fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <string>

#include "base/errors.h"
#include "base/unicode.h"
#include "gdi/dc_object.h"
#include "gdi/face_resolver.h"
#include "gdi/font_object.h"
#include "gdi/gdiobj.h"

using namespace pelko::gdi;

namespace {

// Faces open now, by what they were opened from and with: fonts made alike
// (each dialog and control makes its own) share one, so that a face file is
// read and its glyphs measured once.
std::map<std::string, std::weak_ptr<pelko::gdi::SizedFace>>& OpenFaces() {
  static auto* faces = new std::map<std::string, std::weak_ptr<pelko::gdi::SizedFace>>;
  return *faces;
}

std::shared_ptr<pelko::gdi::SizedFace> OpenFace(const LOGFONTW& log) {
  const pelko::gdi::FaceSource source = ResolveFace(log);
  std::string key = source.path;
  key.push_back('\0');
  key.append(reinterpret_cast<const char*>(&source.index), sizeof source.index);
  const void* memory = source.memory.get();
  key.append(reinterpret_cast<const char*>(&memory), sizeof memory);
  // Every field up to the name, then the name up to its end.
  key.append(reinterpret_cast<const char*>(&log), offsetof(LOGFONTW, lfFaceName));
  for (const WCHAR* c = log.lfFaceName; c < log.lfFaceName + LF_FACESIZE && *c != 0; ++c)
    key.append(reinterpret_cast<const char*>(c), sizeof *c);
  auto& faces = OpenFaces();
  if (const auto found = faces.find(key); found != faces.end())
    if (auto face = found->second.lock()) return face;
  auto face = std::make_shared<pelko::gdi::SizedFace>(source, log);
  std::erase_if(faces, [](const auto& entry) { return entry.second.expired(); });
  faces[key] = face;
  return face;
}

}  // namespace

namespace pelko::gdi {

std::shared_ptr<SizedFace> FaceOf(Font& font) {
  if (!font.face) {
    auto face = OpenFace(font.log);
    if (!face->ok()) {
      // A face file that will not open: the default gothic instead.
      LOGFONTW fallback = font.log;
      fallback.lfFaceName[0] = 0;
      face = OpenFace(fallback);
    }
    font.face = face;
  }
  return font.face;
}

}  // namespace pelko::gdi

extern "C" HFONT WINAPI CreateFontIndirectW(const LOGFONTW* log) {
  if (log == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto font = std::make_shared<Font>();
  font->log = *log;
  font->log.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(RegisterObject(font));
}

extern "C" HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                                   DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                                   DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName) {
  LOGFONTW log{};
  log.lfHeight = height;
  log.lfWidth = width;
  log.lfEscapement = escapement;
  log.lfOrientation = orientation;
  log.lfWeight = weight;
  log.lfItalic = static_cast<BYTE>(italic);
  log.lfUnderline = static_cast<BYTE>(underline);
  log.lfStrikeOut = static_cast<BYTE>(strikeOut);
  log.lfCharSet = static_cast<BYTE>(charSet);
  log.lfOutPrecision = static_cast<BYTE>(outPrecision);
  log.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  log.lfQuality = static_cast<BYTE>(quality);
  log.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (faceName) {
    size_t n = 0;
    while (n < LF_FACESIZE - 1 && faceName[n]) ++n;
    std::memcpy(log.lfFaceName, faceName, n * sizeof(WCHAR));
  }
  return CreateFontIndirectW(&log);
}

extern "C" BOOL WINAPI GetTextMetricsW(HDC handle, LPTEXTMETRICW metrics) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(handle);
  if (!dc || metrics == nullptr) return FALSE;
  *metrics = FaceOf(*dc->state.font)->Metrics();
  return TRUE;
}

extern "C" int WINAPI GetTextFaceW(HDC handle, int count, LPWSTR faceName) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(handle);
  if (!dc) return 0;
  // The name the font was asked for, as GDI answers for substituted faces.
  const WCHAR* name = dc->state.font->log.lfFaceName;
  const int length = static_cast<int>(std::char_traits<char16_t>::length(name));
  if (faceName == nullptr) return length + 1;
  const int copied = std::min(length, count - 1);
  if (copied < 0) return 0;
  std::memcpy(faceName, name, copied * sizeof(WCHAR));
  faceName[copied] = 0;
  return copied + 1;
}

extern "C" int WINAPI EnumFontFamiliesExW(HDC, LPLOGFONTW wanted, FONTENUMPROCW proc, LPARAM lParam, DWORD) {
  if (wanted == nullptr || proc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Family -> whether it is TrueType (TrueType and OpenType outlines are; Type 1 is not).
  std::map<std::u16string, bool> families;
  for (const std::u16string& family : MemoryFontFamilies()) families[family] = true;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, nullptr);
  FcFontSet* list = FcFontList(nullptr, pattern, objects);
  if (list) {
    for (int i = 0; i < list->nfont; ++i) {
      FcChar8* format = nullptr;
      FcPatternGetString(list->fonts[i], FC_FONTFORMAT, 0, &format);
      const std::string kind = format ? reinterpret_cast<const char*>(format) : "";
      const bool trueType = kind == "TrueType" || kind == "CFF";
      // Every name a family goes by (Latin and Japanese) is a family here.
      FcChar8* family = nullptr;
      for (int k = 0; FcPatternGetString(list->fonts[i], FC_FAMILY, k, &family) == FcResultMatch; ++k) {
        bool& entry = families.try_emplace(PelkoUtf8ToUtf16(reinterpret_cast<const char*>(family)), false).first->second;
        entry = entry || trueType;
      }
    }
    FcFontSetDestroy(list);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  // The Windows faces the system names are faces of their own where their
  // substitute is installed, so that a face stored on Windows is found.
  for (const WindowsFace& face : WindowsFaces()) {
    auto substitute = families.find(PelkoUtf8ToUtf16(face.substitute));
    if (substitute != families.end()) families.try_emplace(face.name, substitute->second);
  }

  const std::u16string only(wanted->lfFaceName);
  int result = 1;
  for (const auto& [family, trueType] : families) {
    if (family.size() >= LF_FACESIZE || (!only.empty() && family != only)) continue;
    ENUMLOGFONTEXW log{};
    log.elfLogFont.lfCharSet = wanted->lfCharSet == DEFAULT_CHARSET ? SHIFTJIS_CHARSET : wanted->lfCharSet;
    log.elfLogFont.lfWeight = FW_NORMAL;
    log.elfLogFont.lfOutPrecision = OUT_TT_PRECIS;
    std::memcpy(log.elfLogFont.lfFaceName, family.data(), family.size() * sizeof(WCHAR));
    std::memcpy(log.elfFullName, family.data(), family.size() * sizeof(WCHAR));
    NEWTEXTMETRICEXW metrics{};
    metrics.ntmTm.tmHeight = 16;
    metrics.ntmTm.tmWeight = FW_NORMAL;
    metrics.ntmTm.tmPitchAndFamily = trueType ? TMPF_TRUETYPE | TMPF_VECTOR : TMPF_VECTOR;
    metrics.ntmTm.tmCharSet = log.elfLogFont.lfCharSet;
    result = proc(&log.elfLogFont, reinterpret_cast<const TEXTMETRICW*>(&metrics), trueType ? TRUETYPE_FONTTYPE : 0,
                  lParam);
    if (result == 0) break;
  }
  return result;
}
