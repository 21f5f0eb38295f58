// Which font file a face name means: fonts added from memory first, then
// fontconfig, with the Windows faces the system names mapped to their Debian
// substitutes (the Japanese gothics to IPA, the Latin faces to Liberation).
#include "gdi/face_resolver.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "base/errors.h"
#include "base/unicode.h"
#include "gdi/object_table.h"

namespace pelko::gdi {
namespace {

struct MemoryFont {
  std::string family;  // UTF-8, as the face names itself
  std::shared_ptr<std::vector<uint8_t>> data;
  int index = 0;
};

struct MemoryFonts {
  std::map<uintptr_t, std::vector<MemoryFont>> sets;  // by AddFontMemResourceEx handle
  uintptr_t next = 0x46000000;
};

MemoryFonts& TheMemoryFonts() {
  static MemoryFonts* fonts = new MemoryFonts;
  return *fonts;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Windows faces and what stands in for them here.
const std::vector<WindowsFace>& WindowsFaceTable() {
  static const std::vector<WindowsFace> table = {
      {u"MS PGothic", "IPAPGothic"},       {u"ＭＳ Ｐゴシック", "IPAPGothic"}, {u"MS UI Gothic", "IPAPGothic"},
      {u"Meiryo", "IPAPGothic"},           {u"メイリオ", "IPAPGothic"},        {u"Meiryo UI", "IPAPGothic"},
      {u"MS Gothic", "IPAGothic"},         {u"ＭＳ ゴシック", "IPAGothic"},    {u"MS PMincho", "IPAPMincho"},
      {u"ＭＳ Ｐ明朝", "IPAPMincho"},      {u"MS Mincho", "IPAMincho"},        {u"ＭＳ 明朝", "IPAMincho"},
      {u"Arial", "Liberation Sans"},       {u"Tahoma", "Liberation Sans"},     {u"Verdana", "DejaVu Sans"},
      {u"MS Sans Serif", "Liberation Sans"}, {u"Times New Roman", "Liberation Serif"},
      {u"Courier New", "Liberation Mono"}, {u"System", "IPAPGothic"},
  };
  return table;
}

// The full-width Latin letters of the Japanese names fold like the ASCII ones.
std::string LowerName(const std::u16string& name) {
  std::u16string folded = name;
  for (char16_t& c : folded)
    if (c >= u'Ａ' && c <= u'Ｚ') c = static_cast<char16_t>(c - u'Ａ' + u'ａ');
  return Lower(PelkoUtf16ToUtf8(folded));
}

const char* Substitute(const std::string& lowered) {
  for (const WindowsFace& face : WindowsFaceTable())
    if (LowerName(face.name) == lowered) return face.substitute;
  return nullptr;
}

}  // namespace

FT_Library FreeTypeLibrary() {
  static FT_Library library = [] {
    FT_Library made = nullptr;
    FT_Init_FreeType(&made);
    return made;
  }();
  return library;
}

const std::vector<WindowsFace>& WindowsFaces() { return WindowsFaceTable(); }

std::vector<std::u16string> MemoryFontFamilies() {
  std::vector<std::u16string> families;
  for (const auto& [handle, set] : TheMemoryFonts().sets)
    for (const MemoryFont& font : set) families.push_back(PelkoUtf8ToUtf16(font.family));
  return families;
}

FaceSource ResolveFace(const LOGFONTW& log) {
  std::u16string face(log.lfFaceName, std::find(log.lfFaceName, log.lfFaceName + LF_FACESIZE, u'\0'));
  const std::string name = PelkoUtf16ToUtf8(face);
  const std::string lowered = LowerName(face);
  FaceSource source;
  for (const auto& [handle, set] : TheMemoryFonts().sets)
    for (const MemoryFont& font : set)
      if (LowerName(PelkoUtf8ToUtf16(font.family)) == lowered && !lowered.empty()) {
        source.memory = font.data;
        source.index = font.index;
        return source;
      }
  const char* substitute = Substitute(lowered);
  // Unknown or empty names: the Japanese proportional gothic, as a Japanese
  // system would show its default face.
  const std::string family = substitute ? substitute : name.empty() ? "IPAPGothic" : name;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("IPAPGothic"));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  if (match) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) source.path = reinterpret_cast<char*>(file);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) source.index = index;
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return source;
}

}  // namespace pelko::gdi

using namespace pelko::gdi;

extern "C" HANDLE WINAPI AddFontMemResourceEx(PVOID data, DWORD size, PVOID reserved, DWORD* fonts) {
  if (data == nullptr || size == 0 || reserved != nullptr || fonts == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  auto copy = std::make_shared<std::vector<uint8_t>>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  std::vector<MemoryFont> set;
  FT_Long faces = 1;
  for (FT_Long i = 0; i < faces; ++i) {
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(FreeTypeLibrary(), copy->data(), static_cast<FT_Long>(copy->size()), i, &face) != 0) break;
    faces = face->num_faces;
    if (face->family_name) set.push_back(MemoryFont{face->family_name, copy, static_cast<int>(i)});
    FT_Done_Face(face);
  }
  if (set.empty()) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  *fonts = static_cast<DWORD>(set.size());
  MemoryFonts& all = TheMemoryFonts();
  all.next += 4;
  all.sets[all.next] = std::move(set);
  return reinterpret_cast<HANDLE>(all.next);
}

extern "C" BOOL WINAPI RemoveFontMemResourceEx(HANDLE fonts) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  // Fonts already created from it keep their own reference to the data.
  if (TheMemoryFonts().sets.erase(reinterpret_cast<uintptr_t>(fonts)) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
