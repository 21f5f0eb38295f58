// Captions as a person sees them: every statement of the sample broadcast and
// a set from the two recorded broadcasts, laid out at 320 and 640 pixels and
// painted with GDI, at 4x and at 8x, against pictures checked by eye when they
// were made (tests/captions/golden). PELKO_UPDATE_GOLDEN=1 writes them anew.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../gdi/canvas.h"
#include "CaptionParser.h"
#include "MarkupBlock.h"
#include "MarkupLines.h"
#include "SplitMarkupLines.h"
#include "TextStyle.h"
#include "caption_track.h"
#include "golden_picture.h"

namespace {

constexpr uint32_t kCleared = 0xFF000000;
constexpr int kSideMarginPercent = 5;
constexpr int kGap = 6;  // rows between two statements

struct Statement {
  std::unique_ptr<CCaptionParser> parser = std::make_unique<CCaptionParser>();
  std::u16string markup;
};

bool ParseInto(const broadcast::Bytes& units, Statement* statement) {
  if (!statement->parser->ParseDataUnits(units.data(), static_cast<int>(units.size()))) return false;
  const WCHAR* markup = statement->parser->GetText(nullptr);
  statement->markup = markup ? markup : u"";
  return true;
}

std::vector<Statement> SampleStatements() {
  std::vector<Statement> statements;
  for (const broadcast::CaptionPes& pes : broadcast::SampleCaptions(0, 15, {}))
    if (pes.statement && !pes.text.empty() && statements.size() < 4) {
      Statement s;
      EXPECT_TRUE(ParseInto(pes.dataUnits, &s));
      statements.push_back(std::move(s));
    }
  return statements;
}

// The plain text of markup, without line breaks.
std::u16string PlainText(const std::u16string& markup) {
  std::vector<std::u16string> lines;
  SplitMarkupLines(markup.c_str(), lines, false);
  std::u16string text;
  for (const auto& line : lines) text += CMarkupLine(CMarkupLine::FromMarkup{}, line.c_str()).m_text;
  return text;
}

// Characters a person sees: everything but blanks.
size_t VisibleCount(const std::u16string& text) {
  return std::count_if(text.begin(), text.end(), [](char16_t c) { return c != u' ' && c != u'\u3000'; });
}

// The statements of a recorded broadcast that show the most (the recordings
// use the full-segment coding, of which this parser reads little), the
// first one with a DRCS glyph ahead of them.
std::vector<Statement> FixtureStatements(const char* name, size_t count) {
  std::vector<Statement> all;
  for (const broadcast::CaptionPes& pes :
       broadcast::ReadCaptionFile(std::string(PELKO_CAPTION_FIXTURES) + "/" + name, 1, 1e9)) {
    Statement s;
    if (pes.statement && ParseInto(pes.dataUnits, &s) && VisibleCount(PlainText(s.markup)) > 0)
      all.push_back(std::move(s));
  }
  const auto hasGlyph = [](const Statement& s) { return s.markup.find(u"<img") != std::u16string::npos; };
  std::stable_sort(all.begin(), all.end(), [&](const Statement& a, const Statement& b) {
    if (hasGlyph(a) != hasGlyph(b)) return hasGlyph(a);
    return VisibleCount(PlainText(a.markup)) > VisibleCount(PlainText(b.markup));
  });
  std::vector<Statement> picked;
  for (Statement& s : all) {
    if (picked.size() >= count) break;
    const bool seen = std::any_of(picked.begin(), picked.end(), [&](const Statement& p) { return p.markup == s.markup; });
    if (!seen && (picked.empty() || !hasGlyph(s))) picked.push_back(std::move(s));
  }
  return picked;
}

bool IsBreak(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u3000'; }
std::u16string WithoutBreaks(std::u16string text) {
  text.erase(std::remove_if(text.begin(), text.end(), IsBreak), text.end());
  return text;
}

enum class Way { kGdi, k4x, k8x };
const char* WayName(Way way) { return way == Way::kGdi ? "gdi" : way == Way::k4x ? "4x" : "8x"; }

// The statements one below the other on a layer cleared to transparent.
PngPicture Paint(const std::vector<Statement>& statements, int width, Way way) {
  const int fontHeight = 22 * width / 320;
  HFONT font = CreateFontW(fontHeight, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                           ANTIALIASED_QUALITY, 0, u"MS PGothic");
  HDC measure = CreateCompatibleDC(nullptr);
  HGDIOBJ oldMeasureFont = SelectObject(measure, font);
  const int maxWidth = width - (width * kSideMarginPercent + 50) / 100;
  std::vector<std::unique_ptr<CMarkupLines>> laid;
  int height = kGap;
  const int step = fontHeight + fontHeight / 5;
  for (const Statement& s : statements) {
    laid.push_back(std::make_unique<CMarkupLines>(measure, maxWidth, true, s.markup.c_str(), false));
    laid.back()->SetGlyphSource(s.parser.get());
    // The painted lines hold the statement's text, character for character.
    std::u16string painted;
    for (const auto& line : *laid.back()) painted += line->m_text;
    EXPECT_EQ(WithoutBreaks(painted), WithoutBreaks(PlainText(s.markup)));
    height += static_cast<int>(laid.back()->size()) * step + kGap;
  }

  Canvas canvas(width, height, 32, false);
  canvas.Fill(kCleared);
  HGDIOBJ oldFont = SelectObject(canvas.dc(), font);
  SetTextColor(canvas.dc(), RGB(255, 255, 255));
  SetBkMode(canvas.dc(), TRANSPARENT);
  BITMAP target{};
  GetObjectW(canvas.bitmap(), sizeof(target), &target);
  CTextStyle style;
  style.m_fontSize = fontHeight;
  style.m_scaleX = style.m_scaleY = 100;
  style.m_shadowDepth = 1;
  style.m_alphas[3] = 200;
  int top = kGap;
  for (const auto& lines : laid) {
    const int widest = GetMaxLineWidth(canvas.dc(), *lines);
    if (way == Way::kGdi) {
      // As the video window paints its caption block.
      CMarkupBlock block;
      block.m_lines.Assign(*lines);
      RECT box{0, top, width, top + fontHeight};
      block.Draw(canvas.dc(), nullptr, nullptr, &box, step, fontHeight, RGB(255, 255, 255), font, RGB(0, 0, 0), 1,
                 0x404040, kCleared, DT_CENTER | DT_NOPREFIX, widest);
    } else {
      // As the decoder's text layers paint their lines, each statement
      // starting in the text colour.
      style.m_colours[0] = RGB(255, 255, 255);
      RECT box{(width - widest) >> 1, top, 0, top + fontHeight};
      box.right = box.left + widest;
      for (const auto& line : *lines) {
        RECT out;
        line->Paint(&target, &style, canvas.dc(), &box, &out, fontHeight, font, RGB(255, 255, 255), RGB(0, 0, 0), 1,
                    0x303030, kCleared, 1, way == Way::k4x ? 1 : 2);
        OffsetRect(&box, 0, step);
      }
    }
    top += static_cast<int>(lines->size()) * step + kGap;
  }
  SelectObject(canvas.dc(), oldFont);
  SelectObject(measure, oldMeasureFont);
  DeleteDC(measure);
  DeleteObject(font);

  // The layer's alpha counts transparency; a PNG's counts opacity.
  PngPicture image{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.pixels.push_back(canvas.At(x, y) ^ 0xFF000000);
  return image;
}

void CompareWithGolden(const PngPicture& painted, const std::string& name) {
  const std::string path = std::string(PELKO_CAPTION_GOLDEN) + "/" + name + ".png";
  if (UpdatingGoldens()) {
    ASSERT_TRUE(WritePng(path, painted, PngChannels::kRgba)) << path;
    return;
  }
  const std::string shown = ::testing::TempDir() + name + ".png";
  WritePng(shown, painted, PngChannels::kRgba);
  // Anti-aliased edges may move by a few levels between FreeType builds.
  ExpectLikeGolden(painted, path, shown, 24, static_cast<int>(painted.pixels.size() / 500));
}

TEST(CaptionGolden, SampleAndRecordedStatementsAtTwoWidthsInEveryWay) {
  struct Set {
    const char* name;
    std::vector<Statement> statements;
  };
  std::vector<Set> sets;
  sets.push_back({"sample", SampleStatements()});
  sets.push_back({"broadcast-a", FixtureStatements("broadcast-a.es", 4)});
  sets.push_back({"broadcast-b", FixtureStatements("broadcast-b.es", 3)});
  ASSERT_EQ(sets[0].statements.size(), 4u);
  for (const Set& set : sets) {
    ASSERT_FALSE(set.statements.empty()) << set.name;
    for (int width : {320, 640})
      for (Way way : {Way::kGdi, Way::k4x, Way::k8x}) {
        const std::string name = std::string(set.name) + "-" + std::to_string(width) + "-" + WayName(way);
        SCOPED_TRACE(name);
        CompareWithGolden(Paint(set.statements, width, way), name);
      }
  }
}

}  // namespace
