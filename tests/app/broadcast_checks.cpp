/*
 * Measures what the player shows and plays, and reads the truth files that say what it should have
 * been. Window pixels come back as top-down RGB, the layout in which ffmpeg's decoded frames are
 * compared with them by signal-to-noise ratio. Sound is judged by the strength of single tones in
 * WAV samples. Caption statements are built from the truth file's key=value pairs, and the strip
 * under the picture is sampled for text and for colours under a fixed set of names.
 */
#include "broadcast_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "EngineSurface.h"
#include "MenuWnd.h"
#include "base/unicode.h"
#include "display/framebuffer.h"
#include "paths/pathmap.h"

namespace broadcast_checks {

namespace {

constexpr int kStripHeight = 60;

}  // namespace

// b must hold at least a.size() bytes. Equal pictures give 99 instead of infinity, and an empty
// one gives 0. If every byte is off by 5, the mean square is 25 and the result about 34.2 dB.
double Psnr(const std::vector<BYTE>& a, const BYTE* b) {
  if (a.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const double d = static_cast<double>(a[i]) - b[i];
    sum += d * d;
  }
  const double mse = sum / static_cast<double>(a.size());
  return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Gives the best match of any picture with any decoded frame, or 0 if ffmpeg delivers none. A
// negative last takes the whole stream; otherwise first and last are frame numbers counted from 0,
// both included.
double BestPsnrAgainstFfmpeg(const std::vector<std::vector<BYTE>>& pictures, const std::string& ts, int first,
                             int last) {
  // Only the pictures asked for are converted and sent.
  const std::string select = last < 0 ? std::string()
                                      : " -vf \"select=between(n\\," + std::to_string(first) + "\\," +
                                            std::to_string(last) + ")\" -vsync 0";
  // Frames arrive as 320 x 180 x 3 = 172800 bytes each, and a picture of another size is passed
  // over below. The commas in the select expression are escaped because a bare one would end the
  // filter.
  const std::string command = "ffmpeg -v error -i '" + ts + "' -map 0:v" + select +
                              " -f rawvideo -pix_fmt rgb24 -s 320x180 - 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr || pictures.empty()) return 0;
  std::vector<BYTE> frame(320 * 180 * 3);
  double best = 0;
  // A partial frame at the end of the pipe ends the loop and is not compared.
  while (fread(frame.data(), 1, frame.size(), pipe) == frame.size()) {
    for (const std::vector<BYTE>& picture : pictures)
      if (picture.size() == frame.size()) best = std::max(best, Psnr(picture, frame.data()));
  }
  pclose(pipe);
  return best;
}

// The area is in pixels of the saved window image. An empty result means that the image could not
// be saved or read, or that the area reaches beyond it.
std::vector<BYTE> WindowRgb(HWND window, const RECT& area) {
  // The framebuffer copied whole at once: read pixel by pixel, a slow
  // machine gets parts of two pictures.
  const char* home = std::getenv("HOME");
  // The process id keeps test processes running side by side from overwriting each other's image.
  const std::string path = std::string(home != nullptr ? home : "/tmp") + "/window_rgb_" + std::to_string(getpid()) + ".bmp";
  std::vector<BYTE> rgb;
  if (!PelkoSaveWindowImage(window, PelkoFromNativePath(path).c_str())) return rgb;
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bmp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  // 54 bytes are the file header of 14 and the info header of 40; the pixels are read from there
  // on.
  if (bmp.size() < 54) return rgb;
  int32_t width = 0, height = 0;  // 24-bit BGR rows, bottom row first
  std::memcpy(&width, &bmp[18], 4);
  std::memcpy(&height, &bmp[22], 4);
  // BMP rows are padded to a multiple of four bytes: 321 pixels take 963 bytes, stored as 964.
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  if (area.left < 0 || area.top < 0 || area.right > width || area.bottom > height ||
      bmp.size() < 54 + stride * height)
    return rgb;
  rgb.reserve(static_cast<size_t>(area.right - area.left) * (area.bottom - area.top) * 3);
  for (int y = area.top; y < area.bottom; ++y) {
    // Row 0 of the window is the last in the file: at a height of 180 it is file row 179.
    const char* row = &bmp[54 + stride * (height - 1 - y)];
    for (int x = area.left; x < area.right; ++x) {
      rgb.push_back(static_cast<BYTE>(row[x * 3 + 2]));
      rgb.push_back(static_cast<BYTE>(row[x * 3 + 1]));
      rgb.push_back(static_cast<BYTE>(row[x * 3]));
    }
  }
  return rgb;
}

// Goertzel's algorithm: a resonator tuned to hz runs over the samples, and its last two states
// give the power. The result is not normalised; a tone of amplitude A over N samples gives about
// (A * N / 2) squared, so only values from equally long recordings compare directly.
double TonePower(const std::vector<int16_t>& samples, int rate, double hz) {
  const double k = 2 * std::cos(2 * M_PI * hz / rate);
  double s1 = 0, s2 = 0;
  for (int16_t sample : samples) {
    const double s = sample + k * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return s1 * s1 + s2 * s2 - k * s1 * s2;
}

// Returns the first channel only, taking the samples as 16-bit. A file under 44 bytes gives no
// samples and leaves rate and channels unset.
std::vector<int16_t> ReadWav(const std::string& path, int* rate, int* channels) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples;
  if (bytes.size() < 44) return samples;
  *channels = *reinterpret_cast<const int16_t*>(&bytes[22]);
  *rate = *reinterpret_cast<const int32_t*>(&bytes[24]);
  // Walk the chunks to "data".
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint32_t size = *reinterpret_cast<const uint32_t*>(&bytes[at + 4]);
    if (std::string(&bytes[at], 4) == "data") {
      // A data size larger than the file, as in a recording cut short, is limited to the bytes
      // present.
      const size_t end = std::min(bytes.size(), at + 8 + size);
      for (size_t p = at + 8; p + 2 * *channels <= end; p += 2 * *channels)
        samples.push_back(*reinterpret_cast<const int16_t*>(&bytes[p]));
      break;
    }
    // Chunks are padded to even length: one of 5 bytes moves on by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return samples;
}

// Lines without an equals sign are skipped, a repeated key keeps its last value, and an unreadable
// file gives an empty map.
std::map<std::string, std::string> ReadTruth(const std::string& path) {
  std::map<std::string, std::string> values;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

// Statements are read from number 0 up to the first gap. Times count from the first video picture,
// and loopMs is 0 when the truth gives no duration.
std::vector<CaptionStatement> ReadCaptionStatements(const std::string& truthPath, int64_t* loopMs) {
  std::map<std::string, std::string> values = ReadTruth(truthPath);
  *loopMs = values.count("duration_seconds") != 0 ? std::stoll(values["duration_seconds"]) * 1000 : 0;
  const int64_t firstPts = values.count("stream.video.first_pts") != 0 ? std::stoll(values["stream.video.first_pts"]) : 0;
  std::vector<CaptionStatement> statements;
  for (int i = 0; values.count("caption." + std::to_string(i) + ".pts") != 0; ++i) {
    const std::string key = "caption." + std::to_string(i) + ".";
    CaptionStatement s;
    // PTS runs at 90 kHz, so 180000 ticks after the first picture is 2000 ms.
    s.fromMs = (std::stoll(values[key + "pts"]) - firstPts) / 90;
    s.waitMs = std::stoll(values[key + "wait_ms"]);
    const std::string text = values[key + "text"];
    s.clears = text.empty();
    // The truth file writes a line break as a backslash and an n; without one, the whole text is
    // the first line.
    s.firstLine = PelkoUtf8ToUtf16(text.substr(0, text.find("\\n")));
    const std::string colours = values[key + "colours"];
    // For "white,red" the position goes from 0 to 6 to 10, past the length of 9, which ends the
    // loop after the last name.
    for (size_t at = 0; !colours.empty() && at <= colours.size();) {
      const size_t comma = std::min(colours.find(',', at), colours.size());
      s.colours.push_back(colours.substr(at, comma - at));
      at = comma + 1;
    }
    if (!s.clears) s.shownMs = s.waitMs;
    // A clearing statement cuts short the text before it: shown at 2000 ms for 5000 ms but cleared
    // at 4000 ms, it lasts 2000 ms. This must precede the push_back, while back() is still the
    // earlier statement.
    if (s.clears && !statements.empty() && !statements.back().clears) {
      CaptionStatement& cleared = statements.back();
      cleared.shownMs = std::min(cleared.shownMs, s.fromMs - cleared.fromMs);
    }
    statements.push_back(s);
  }
  return statements;
}

// Channel values from 81 to 179 count as neither high nor low, so blended edge pixels match no
// colour. An unknown name matches nothing.
bool ShowsCaptionColour(DWORD argb, const std::string& colour) {
  const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  auto high = [](int v) { return v >= 180; };
  auto low = [](int v) { return v <= 80; };
  if (colour == "white") return high(r) && high(g) && high(b);
  if (colour == "yellow") return high(r) && high(g) && low(b);
  if (colour == "cyan") return low(r) && high(g) && high(b);
  if (colour == "limegreen") return low(r) && high(g) && low(b);
  if (colour == "red") return high(r) && low(g) && low(b);
  if (colour == "magenta") return high(r) && low(g) && high(b);
  if (colour == "blue") return low(r) && low(g) && high(b);
  return false;
}

const char* const kCaptionColours[7] = {"white", "yellow", "cyan", "limegreen", "red", "magenta", "blue"};

// The time is taken before the scan, so it marks the start of the sample. A pixel adds at most one
// to inked.
CaptionStripSample LookAtCaptionStrip(CMenuWnd* window) {
  CaptionStripSample s;
  s.at = GetTickCount64();
  const CRect video = window->VideoRect();
  for (int y = video.bottom; y < video.bottom + kStripHeight; ++y) {
    for (int x = video.left; x < video.right; ++x) {
      // Reset for each pixel, so one that could not be read counts as black and not as its
      // neighbour's colour.
      DWORD argb = 0;
      PelkoFramebufferPixel(window->m_hWnd, x, y, &argb);
      bool any = false;
      for (const char* colour : kCaptionColours)
        if (ShowsCaptionColour(argb, colour)) {
          ++s.colours[colour];
          any = true;
        }
      s.inked += any ? 1 : 0;
    }
  }
  // The caption text is filled in only when the surface is the engine's; with another kind, only
  // the pixels speak.
  if (auto* surface = dynamic_cast<CEngineSurface*>(window->Surface()))
    s.text = (const WCHAR*)surface->Object().CaptionText();
  return s;
}

}  // namespace broadcast_checks
