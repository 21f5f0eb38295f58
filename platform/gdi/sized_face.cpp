// FreeType faces at the height conventions of GDI: a positive height is the
// cell (ascent + descent from the OS/2 Windows metrics), a negative one the
// em size; heavy weights on a regular face are emboldened, italic is sheared.
#include "gdi/sized_face.h"

#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstring>

#include "base/unicode.h"
#include "gdi/face_resolver.h"

namespace pelko::gdi {

// Opens a font through FreeType at one pixel size and turns its glyphs into advances, coverage
// bitmaps and outlines. The constructor fixes size, style and metrics; after that Advance, Render
// and LoadOutline ask FaceFor which face holds the character, this one or a fallback opened on
// first need, and load the glyph from it. Loads on a face share its one glyph slot and its current
// transform, so a result must be used or copied before the next load. Between calls the transform
// rests unturned. When the font can't be opened, face_ stays null and the metrics stay zero.
SizedFace::SizedFace(const FaceSource& source, const LOGFONTW& log) : memory_(source.memory), log_(log) {
  FT_Library library = FreeTypeLibrary();
  const FT_Error error =
      memory_ ? FT_New_Memory_Face(library, memory_->data(), static_cast<FT_Long>(memory_->size()), source.index, &face_)
              : FT_New_Face(library, source.path.c_str(), source.index, &face_);
  if (error != 0) {
    face_ = nullptr;
    return;
  }
  const TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
  const double unitsPerEm = face_->units_per_EM ? face_->units_per_EM : 1000;
  const double winAscent = os2 && os2->usWinAscent ? os2->usWinAscent : face_->ascender;
  const double winDescent = os2 && os2->usWinAscent ? os2->usWinDescent : -face_->descender;
  double em;
  // With 1000 units per em, ascent 900 and descent 300, a height of 20 gives 20 * 1000 / 1200 =
  // 16.67, so 17 pixels; the metrics below then come out as ascent 15, descent 5, height 20 and
  // internal leading 3.
  if (log.lfHeight > 0) em = log.lfHeight * unitsPerEm / (winAscent + winDescent);
  else if (log.lfHeight < 0) em = -log.lfHeight;
  else em = 12;  // the height GDI picks for 0
  const int pixels = std::max(1, static_cast<int>(std::lround(em)));
  FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixels));
  const double scale = pixels / unitsPerEm;

  antialiased_ = log.lfQuality != NONANTIALIASED_QUALITY;
  emboldened_ = log.lfWeight >= FW_SEMIBOLD && !(face_->style_flags & FT_STYLE_FLAG_BOLD);
  if (log.lfItalic) shear_.xy = 0x0366A;  // about 12 degrees
  SetTransform(false);

  TEXTMETRICW& m = metrics_;
  m.tmAscent = static_cast<LONG>(std::lround(winAscent * scale));
  m.tmDescent = static_cast<LONG>(std::lround(winDescent * scale));
  m.tmHeight = m.tmAscent + m.tmDescent;
  m.tmInternalLeading = m.tmHeight - pixels;
  m.tmExternalLeading = os2 ? static_cast<LONG>(std::lround(std::max<int>(0, os2->sTypoLineGap) * scale)) : 0;
  // Advance can be called this early because the pixel size, emboldening and transform it depends
  // on are already set.
  m.tmAveCharWidth = os2 && os2->xAvgCharWidth ? static_cast<LONG>(std::lround(os2->xAvgCharWidth * scale))
                                               : Advance(u'x');
  m.tmMaxCharWidth = static_cast<LONG>(std::lround(face_->max_advance_width * scale)) + (emboldened_ ? 1 : 0);
  m.tmWeight = log.lfWeight ? log.lfWeight : FW_NORMAL;
  m.tmOverhang = 0;
  m.tmDigitizedAspectX = m.tmDigitizedAspectY = 96;
  m.tmFirstChar = 0x20;
  m.tmLastChar = 0xFFFC;
  m.tmDefaultChar = 0x30FB;
  m.tmBreakChar = 0x20;
  m.tmItalic = log.lfItalic ? 1 : 0;
  m.tmUnderlined = log.lfUnderline ? 1 : 0;
  m.tmStruckOut = log.lfStrikeOut ? 1 : 0;
  // Proportional TrueType: the low bit set means "not fixed pitch" in GDI.
  m.tmPitchAndFamily = static_cast<BYTE>((FT_IS_FIXED_WIDTH(face_) ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE);
  m.tmCharSet = log.lfCharSet == DEFAULT_CHARSET ? SHIFTJIS_CHARSET : log.lfCharSet;
  underlinePosition_ = std::max(1, static_cast<int>(std::lround(-face_->underline_position * scale)));
  underlineThickness_ = std::max(1, static_cast<int>(std::lround(face_->underline_thickness * scale)));
}

SizedFace::~SizedFace() {
  // Runs before the members are destroyed, so memory_ still holds the bytes that FreeType reads
  // from a memory font.
  if (face_) FT_Done_Face(face_);
}

std::u16string SizedFace::FamilyName() const {
  return face_ && face_->family_name ? PelkoUtf8ToUtf16(face_->family_name) : std::u16string();
}

