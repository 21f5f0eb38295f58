// A font face opened at one size with one style (layer-internal): metrics,
// advances and glyph coverage, over FreeType.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "gdi/fonts.h"

namespace pelko::gdi {

// Grey coverage of one glyph, placed relative to the pen position on the
// baseline.
struct GlyphCoverage {
  int left = 0, top = 0;  // offset of the first pixel from the pen (top is up)
  int width = 0, height = 0;
  std::vector<uint8_t> coverage;  // 0..255, row by row
};

// Where a face comes from: a file (path, face index) or a memory font.
struct FaceSource {
  std::string path;
  int index = 0;
  std::shared_ptr<std::vector<uint8_t>> memory;
};

class SizedFace {
 public:
  SizedFace(const FaceSource& source, const LOGFONTW& log);
  ~SizedFace();
  SizedFace(const SizedFace&) = delete;
  SizedFace& operator=(const SizedFace&) = delete;

  bool ok() const { return face_ != nullptr; }
  const TEXTMETRICW& Metrics() const { return metrics_; }
  std::u16string FamilyName() const;
  // The advance of one character in pixels (the fallback face's when this
  // face lacks it).
  int Advance(char16_t c);
  // Turned by the font's escapement.
  GlyphCoverage Render(char16_t c);
  // Glyph outline in pixels relative to the pen (y up), as FreeType gives it.
  FT_Outline* LoadOutline(char16_t c);
  int UnderlinePosition() const { return underlinePosition_; }
  int UnderlineThickness() const { return underlineThickness_; }

 private:
  SizedFace* FaceFor(char16_t c);
  bool Load(char16_t c, bool render);
  // Glyphs load with the italic shear, and for drawing also the escapement.
  void SetTransform(bool turned);

  FT_Face face_ = nullptr;
  std::shared_ptr<std::vector<uint8_t>> memory_;
  LOGFONTW log_{};
  TEXTMETRICW metrics_{};
  bool emboldened_ = false;
  bool antialiased_ = true;
  FT_Matrix shear_{0x10000, 0, 0, 0x10000};
  int underlinePosition_ = 1, underlineThickness_ = 1;
  std::unique_ptr<SizedFace> fallback_;
  bool fallbackTried_ = false;
  // Loading a glyph to learn its advance is the cost of measuring text.
  std::unordered_map<char16_t, int> advances_;
};

// The face a logical font resolves to: memory fonts first, then fontconfig
// with the Windows faces mapped to their Debian substitutes.
FaceSource ResolveFace(const LOGFONTW& log);

}  // namespace pelko::gdi
