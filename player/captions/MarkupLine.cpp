/*
 * Splits caption markup into plain text and a list of marks that say at which text position a font
 * or image begins or ends. The constructor runs ParseTags, which hands font and image tags to
 * their own parsers; these share m_currentColour, so tag order matters. GetWidth then measures the
 * plain text and adds the images from the marks.
 */
#include "MarkupLine.h"

#include <windows.h>

#include <iterator>

#include "ColorNames.h"
#include "MarkupLines.h"
#include "MarkupText.h"
#include "TagValue.h"

namespace {

// Room of the colour and width values, NUL included.
constexpr int kNumberValueSize = 40;

size_t TextLength(const WCHAR* text) {
  size_t n = 0;
  if (text) {
    while (text[n]) ++n;
  }
  return n;
}

// Leading hexadecimal digits; reading stops at the first other character.
DWORD ReadHex(const WCHAR* text) {
  DWORD value = 0;
  // Digits beyond the eighth push the first ones out at the top.
  for (int digit; (digit = HexDigitValue(*text)) >= 0; ++text) value = (value << 4) | static_cast<DWORD>(digit);
  return value;
}

// Leading decimal digits, 0 when there are none.
int ReadDecimal(const WCHAR* text) {
  long long value = 0;
  for (; *text >= u'0' && *text <= u'9'; ++text) {
    value = value * 10 + (*text - u'0');
    // The check after each digit keeps value far below the 64-bit limit, however long the number.
    if (value > 0x7FFFFFFF) return 0x7FFFFFFF;
  }
  return static_cast<int>(value);
}

// Applies a non-empty color value to the record.
void ApplyColourValue(const WCHAR* value, TagRecord& record) {
  DWORD rgb = 0;
  if (value[0] == u'0' && (value[1] == u'x' || value[1] == u'X')) {
    rgb = ReadHex(value + 2);
  } else if (value[0] == u'#') {
    rgb = ReadHex(value + 1);
  } else {
    COLORREF named = 0;
    // Names are tried before bare hexadecimal, so a value without a prefix is read as digits only
    // when it is no colour name.
    if (LookupColorName(value, &named)) {
      record.colour = named;
      return;
    }
    rgb = ReadHex(value);
  }
  // A hexadecimal zero keeps the inherited colour.
  if (rgb != 0) record.colour = SwapColorRefOrder(rgb & 0xFFFFFF);
}

}  // namespace

CMarkupLine::CMarkupLine(FromMarkup, const WCHAR* markup) {
  // Tags only shorten the text, so the markup's length plus the NUL is always enough room for
  // ParseTags to write into. The second resize cuts off what was not used.
  m_text.resize(TextLength(markup) + 1);
  ParseTags(markup, m_text.data());
  m_text.resize(TextLength(m_text.c_str()));
}

CMarkupLine::CMarkupLine(const WCHAR* text) : m_text(text ? text : u"") {}

std::unique_ptr<CMarkupLine> CMarkupLine::Clone() const {
  auto copy = std::make_unique<CMarkupLine>(m_text.c_str());
  CopyTagMarks(copy->m_marks, m_marks);
  copy->m_glyphSource = m_glyphSource;
  return copy;
}

void CMarkupLine::AddMark(std::unique_ptr<TagMark> mark) { m_marks.push_back(std::move(mark)); }

// Positions count characters of the plain text, not of the markup: an A, a font tag, a B and the
// closing tag give the text "AB" with marks at 1 and 2. Tags of other kinds vanish without a mark.
void CMarkupLine::ParseTags(const WCHAR* markup, WCHAR* text) {
  int length = 0;
  if (markup) {
    for (int i = 0; markup[i] != 0;) {
      if (markup[i] != u'<') {
        text[length++] = markup[i++];
        continue;
      }
      const WCHAR* tag = markup + i;
      if (StartsWithNoCase(tag, "<img")) {
        // An image adds no character, so this empty mark and the image's own mark share one
        // position, and their order in the list tells them apart.
        AddMark(std::make_unique<TagMark>(length, nullptr));
        AddMark(std::make_unique<TagMark>(length, ParseImgTag(tag)));
      } else if (StartsWithNoCase(tag, "<font")) {
        AddMark(std::make_unique<TagMark>(length, ParseFontTag(tag)));
      } else if (StartsWithNoCase(tag, "</font")) {
        AddMark(std::make_unique<TagMark>(length, nullptr));
      }
      i = FindTagEnd(markup, i);
      // An unterminated tag leaves i on the NUL, which must not be stepped over, as the loop ends
      // there.
      if (markup[i] == u'>') ++i;
    }
  }
  text[length] = 0;
}

std::unique_ptr<TagRecord> CMarkupLine::ParseFontTag(const WCHAR* tag) {
  auto record = std::make_unique<TagRecord>();
  // A font tag without a colour takes the last one set, and the closing tag does not reset it.
  // Face and style are not carried over in this way.
  record->colour = m_currentColour;
  for (int i = 0; tag[i] != 0 && tag[i] != u'>';) {
    if (StartsWithNoCase(tag + i, "color")) {
      i += 5;
      WCHAR value[kNumberValueSize] = {};
      i += ScanTagValue(value, kNumberValueSize, tag + i);
      if (value[0] != 0) {
        ApplyColourValue(value, *record);
        m_currentColour = record->colour;
      }
    } else if (StartsWithNoCase(tag + i, "face")) {
      i += 4;
      i += ScanTagValue(record->face, static_cast<int>(std::size(record->face)), tag + i);
    } else if (StartsWithNoCase(tag + i, "style")) {
      i += 5;
      i += ScanTagValue(record->style, static_cast<int>(std::size(record->style)), tag + i);
    } else {
      ++i;
    }
  }
  return record;
}

std::unique_ptr<TagRecord> CMarkupLine::ParseImgTag(const WCHAR* tag) {
  auto record = std::make_unique<TagRecord>();
  record->kind = TagRecord::kImage;
  record->colour = m_currentColour;
  for (int i = 0; tag[i] != 0 && tag[i] != u'>';) {
    if (StartsWithNoCase(tag + i, "width")) {
      i += 5;
      WCHAR value[kNumberValueSize] = {};
      i += ScanTagValue(value, kNumberValueSize, tag + i);
      // A missing or empty width leaves the record's initial value.
      if (value[0] != 0) record->width = ReadDecimal(value);
    } else if (StartsWithNoCase(tag + i, "src")) {
      i += 3;
      i += ScanTagValue(record->src, static_cast<int>(std::size(record->src)), tag + i);
    } else {
      ++i;
    }
  }
  return record;
}

int CMarkupLine::GetWidth(HDC dc) const {
  const float scale = GetImageScale(dc);
  int width = 0;
  for (const auto& mark : m_marks) {
    // The sum is cut to whole pixels after each image: two images 15 wide at scale 1.5 give 22 and
    // then 44, not 45.
    if (mark->record && mark->record->kind == TagRecord::kImage) width = static_cast<int>(mark->record->width * scale + width);
  }
  RECT box{0, 0, 0, 0};
  // DT_CALCRECT measures without drawing, and DT_NOPREFIX makes an ampersand count as a character
  // instead of an underline mark.
  DrawTextW(dc, m_text.c_str(), static_cast<int>(m_text.size()), &box, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
  return width + (box.right - box.left);
}