SizedFace* SizedFace::FaceFor(char16_t c) {
  if (face_ == nullptr) return nullptr;
  // Characters below 0x80 stay with this face even if it lacks them. This also keeps the
  // constructor, which may measure 'x', from opening a fallback whose constructor would open
  // another.
  if (FT_Get_Char_Index(face_, c) != 0 || c < 0x80) return this;
  // Like font linking on Windows: characters the face lacks come from the
  // Japanese gothic at the same em size.
  if (!fallbackTried_) {
    // Set before the attempt, so a fallback that can't be opened is tried once and not for each
    // character.
    fallbackTried_ = true;
    LOGFONTW fallbackLog = log_;
    std::memcpy(fallbackLog.lfFaceName, u"IPAPGothic", sizeof(u"IPAPGothic"));
    // Negative, so it is read as an em size: at 17 pixels per em the fallback gets -17, whatever
    // its own ascent and descent are.
    fallbackLog.lfHeight = -static_cast<LONG>(face_->size->metrics.y_ppem);
    auto fallback = std::make_unique<SizedFace>(ResolveFace(fallbackLog), fallbackLog);
    if (fallback->ok()) fallback_ = std::move(fallback);
  }
  return fallback_ && FT_Get_Char_Index(fallback_->face_, c) != 0 ? fallback_.get() : this;
}

void SizedFace::SetTransform(bool turned) {
  FT_Matrix matrix = shear_;
  if (turned && log_.lfEscapement % 3600 != 0) {
    // Counter-clockwise in FreeType's y-up space is counter-clockwise on screen.
    const double radians = (log_.lfEscapement % 3600) / 10.0 * 3.14159265358979323846 / 180.0;
    const FT_Fixed c = static_cast<FT_Fixed>(std::lround(std::cos(radians) * 0x10000));
    const FT_Fixed s = static_cast<FT_Fixed>(std::lround(std::sin(radians) * 0x10000));
    FT_Matrix rotation{c, -s, s, c};
    // The product rotation * matrix is stored back in matrix, so the glyph is sheared first and
    // turned afterwards; the other order would slant the turned glyph along the screen's axes.
    FT_Matrix_Multiply(&rotation, &matrix);
  }
  FT_Set_Transform(face_, &matrix, nullptr);
}

bool SizedFace::Load(char16_t c, bool render) {
  FT_Int32 flags = FT_LOAD_NO_BITMAP | (antialiased_ ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
  if (FT_Load_Char(face_, c, flags) != 0) return false;
  FT_GlyphSlot slot = face_->glyph;
  if (emboldened_ && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Outline_Embolden(&slot->outline, 64);  // one pixel wider, as GDI's bold
    // Emboldening the outline leaves the slot's advance alone, so it is widened by the same 64
    // units, one pixel in 26.6 fixed point.
    slot->advance.x += 64;
  }
  if (render && FT_Render_Glyph(slot, antialiased_ ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) return false;
  return true;
}

int SizedFace::Advance(char16_t c) {
  if (const auto known = advances_.find(c); known != advances_.end()) return known->second;
  SizedFace* face = FaceFor(c);
  const bool loaded = face != nullptr && face->Load(c, false);
  const int advance = loaded ? static_cast<int>((face->face_->glyph->advance.x + 32) >> 6) : 0;
  // A failed load is cached as 0 too, so it isn't repeated.
  advances_.emplace(c, advance);
  return advance;
}

GlyphCoverage SizedFace::Render(char16_t c) {
  GlyphCoverage glyph;
  SizedFace* face = FaceFor(c);
  if (face == nullptr) return glyph;
  face->SetTransform(true);
  const bool loaded = face->Load(c, true);
  // Put back before the result is checked, so a failed load can't leave the face turned and make
  // Advance measure turned advances.
  face->SetTransform(false);
  if (!loaded) return glyph;
  const FT_GlyphSlot slot = face->face_->glyph;
  const FT_Bitmap& b = slot->bitmap;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = static_cast<int>(b.width);
  glyph.height = static_cast<int>(b.rows);
  glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.height);
  for (int y = 0; y < glyph.height; ++y) {
    const uint8_t* row = b.buffer + y * b.pitch;
    for (int x = 0; x < glyph.width; ++x) {
      // Monochrome rows pack eight pixels to a byte, leftmost in the high bit: x = 10 is bit 5 of
      // byte 1. The bit becomes 0 or 255, so callers see one scale for both modes.
      const uint8_t value =
          b.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : row[x];
      glyph.coverage[static_cast<size_t>(y) * glyph.width + x] = value;
    }
  }
  return glyph;
}

// The returned outline lives in the glyph slot and is replaced by the next glyph loaded from the
// same face. It is sheared for italics but not turned, because the unturned transform is in force
// here.
FT_Outline* SizedFace::LoadOutline(char16_t c) {
  SizedFace* face = FaceFor(c);
  if (face == nullptr) return nullptr;
  // Outlines come unhinted, as the caption renderer scales them itself.
  FT_Int32 flags = FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING;
  if (FT_Load_Char(face->face_, c, flags) != 0 || face->face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;
  if (face->emboldened_) FT_Outline_Embolden(&face->face_->glyph->outline, 64);
  return &face->face_->glyph->outline;
}

}  // namespace pelko::gdi
