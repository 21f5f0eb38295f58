// The skin art the build draws: every entry of the table loads through the
// player's loaders at its size, the caption font draws its own glyphs, and a
// second run of the generator gives the same bytes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "JpegImages.h"
#include "SkinResources.h"
#include "res/SkinArt.h"
#include "skin_test_bitmaps.h"
#include "test_support.h"

namespace {

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  return SIZE{info.bmWidth, info.bmHeight};
}

TEST(SkinArt, EveryEntryLoadsAtItsSize) {
  HDC screen = GetDC(nullptr);
  for (const SkinArt& art : kSkinArt) {
    SCOPED_TRACE(testing::Message() << art.id << " " << art.what);
    HBITMAP bitmap = nullptr;
    DWORD size = 0;
    switch (art.kind) {
      case SkinArtKind::PACKED_BITMAP:
        bitmap = LoadSkinBitmap(screen, art.id);
        break;
      case SkinArtKind::BITMAP:
        bitmap = LoadBitmapW(nullptr, MAKEINTRESOURCEW(art.id));
        break;
      case SkinArtKind::JPEG:
        bitmap = LoadJpegResource(art.id);
        break;
      case SkinArtKind::INI: {
        const char* text = static_cast<const char*>(LockResourceData(art.id, u"INI", &size));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text, 6), "; Layo");
        continue;
      }
      case SkinArtKind::PACKED_FONT: {
        std::unique_ptr<BYTE[]> font(LoadCompressedResource(art.id, &size));
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(font.get()), 4), std::string("\0\1\0\0", 4));
        continue;
      }
    }
    ASSERT_NE(bitmap, nullptr);
    const SIZE got = BitmapSize(bitmap);
    EXPECT_EQ(got.cx, art.width);
    EXPECT_EQ(got.cy, art.height);
    EXPECT_EQ(art.width % art.frames, 0);
    DeleteObject(bitmap);
  }
  ReleaseDC(nullptr, screen);
}

// The ink runs of a glyph's picture along one row and one column through its middle.
struct GlyphPicture {
  std::vector<bool> ink;
  int size;
  int Runs(bool across) const {
    int runs = 0;
    bool previous = false;
    for (int i = 0; i < size; ++i) {
      const bool here = across ? ink[size_t(size / 2) * size + i] : ink[size_t(i) * size + size / 2];
      runs += here && !previous;
      previous = here;
    }
    return runs;
  }
  // The picture as text, shown when a check fails.
  std::string Text() const {
    std::string text = "\n";
    for (int y = 0; y < size; y += 2) {
      for (int x = 0; x < size; ++x) text += ink[size_t(y) * size + x] ? '#' : '.';
      text += '\n';
    }
    return text;
  }
};

GlyphPicture Draw(char16_t symbol) {
  const int size = 64;
  HBITMAP bitmap = foundation_test::MakeBitmap(size, size, [](int, int) { return RGB(255, 255, 255); });
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HFONT font = CreateFontW(-48, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"DARVOLT ISDB-T");
  HGDIOBJ oldFont = SelectObject(dc, font);
  WCHAR face[64] = {};
  GetTextFaceW(dc, 64, face);
  EXPECT_EQ(std::u16string(face), u"DARVOLT ISDB-T");
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  TextOutW(dc, 8, 8, &symbol, 1);
  SelectObject(dc, oldFont);
  DeleteObject(font);
  GlyphPicture picture{std::vector<bool>(size_t(size) * size), size};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) picture.ink[size_t(y) * size + x] = GetRValue(GetPixel(dc, x, y)) < 128;
  SelectObject(dc, oldBitmap);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return picture;
}

