// A face opened with FreeType itself, not through the drawing layer: the
// font file fontconfig gives for a family, at a pixel size.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <string>

// If no font matches or the file cannot be opened, face() stays null, so callers must check it
// before use.
class FreeTypeFace {
 public:
  FreeTypeFace(const char* family, int pixelSize) {
    FT_Init_FreeType(&m_library);
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    int index = 0;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      // A font collection holds several faces in one file, and the index picks the matched one.
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      // The path belongs to the match pattern and has to be copied before that pattern is
      // destroyed below.
      m_file = reinterpret_cast<const char*>(file);
      FT_New_Face(m_library, m_file.c_str(), index, &m_face);
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    // A width of 0 means the same as the height.
    if (m_face) FT_Set_Pixel_Sizes(m_face, 0, pixelSize);
  }
  ~FreeTypeFace() {
    // The face goes first, because closing the library also destroys its faces.
    if (m_face) FT_Done_Face(m_face);
    FT_Done_FreeType(m_library);
  }
  // A copy would release the same handles twice.
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;

  FT_Library library() const { return m_library; }
  FT_Face face() const { return m_face; }
  const std::string& file() const { return m_file; }

 private:
  FT_Library m_library = nullptr;
  FT_Face m_face = nullptr;
  std::string m_file;
};
