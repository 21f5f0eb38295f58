// What the live tests hold the player's output against: ffmpeg's decode of
// the sample broadcast, the generator's truth file beside it and the
// station's tone.
#pragma once

#include <afxwin.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CMenuWnd;

namespace broadcast_checks {

// PSNR of two RGB24 pictures of a.size() bytes; 99 for equal ones.
double Psnr(const std::vector<BYTE>& a, const BYTE* b);
// The best PSNR of any of the 320 x 180 RGB24 pictures against ffmpeg's
// decode of the stream's pictures numbered first to last (to the end when
// last is negative).
double BestPsnrAgainstFfmpeg(const std::vector<std::vector<BYTE>>& pictures, const std::string& ts, int first = 0,
                             int last = -1);
// The window's pixels in the rectangle as RGB24, top row first.
std::vector<BYTE> WindowRgb(HWND window, const RECT& area);

// Power of one frequency in 16-bit PCM (Goertzel).
double TonePower(const std::vector<int16_t>& samples, int rate, double hz);
// The first channel of a 16-bit WAV file.
std::vector<int16_t> ReadWav(const std::string& path, int* rate, int* channels);

// The generator's truth file: its key=value lines.
std::map<std::string, std::string> ReadTruth(const std::string& path);

// One caption statement of the truth file, its time from the stream's first
// picture.
struct CaptionStatement {
  int64_t fromMs = 0;
  int64_t waitMs = 0;
  // How long it shows: its wait, or less when a statement that only clears comes first.
  int64_t shownMs = 0;
  std::u16string firstLine;
  std::vector<std::string> colours;
  bool clears = false;  // a statement that only clears the screen
};
// The statements in their order, and the length of the stream, which loops.
std::vector<CaptionStatement> ReadCaptionStatements(const std::string& truthPath, int64_t* loopMs);

// Whether a pixel shows one of the generator's caption colours.
bool ShowsCaptionColour(DWORD argb, const std::string& colour);
extern const char* const kCaptionColours[7];

// What the caption strip below the window's picture showed at one moment.
struct CaptionStripSample {
  ULONGLONG at = 0;
  int inked = 0;
  std::map<std::string, int> colours;
  std::u16string text;
};
CaptionStripSample LookAtCaptionStrip(CMenuWnd* window);

}  // namespace broadcast_checks