TEST(SkinArt, TheCaptionFontDrawsItsOwnFramedSymbols) {
  DWORD length = 0;
  std::unique_ptr<BYTE[]> data(LoadCompressedResource(480, &length));
  ASSERT_NE(data, nullptr);
  DWORD faces = 0;
  HANDLE installed = AddFontMemResourceEx(data.get(), length, nullptr, &faces);
  ASSERT_NE(installed, nullptr);
  EXPECT_EQ(faces, 1u);
  // A symbol without letters: a frame with a cross, so a line through the
  // middle meets the frame, the crossing and the frame again.
  const GlyphPicture placeholder = Draw(0x5A01);
  EXPECT_EQ(placeholder.Runs(true), 3) << placeholder.Text();
  EXPECT_EQ(placeholder.Runs(false), 3) << placeholder.Text();
  EXPECT_TRUE(Draw(0x5E5E).ink == placeholder.ink);
  // [HV]: the frame and the letters' strokes.
  const GlyphPicture lettered = Draw(0x5A30);
  EXPECT_GT(lettered.Runs(true), 3) << lettered.Text();
  EXPECT_FALSE(lettered.ink == placeholder.ink) << lettered.Text();
  EXPECT_TRUE(RemoveFontMemResourceEx(installed));
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(SkinArt, TheGeneratorGivesTheSameBytesEveryRun) {
  ScratchFolder folder("pelko-skin-art");
  const std::string command = std::string(PELKO_SYSTEM_PYTHON) + " " + PELKO_SKIN_ART_GENERATOR + " --table " +
                              PELKO_SKIN_ART_TABLE + " --out " + folder.Native() + " --cjpeg " + PELKO_CJPEG;
  ASSERT_EQ(std::system(command.c_str()), 0);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(PELKO_SKIN_ART_DIR)) {
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_TRUE(FileBytes(entry.path()) == FileBytes(folder.Native(entry.path().filename().string())));
    ++files;
  }
  EXPECT_EQ(files, static_cast<int>(std::size(kSkinArt)) + 1);  // and skins.rc
}

// ffmpeg's own readers open every picture file of the build (packed ones
// inflated here with zlib) and find it at the table's size: one run for all of them.
TEST(SkinArt, AnIndependentReaderFindsEveryPictureAtItsSize) {
  ScratchFolder folder("pelko-skin-probe");
  std::string inputs;
  std::vector<const SkinArt*> pictures;
  for (const SkinArt& art : kSkinArt) {
    std::string file;
    if (art.kind == SkinArtKind::BITMAP) {
      file = std::string(PELKO_SKIN_ART_DIR) + "/" + std::to_string(art.id) + ".bmp";
    } else if (art.kind == SkinArtKind::JPEG) {
      file = std::string(PELKO_SKIN_ART_DIR) + "/" + std::to_string(art.id) + ".jpg";
    } else if (art.kind == SkinArtKind::PACKED_BITMAP) {
      const std::string packed = FileBytes(std::string(PELKO_SKIN_ART_DIR) + "/" + std::to_string(art.id) + ".bin");
      std::string bmp(1 << 20, '\0');
      uLongf length = bmp.size();
      ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(bmp.data()), &length,
                           reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
                Z_OK)
          << art.id;
      bmp.resize(length);
      const std::string name = std::to_string(art.id) + "-inflated.bmp";
      folder.Write(name, bmp);
      file = folder.Native(name);
    } else {
      continue;
    }
    inputs += " -i " + file;
    pictures.push_back(&art);
  }
  const std::string report = folder.Native("report.txt");
  // ffmpeg lists its inputs and then complains that no output is named.
  std::system(("ffmpeg -hide_banner -nostdin" + inputs + " > " + report + " 2>&1").c_str());
  std::istringstream lines(folder.Read("report.txt"));
  std::vector<std::string> sizes;
  for (std::string line; std::getline(lines, line);) {
    const size_t video = line.find(": Video: ");
    if (video == std::string::npos) continue;
    // The first "W x H" field after the codec and pixel format.
    std::istringstream fields(line.substr(video + 9));
    std::string field;
    while (std::getline(fields, field, ',')) {
      const size_t start = field.find_first_not_of(' ');
      const size_t x = field.find('x', start);
      if (start == std::string::npos || x == std::string::npos) continue;
      const std::string w = field.substr(start, x - start);
      std::string h = field.substr(x + 1);
      h = h.substr(0, h.find(' '));
      if (!w.empty() && !h.empty() && w.find_first_not_of("0123456789") == std::string::npos &&
          h.find_first_not_of("0123456789") == std::string::npos) {
        sizes.push_back(w + "x" + h);
        break;
      }
    }
  }
  ASSERT_EQ(sizes.size(), pictures.size()) << folder.Read("report.txt");
  for (size_t i = 0; i < pictures.size(); ++i)
    EXPECT_EQ(sizes[i], std::to_string(pictures[i]->width) + "x" + std::to_string(pictures[i]->height))
        << pictures[i]->id << " " << pictures[i]->what;
}

}  // namespace
